#pragma once
// Resets a range of a particle frame: mode 0 (fresh arrays) sets every weight
// to 1 and every draw-order entry to its own position with key 0; mode 1 (before the
// modifiers run) sets non-zero weights to 1 and apparent sizes to 1.
#include <cstdint>

#include "core/clssortpair.h"
#include "core/clsthreadinstance.h"

class ThreadFillInitDataParticle_cls : public ThreadInstance_cls {
public:
    ThreadFillInitDataParticle_cls(WorkerFlag* flag, int32_t start, int32_t end, float* weight,
                                   float* apparentSize, SortPair* pairs, int mode)
        : ThreadInstance_cls(flag, start, end), mWeight(weight), mApparentSize(apparentSize), mPairs(pairs),
          mMode(mode) {}
    void Fill();

protected:
    void Entry() override { Fill(); }

private:
    float* mWeight;
    float* mApparentSize;
    SortPair* mPairs;
    int mMode;
};
