#pragma once
// What both halves of a two-ended merge share: the two sorted runs
// A = [firstStart, firstEnd) and B = [secondStart, secondEnd) of the source,
// merged into the same positions of the destination. The front half writes
// the |A| smallest entries from A's start, the back half the |B| largest from
// B's end, so the two meet without gap or overlap.
#include "core/clssortpair.h"
#include "core/clsthreadinstance.h"

class ThreadSortMerge_cls : public ThreadInstance_cls {
public:
    ThreadSortMerge_cls(WorkerFlag* flag, const SortPair* source, SortPair* destination, int32_t firstStart,
                        int32_t firstEnd, int32_t secondStart, int32_t secondEnd)
        : ThreadInstance_cls(flag, 0, 0), mSource(source), mDestination(destination), mFirstStart(firstStart),
          mFirstEnd(firstEnd), mSecondStart(secondStart), mSecondEnd(secondEnd) {}

protected:
    const SortPair* mSource;
    SortPair* mDestination;
    int32_t mFirstStart;
    int32_t mFirstEnd;
    int32_t mSecondStart;
    int32_t mSecondEnd;
};
