#include "core/clsthreadsortmergeinv.h"

ThreadSortMergeInv_cls::ThreadSortMergeInv_cls(WorkerFlag* flag, const SortPair* source, SortPair* destination,
                                               int32_t firstStart, int32_t firstEnd, int32_t secondStart,
                                               int32_t secondEnd)
    : ThreadInstance_cls(flag, 0, 0), mSource(source), mDestination(destination), mFirstStart(firstStart),
      mFirstEnd(firstEnd), mSecondStart(secondStart), mSecondEnd(secondEnd) {}

ThreadSortMergeInv_cls::~ThreadSortMergeInv_cls() = default;

void ThreadSortMergeInv_cls::Work() {
    // Cursors walk down from the last entry of each run; a run is used up when
    // its cursor passes below its start.
    int64_t a = int64_t(mFirstEnd) - 1;
    int64_t b = int64_t(mSecondEnd) - 1;
    const int64_t aStart = mFirstStart;
    const int64_t bStart = mSecondStart;
    for (int64_t out = int64_t(mSecondEnd) - 1; out >= mFirstEnd; --out) {
        if (b < bStart)
            mDestination[out] = mSource[a--];
        else if (a < aStart)
            mDestination[out] = mSource[b--];
        else if (mSource[a].key >= mSource[b].key)
            mDestination[out] = mSource[a--];
        else
            mDestination[out] = mSource[b--];
    }
}
