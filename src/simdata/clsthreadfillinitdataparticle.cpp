/*
 * Puts weights, sort pairs and apparent sizes into their starting state; outside mode 0 a zero
 * weight stays zero, so hidden particles stay hidden.
 */
#include "simdata/clsthreadfillinitdataparticle.h"

void ThreadFillInitDataParticle_cls::Fill() {
    if (mMode == 0) {
        for (int32_t i = mStart; i < mEnd; ++i) {
            mWeight[i] = 1.0f;
            mPairs[i] = SortPair{i, 0.0f};
        }
        return;
    }
    for (int32_t i = mStart; i < mEnd; ++i)
        if (mWeight[i] != 0.0f) mWeight[i] = 1.0f;
    if (mApparentSize)
        for (int32_t i = mStart; i < mEnd; ++i)
            mApparentSize[i] = 1.0f;
}
