#pragma once
// Front half of a two-ended merge: writes the |A| smallest entries of the
// sorted runs A = [firstStart, firstEnd) and B = [secondStart, secondEnd) of
// the source to the same positions of the destination, starting at A's start.
#include "core/clssortpair.h"
#include "core/clsthreadinstance.h"

class ThreadSortMergeOrd_cls : public ThreadInstance_cls {
public:
    ThreadSortMergeOrd_cls(WorkerFlag* flag, const SortPair* source, SortPair* destination,
                           int32_t firstStart, int32_t firstEnd, int32_t secondStart, int32_t secondEnd);
    ~ThreadSortMergeOrd_cls() override;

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
