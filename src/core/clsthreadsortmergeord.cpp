#include "core/clsthreadsortmergeord.h"

ThreadSortMergeOrd_cls::ThreadSortMergeOrd_cls(WorkerFlag* flag, const SortPair* source,
                                               SortPair* destination, int32_t firstStart, int32_t firstEnd,
                                               int32_t secondStart, int32_t secondEnd)
    : ThreadInstance_cls(flag, 0, 0), mSource(source), mDestination(destination), mFirstStart(firstStart),
      mFirstEnd(firstEnd), mSecondStart(secondStart), mSecondEnd(secondEnd) {}

ThreadSortMergeOrd_cls::~ThreadSortMergeOrd_cls() = default;

void ThreadSortMergeOrd_cls::Entry() {
    const SortPair* a = mSource + mFirstStart;
    const SortPair* aEnd = mSource + mFirstEnd;
    const SortPair* b = mSource + mSecondStart;
    const SortPair* bEnd = mSource + mSecondEnd;
    SortPair* out = mDestination + mFirstStart;
    SortPair* outEnd = mDestination + mFirstEnd;
    // On equal keys B's entry comes first, as in the back merge, so that the
    // two halves meet without gap or overlap. The choice is made without a
    // branch while both runs last: the keys are random, a branch would miss.
    while (out < outEnd && a < aEnd && b < bEnd) {
        const bool takeA = b->key > a->key;
        *out++ = takeA ? *a : *b;
        a += takeA;
        b += !takeA;
    }
    while (out < outEnd && a < aEnd)
        *out++ = *a++;
    while (out < outEnd && b < bEnd)
        *out++ = *b++;
}
