/*
 * Maps linearly between time and pixels inside the margins. With width 212, margins of 6 and range
 * 0 to 1, time 0.5 lands on x 106.
 */
#include "timeline/clstlpanelgeom.h"

#include <climits>
#include <cmath>

int TLPanelGeom_cls::TimeToX(double t, int x0) const {
    const double span = mVisibleEnd - mVisibleStart;
    const double base = static_cast<double>(x0) + mLeftMargin;
    if (!(span > 0.0)) return static_cast<int>(base);
    const double x =
        (static_cast<double>(mWidth) - mRightMargin - mLeftMargin - x0) * (t - mVisibleStart) / span + base;
    // Converting a non-finite or out-of-range double to int is undefined, so such results are
    // replaced first.
    if (!std::isfinite(x)) return INT_MIN;
    if (x > INT_MAX) return INT_MAX;
    if (x < INT_MIN) return INT_MIN;
    return static_cast<int>(x);
}

double TLPanelGeom_cls::XToTime(int x, int x0) const {
    // In double: a pixel far off the strip must not overflow the subtraction.
    const double width = static_cast<double>(mWidth) - mRightMargin - mLeftMargin - x0;
    const double span = mVisibleEnd - mVisibleStart;
    if (!(width > 0.0) || !(span > 0.0)) return mVisibleStart;
    return mVisibleStart + (static_cast<double>(x) - mLeftMargin - x0) / width * span;
}

void TLPanelGeom_cls::SetVisibleRange(double start, double end, int steps) {
    const double step = 1.0 / (steps < 1 ? 1 : steps);
    // Tested before the widening below hides it: 2 to 2 with 10 steps becomes 2 to 2.1 but stays
    // flagged.
    mEmptyRange = !(end > start);
    if (!std::isfinite(start)) start = 0.0;
    if (!std::isfinite(end) || end < start + step) end = start + step;
    mVisibleStart = start;
    mVisibleEnd = end;
}
