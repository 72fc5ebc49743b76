#pragma once
#include <cstdint>
#include <functional>

#include "core/clsconflistcontainer.h"

class ShaderItem_cls;

// Stencil shadow-volume settings and the pass flag objects read to choose how
// they draw.
class ShadowVolumeCtrl : public ConfListContainer_cls {
public:
    ShadowVolumeCtrl();
    ~ShadowVolumeCtrl() override = default;

    // Makes the silhouette-extrusion program current with the length, offset
    // and closed-mesh settings; the drawing object sets the culling side.
    // Nothing is bound, and false returned, when the program cannot be built.
    // A program index other than -1 picks a program with the same interface
    // that places its vertices itself (the height fields' lifted grids).
    bool UseProgram(int programIndex = -1);
    // Counts the volumes that drawAdjacency extrudes (it draws a mesh as
    // triangles with adjacency) into the stencil buffer: faces in front of
    // the scene count up, faces behind it down, so a non-zero stencil marks
    // what the light does not reach. Colour and depth writes are the caller's.
    void DrawVolumes(const std::function<void()>& drawAdjacency);
    // The same with another program of that interface and its own uniforms,
    // set by `setUniforms` once the program is current.
    void DrawVolumes(const std::function<void()>& drawAdjacency, int programIndex,
                     const std::function<void(ShaderItem_cls&)>& setUniforms);
    // True when an object of this alpha is to be left out of the shadow of
    // ensemble sample i. Identity and extra pick the object's stretch of the
    // jitter table, so that it casts in about the fraction alpha of the samples.
    bool TestTransparentShadow(float alpha, int sampleIndex, uintptr_t identity, int extra) const;

    ConfItem mUseShadowVolume{ConfItemKind_Bool};
    ConfItem mShadowVolumeLength{ConfItemKind_Real};
    ConfItem mShadowVolumeOffset{ConfItemKind_Real};
    ConfItem mUseGamma{ConfItemKind_Bool};
    ConfItem mForClosed{ConfItemKind_Bool};
    ConfItem mClipCheck{ConfItemKind_Bool};
    ConfItem mUseTransparentShadow{ConfItemKind_Bool};

    // 1 while the scene pass draws the volumes into the stencil buffer, 2
    // while it draws the lit scene, else 0.
    int32_t volumePass = 0;
};

// Owned by the program-wide objects.
inline ShadowVolumeCtrl* gShadowVolumeCtrl = nullptr;
