#pragma once
// Colour-curve coordinates of the particles whose material colours by the
// sort key ("Sort index"), from the keys of their own (still unsorted) pairs.
#include <cstdint>

#include "core/clssortpair.h"
#include "core/clsthreadinstance.h"

class ThreadCurveDependOnSort_cls : public ThreadInstance_cls {
public:
    ThreadCurveDependOnSort_cls(WorkerFlag* flag, int32_t start, int32_t end)
        : ThreadInstance_cls(flag, start, end) {}

    float* mCurveU = nullptr;
    float* mCurveV = nullptr;
    const int32_t* mColorCurveType = nullptr;
    const int32_t* mColorCurveDepend = nullptr;
    const uint8_t* mType = nullptr;
    const SortPair* mPairs = nullptr;
    const double (*mColorRange)[2] = nullptr;
    int32_t mNumMaterial = 1;

protected:
    void Entry() override;
};
