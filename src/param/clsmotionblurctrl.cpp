/*
 * Registers the motion-blur settings with their defaults and reads two of them in guarded form.
 */
#include "param/clsmotionblurctrl.h"

#include <climits>
#include <cmath>

MotionBlurCtrl::MotionBlurCtrl() {
    SetListName("MotionBlurCtrl");
    const wxString tag = "VIEW3D::PROPERTY_RENDER";
    AddItem(&mUseMotionBlur, "UseMotionBlur=", "0", tag);
    AddItem(&mUseGammaForBlur, "UseGammaForBlur=", "1", tag);
    AddItem(&mBlurLength, "BlurLength=", "0.5", tag);
    AddItem(&mBlurQuality, "BlurQuality=", "4", tag);
}

MotionBlurCtrl::~MotionBlurCtrl() = default;

int MotionBlurCtrl::GetBlurQuality() const {
    // The item holds free text, so the number is limited at both ends: 0 or a negative count reads
    // as 1, and the narrowing to int cannot overflow.
    const long long q = mBlurQuality.GetInt();
    if (q < 1) return 1;
    return q > INT_MAX ? INT_MAX : static_cast<int>(q);
}

double MotionBlurCtrl::GetBlurLength() const {
    const double l = mBlurLength.GetDouble();
    return std::isfinite(l) ? l : 0.0;
}
