/*
 * Turns sort keys into colour-curve coordinates, undoing the sign of the key: key -5 in the range
 * 0 to 10 gives u 0.5. Types beyond the last material count as the last.
 */
#include "simdata/clsthreadcurvedependonsort.h"

#include <algorithm>

void ThreadCurveDependOnSort_cls::Entry() {
    const int32_t m = std::max<int32_t>(1, mNumMaterial);
    for (int32_t i = mStart; i < mEnd; ++i) {
        const int t = std::min<int>(mType[i], m - 1);
        if (mColorCurveType[t] != 1 || mColorCurveDepend[t] != 9) continue;
        const double k = mPairs[i].key;
        const double lo = mColorRange[t][0], hi = mColorRange[t][1];
        mCurveU[i] = static_cast<float>(hi == lo ? 1.0 : (-k - lo) / (hi - lo));
        mCurveV[i] = static_cast<float>((t + 0.5) / m / 4.0);
    }
}
