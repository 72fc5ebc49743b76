/*
 * Sorts one range of the shared array in place by key with std::sort, so entries of equal key may
 * change their order.
 */
#include "core/clsthreadsortparallel.h"

#include <algorithm>

ThreadSortParallel_cls::ThreadSortParallel_cls(WorkerFlag* flag, int32_t start, int32_t end, SortPair* pairs)
    : ThreadInstance_cls(flag, start, end), mPairs(pairs) {}

ThreadSortParallel_cls::~ThreadSortParallel_cls() = default;

void ThreadSortParallel_cls::Entry() {
    std::sort(mPairs + mStart, mPairs + mEnd,
              [](const SortPair& a, const SortPair& b) { return a.key < b.key; });
}
