#pragma once

// What the last time edit changed; read by panels while requests are drained
// and reset after each drain.
struct TimeChangeNotice {
    bool mTimeChanged = false;
    bool mFrameCountChanged = false;
    int mPreviousFrameCount = -1;

    void Reset() {
        mTimeChanged = false;
        mFrameCountChanged = false;
        mPreviousFrameCount = -1;
    }
};
