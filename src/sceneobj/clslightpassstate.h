#pragma once
#include <cstdint>
#include <memory>

class GLFrameBuffer;
class SceneObj_cls;

// Which light pass of a frame is being drawn. Pass 0 draws the lights that
// cast no shadow, pass k >= 1 only the k-th shadow-casting light, so that the
// passes can be added up with each shadow applied to its own light.
struct LightPassState {
    LightPassState();
    ~LightPassState();
    LightPassState(const LightPassState&) = delete;
    LightPassState& operator=(const LightPassState&) = delete;

    // Whether a light takes part in the pass being drawn; always true while
    // light passes are not accumulated.
    bool LightTakesPart(const SceneObj_cls& light, bool castsShadow) const;

    bool active = false;
    int32_t firstPass = 0;
    int32_t currentPass = 0;
    // Light passes of the current frame; the fog colour is divided by it less
    // one when it exceeds 2, so additive passes do not multiply the fog.
    int32_t passCount = 1;
    // Sum of the light passes of one pass target; made on first use.
    std::unique_ptr<GLFrameBuffer> target;
};

// Owned by the program-wide objects.
extern LightPassState* gLightPassState;
