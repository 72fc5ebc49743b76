#pragma once
// Back half of a two-ended merge: writes the |B| largest entries of the sorted
// runs A = [firstStart, firstEnd) and B = [secondStart, secondEnd) of the
// source to the same positions of the destination, from B's end downwards.
#include "core/clssortpair.h"
#include "core/clsthreadinstance.h"

class ThreadSortMergeInv_cls : public ThreadInstance_cls {
public:
    ThreadSortMergeInv_cls(WorkerFlag* flag, const SortPair* source, SortPair* destination,
                           int32_t firstStart, int32_t firstEnd, int32_t secondStart, int32_t secondEnd);
    ~ThreadSortMergeInv_cls() override;

protected:
    void Entry() override;

private:
    const SortPair* mSource;
    SortPair* mDestination;
    int32_t mFirstStart;
    int32_t mFirstEnd;
    int32_t mSecondStart;
    int32_t mSecondEnd;
    int32_t mStep = 1;
};
