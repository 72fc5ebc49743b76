#include "timeline/clsaactrl.h"

#include <algorithm>
#include <cmath>

#include "core/clsrequire.h"
#include "param/clstimectrl.h"

void AACtrl_cls::BeginRegionDrag(int stripKind) {
    long long start = 0, end = 0;
    if (stripKind == 0) {
        start = mAAMin.GetInt();
        end = mAAMax.GetInt();
    } else if (stripKind == 2) {
        const TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
        start = time.GetWAMin();
        end = time.GetWAMax();
    } else
        return;
    const long long mid = (start + end) / 2;
    mLeftHalf = static_cast<int>(mid - start);
    mRightHalf = static_cast<int>(end - mid);
}

void AACtrl_cls::Zoom(bool in) {
    const TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    const long long c = time.GetFrameCurrent();
    const long long lo = mAAMin.GetInt();
    const long long hi = mAAMax.GetInt();
    long long rightSpan = 0, start = 0;
    if (in) {
        rightSpan = (hi - c) / 2;
        start = c - (c - lo) / 2;
    } else {
        rightSpan = (hi - c) * 2;
        start = 2 * lo - c;
    }
    long long end = std::min<long long>(time.GetFrameMax(), c + rightSpan);
    end = std::max(end, c);
    start = std::min(std::max<long long>(0, start), c);
    if (end < start + 2) return;
    mAAMin.SetInt(start); // SetInt counts the change
    mAAMax.SetInt(end);
}

double AACtrl_cls::GetWorkAreaMid() const {
    const TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    double b = 0.0;
    switch (mDragKind) {
    case TLDragKind_WorkAreaStart:
        b = (time.GetWorkAreaEndTime() + mDragTime) / 2;
        break;
    case TLDragKind_WorkAreaEnd:
        b = (time.GetWorkAreaStartTime() + mDragTime) / 2;
        break;
    case TLDragKind_WorkAreaRegion:
        return mDragTime;
    default:
        b = time.GetWorkAreaMidTime();
        break;
    }
    const double n = time.GetFrameMax();
    return std::floor(n * b) / n;
}
