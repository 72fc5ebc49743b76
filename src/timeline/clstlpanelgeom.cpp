#include "timeline/clstlpanelgeom.h"

#include <cmath>
#include <climits>

int TLPanelGeom_cls::TimeToX(double t, int x0) const {
    const double span = mVisibleEnd - mVisibleStart;
    const double base = static_cast<double>(x0) + mLeftMargin;
    if (!(span > 0.0)) return static_cast<int>(base);
    const double x =
        (static_cast<double>(mWidth) - mRightMargin - mLeftMargin - x0) * (t - mVisibleStart) / span + base;
    if (!std::isfinite(x)) return INT_MIN;
    if (x > INT_MAX) return INT_MAX;
    if (x < INT_MIN) return INT_MIN;
    return static_cast<int>(x);
}
