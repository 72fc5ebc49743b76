#pragma once
#include <cstdint>
#include <memory>

#include "core/clsconflistcontainer.h"

class GLFrameBuffer;
class GLTexture_cls;

// Shadow-map settings and the per-frame light state the lit programs read.
class ShadowMapCtrl_cls : public ConfListContainer_cls {
public:
    static constexpr int kMaxLights = 8;
    static constexpr int kMaxSamples = 12;
    ShadowMapCtrl_cls();
    ~ShadowMapCtrl_cls() override;

    // Deletes every slot texture; the frame renderer calls it before it
    // renders the shadow maps of a frame.
    void ClearShadowTextures();

    ConfItem mUseShadowMap{ConfItemKind_Bool};
    ConfItem mFixShadowMap{ConfItemKind_Bool};
    ConfItem mBufferSizeIdx{ConfItemKind_Choice};
    ConfItem mOrthoMapSize{ConfItemKind_Real};
    ConfItem mClipMin{ConfItemKind_Real};
    ConfItem mClipMax{ConfItemKind_Real};

    // 1 while the light views are rendered: objects then draw depth only.
    int32_t rendering = 0;
    std::unique_ptr<GLFrameBuffer> shadowTarget;
    // slots[light][sample]: the depth image of a light for one ensemble sample.
    std::unique_ptr<GLTexture_cls> slots[kMaxLights][kMaxSamples];
    float lightMatrices[kMaxLights][16] = {};
    float viewMatrixInverse[16] = {};
    float projElement10[kMaxLights] = {};
    float projElement14[kMaxLights] = {};
    int32_t perspective[kMaxLights] = {};
    int32_t cubeMap[kMaxLights] = {};
    int32_t lightCount = 0;
    // No pass is lit by a shadow map until the frame renderer says so.
    int32_t currentLight = -1;
};

// Copies the source's depth texture into the slot texture. A cube-map light
// gathers its six faces in a texture of 3 x 3 face cells (face 0 makes it);
// a single map takes the whole depth image.
void CopyDepthToShadowSlot(GLTexture_cls& slot, GLFrameBuffer& source, bool cubeMap, int face);

// Owned by the program-wide objects.
inline ShadowMapCtrl_cls* gShadowMapCtrl = nullptr;
