#pragma once
// Front half of a two-ended merge: the |A| smallest entries, from A's start.
#include "core/clsthreadsortmerge.h"

class ThreadSortMergeOrd_cls : public ThreadSortMerge_cls {
public:
    using ThreadSortMerge_cls::ThreadSortMerge_cls;

protected:
    void Entry() override;
};
