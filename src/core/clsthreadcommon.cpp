/*
 * Throttles a starter by polling: each look recounts the running flags from zero, so finished
 * workers free their slots.
 */
#include "core/clsthreadcommon.h"

#include <wx/utils.h>

void ThreadCommon_cls::WaitForFreeSlot(const BlockWorkerFlag* flags) const {
    for (;;) {
        int32_t running = 0;
        for (int32_t i = 0; i < mFlagCount; ++i)
            if (flags[i].load(std::memory_order_acquire) == 1) ++running;
        if (running < mMaxRunning) return;
        wxMilliSleep(1);
    }
}
