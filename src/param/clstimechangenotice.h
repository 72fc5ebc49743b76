#pragma once

// What the last time edit changed; filled by the time controller, read by
// panels while requests are drained and reset after each drain.
struct TimeChangeNotice {
    bool mTimeChanged = false;
    bool mFrameCountChanged = false;
    int mPreviousFrameCount = -1;

    // The current frame or sub-frame was set by a command or a playback step.
    void NoteTimeChange() { mTimeChanged = true; }
    // "SetFrameMax" ran; remembers the frame count it replaced.
    void NoteFrameCountChange(int previousFrameCount) {
        mFrameCountChanged = true;
        mPreviousFrameCount = previousFrameCount;
    }

    void Reset() {
        mTimeChanged = false;
        mFrameCountChanged = false;
        mPreviousFrameCount = -1;
    }
};

// Owned by the program-wide objects.
inline TimeChangeNotice* gTimeChangeNotice = nullptr;
