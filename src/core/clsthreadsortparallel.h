#pragma once
// Sorting worker of the parallel sort: sorts its quarter [start, end).
#include "core/clssortpair.h"
#include "core/clsthreadinstance.h"

class ThreadSortParallel_cls : public ThreadInstance_cls {
public:
    ThreadSortParallel_cls(WorkerFlag* flag, int32_t start, int32_t end, SortPair* pairs);
    ~ThreadSortParallel_cls() override;

protected:
    void Entry() override;

private:
    SortPair* mPairs;
};
