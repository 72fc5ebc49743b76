#pragma once
// Sort keys of a range of a particle frame for one "SortType=", then the
// weights: times the size alpha, and 0 for "No Rendering" materials.
#include <cstdint>

#include "core/clssortpair.h"
#include "core/clsthreadinstance.h"
#include "simdata/clsviewframe.h"

class ThreadSetArrayZ_cls : public ThreadInstance_cls {
public:
    ThreadSetArrayZ_cls(WorkerFlag* flag, int32_t start, int32_t end)
        : ThreadInstance_cls(flag, start, end) {}

    const float* mXYZ = nullptr;
    const uint8_t* mType = nullptr;
    float* mWeight = nullptr;
    const float* mSizeAlpha = nullptr;
    const uint8_t* mMatFlag = nullptr;
    SortPair* mPairs = nullptr;
    ViewFrame mView;
    int32_t mSortType = 0;

protected:
    void Entry() override;
};

// The key of one position for a sort type (the pairs' ascending order draws
// back to front); false for types that leave the pairs unchanged.
bool ParticleSortKey(int32_t sortType, const float* eye, const float* dir, const float* p, uint8_t type,
                     float& key);
