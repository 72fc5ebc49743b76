// The parts of the motion-blur settings that own the accumulation target
// (making, destroying, resolving it) sit with the render targets, above the
// time controller that reads the settings.
#include "mygl/clsensemblectrl.h"
#include "core/clsgamma.h"
#include "mygl/clsglframebuffer.h"
#include "param/clsmotionblurctrl.h"

MotionBlurCtrl::MotionBlurCtrl() {
    SetListName("MotionBlurCtrl");
    const wxString tag = "VIEW3D::PROPERTY_RENDER";
    AddItem(&mUseMotionBlur, "UseMotionBlur=", "0", tag);
    AddItem(&mUseGammaForBlur, "UseGammaForBlur=", "1", tag);
    AddItem(&mBlurLength, "BlurLength=", "0.5", tag);
    AddItem(&mBlurQuality, "BlurQuality=", "4", tag);
}

MotionBlurCtrl::~MotionBlurCtrl() = default;

void MotionBlurCtrl::AddSubFrame(GLFrameBuffer& source, int subFrameCount) {
    if (!accumulationTarget) return;
    AccumulationStep step;
    step.weight = 1.0f / static_cast<float>(subFrameCount < 1 ? 1 : subFrameCount);
    step.gamma = mUseGammaForBlur.GetInt() != 0 ? kLinearGamma : 1.0f;
    AddToAccumulation(*accumulationTarget, source, mSampleIndex == 0, step);
}

void MotionBlurCtrl::Resolve(GLFrameBuffer& output) {
    if (accumulationTarget)
        ResolveAccumulation(*accumulationTarget, output,
                            mUseGammaForBlur.GetInt() != 0 ? kRestoreGamma : 1.0f);
    mSampleIndex = 0;
}
