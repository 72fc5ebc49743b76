#include "core/clsthreadsortmergeord.h"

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
