#include "core/clsthreadsortmergeinv.h"

void ThreadSortMergeInv_cls::Entry() {
    // Cursors walk down from the last entry of each run; a run is used up when
    // its cursor passes below its start. On equal keys A's entry goes last.
    int64_t a = int64_t(mFirstEnd) - 1;
    int64_t b = int64_t(mSecondEnd) - 1;
    const int64_t aStart = mFirstStart;
    const int64_t bStart = mSecondStart;
    int64_t out = int64_t(mSecondEnd) - 1;
    const int64_t outStop = mFirstEnd;
    while (out >= outStop && a >= aStart && b >= bStart) {
        const bool takeA = mSource[a].key >= mSource[b].key;
        mDestination[out--] = takeA ? mSource[a] : mSource[b];
        a -= takeA;
        b -= !takeA;
    }
    while (out >= outStop && a >= aStart)
        mDestination[out--] = mSource[a--];
    while (out >= outStop && b >= bStart)
        mDestination[out--] = mSource[b--];
}
