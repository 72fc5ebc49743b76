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
    const long long frames = time.GetFrameMax();
    long long start = 0, end = 0;
    if (in) {
        // Each side keeps half its span rounded up, so that zooming out
        // again gives back at least the range zoomed from: a range that began
        // at frame 0 begins there again.
        start = lo + (c - lo) / 2;
        end = hi - (hi - c) / 2;
    } else {
        start = 2 * lo - c;
        end = c + (hi - c) * 2;
    }
    end = std::max(std::min(frames, end), c);
    start = std::min(std::max<long long>(0, start), c);
    if (!in) {
        // A side that cannot double (no span with the current frame on the
        // range's edge, or cut at the scene's end) leaves the width it lacks
        // to the other side, so zooming out always comes to the whole scene.
        const long long wanted = std::min(frames, 2 * (hi - lo));
        if (end - start < wanted) {
            start = std::max<long long>(0, end - wanted);
            end = std::min(frames, start + wanted);
        }
    }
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
