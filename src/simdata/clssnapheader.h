#pragma once
// The leading fields of every snapshot record of a data sequence. Records have
// no virtual functions; their sequence destroys them by kind.
#include <atomic>
#include <cstdint>

class DataSequence_cls;

struct SnapHeader {
    SnapHeader(DataSequence_cls* ownerSeq, int32_t ownerKind, int32_t slot)
        : owner(ownerSeq), kind(ownerKind), step(slot) {}
    SnapHeader(const SnapHeader&) = delete;
    SnapHeader& operator=(const SnapHeader&) = delete;

    // True once a read has finished; acquire pairs with the reader's release.
    bool IsLoaded() const { return loaded.load(std::memory_order_acquire) != 0; }
    void PublishLoaded() { loaded.store(1, std::memory_order_release); }
    // Waits in 3 ms sleeps while a read is requested and not finished.
    void WaitForRead() const;

    DataSequence_cls* owner;
    int32_t kind;
    unsigned char keep = 0;
    int32_t frameDistance = -1;
    // Written by the preparations of the current and of the next frame.
    std::atomic<int32_t> useStamp{-1};
    int32_t step;
    unsigned char readRequested = 0;
    std::atomic<unsigned char> loaded{0};
    // The scene time at which a frame last showed the step (main thread):
    // while its object stays in view the step is not given up for another
    // object's shown step.
    int64_t shownAt = INT64_MIN;
};
