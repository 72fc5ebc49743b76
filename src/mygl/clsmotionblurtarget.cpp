// The GL side of the motion-blur settings: the accumulation target (making,
// destroying, resolving it) sits with the render targets, above the time
// controller that reads the settings.
#include "mygl/clsmotionblurtarget.h"

#include <memory>

#include "core/clsgamma.h"
#include "mygl/clsensemblectrl.h"
#include "mygl/clsglframebuffer.h"
#include "param/clsmotionblurctrl.h"

namespace {

// Lets the settings own a framebuffer through their base Target type, without knowing about GL.
struct AccumulationTarget : MotionBlurCtrl::Target {
    GLFrameBuffer target{16, 16, nullptr, ""};
};

// Null for an empty slot and for a Target of another type alike; MotionBlurTarget then replaces
// what the slot held.
GLFrameBuffer* FindTarget(MotionBlurCtrl& blur) {
    auto* held = dynamic_cast<AccumulationTarget*>(blur.accumulation.get());
    return held ? &held->target : nullptr;
}

} // namespace

GLFrameBuffer& MotionBlurTarget(MotionBlurCtrl& blur) {
    if (GLFrameBuffer* target = FindTarget(blur)) return *target;
    auto held = std::make_unique<AccumulationTarget>();
    // Taken before the move empties held. The object itself stays where it is, so the reference
    // remains valid.
    GLFrameBuffer& target = held->target;
    blur.accumulation = std::move(held);
    return target;
}

void AddMotionBlurSubFrame(MotionBlurCtrl& blur, GLFrameBuffer& source, int subFrameCount) {
    GLFrameBuffer* target = FindTarget(blur);
    if (!target) return;
    AccumulationStep step;
    // Equal shares add up to one: four sub-frames weigh 0.25 each. A count below 1 is taken as 1.
    step.weight = 1.0f / static_cast<float>(subFrameCount < 1 ? 1 : subFrameCount);
    step.gamma = blur.mUseGammaForBlur.GetInt() != 0 ? kLinearGamma : 1.0f;
    // mSampleIndex is only read here; unless the caller advances it, each call starts a new sum.
    AddToAccumulation(*target, source, blur.mSampleIndex == 0, step);
}

void ResolveMotionBlur(MotionBlurCtrl& blur, GLFrameBuffer& output) {
    if (GLFrameBuffer* target = FindTarget(blur))
        ResolveAccumulation(*target, output, blur.mUseGammaForBlur.GetInt() != 0 ? kRestoreGamma : 1.0f);
    // Reset even without a target.
    blur.mSampleIndex = 0;
}
