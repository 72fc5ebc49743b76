#pragma once
#include <cstdint>

#include "core/clsconflistcontainer.h"

// Shadow-map settings and the per-frame light state the lit programs read.
class ShadowMapCtrl_cls : public ConfListContainer_cls {
public:
    static constexpr int kMaxLights = 8;
    ShadowMapCtrl_cls();

    ConfItem mUseShadowMap{ConfItemKind_Bool};
    ConfItem mFixShadowMap{ConfItemKind_Bool};
    ConfItem mBufferSizeIdx{ConfItemKind_Choice};
    ConfItem mOrthoMapSize{ConfItemKind_Real};
    ConfItem mClipMin{ConfItemKind_Real};
    ConfItem mClipMax{ConfItemKind_Real};

    int32_t rendering = 0;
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

// Owned by the program-wide objects.
extern ShadowMapCtrl_cls* gShadowMapCtrl;
