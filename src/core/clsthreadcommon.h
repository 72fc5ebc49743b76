#pragma once
// Bookkeeping of an object that starts block workers: how many flags the
// current job has and how many block workers may run at once.
#include <cstdint>

#include "core/clsthreadinstancetypeb.h"

class ThreadCommon_cls {
public:
    // Returns when fewer than mMaxRunning of the first mFlagCount flags read 1
    // (running), looking again every millisecond. A started worker that has
    // not yet marked itself running is not counted.
    void WaitForFreeSlot(const BlockWorkerFlag* flags) const;

    int32_t mFlagCount = 0;
    int32_t mMaxRunning = 12;
};
