#include "param/clsmotionblurctrl.h"

#include <climits>
#include <cmath>

int MotionBlurCtrl::GetBlurQuality() const {
    const long long q = mBlurQuality.GetInt();
    if (q < 1) return 1;
    return q > INT_MAX ? INT_MAX : static_cast<int>(q);
}

double MotionBlurCtrl::GetBlurLength() const {
    const double l = mBlurLength.GetDouble();
    return std::isfinite(l) ? l : 0.0;
}
