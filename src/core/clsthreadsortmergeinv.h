#pragma once
// Back half of a two-ended merge: the |B| largest entries, from B's end down.
#include "core/clsthreadsortmerge.h"

class ThreadSortMergeInv_cls : public ThreadSortMerge_cls {
public:
    using ThreadSortMerge_cls::ThreadSortMerge_cls;

protected:
    void Entry() override;
};
