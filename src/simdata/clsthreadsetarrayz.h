#pragma once
// Sort keys of a range of a particle frame for one "SortType=", then the
// weights: times the size alpha, and 0 for "No Rendering" materials.
#include <cmath>
#include <cstdint>

#include "core/clschoicevalues.h"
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
// back to front); false for types that leave the pairs unchanged. Inline, as
// the key pass and the interpolation workers call it for every particle.
inline bool ParticleSortKey(int32_t sortType, const float* eye, const float* dir, const float* p,
                            uint8_t type, float& key) {
    const float dx = p[0] - eye[0], dy = p[1] - eye[1], dz = p[2] - eye[2];
    switch (sortType) {
    case ParticleSort_None:
        key = 0.0f;
        return true;
    case ParticleSort_ViewZ:
    case ParticleSort_Object:
        key = -(dx * dir[0] + dy * dir[1] + dz * dir[2]);
        return true;
    case ParticleSort_ViewZInverse:
        key = dx * dir[0] + dy * dir[1] + dz * dir[2];
        return true;
    case ParticleSort_Distance:
    case ParticleSort_DistanceSkipSort:
        key = -std::sqrt(dx * dx + dy * dy + dz * dz);
        return true;
    case ParticleSort_DistanceInverse:
        key = std::sqrt(dx * dx + dy * dy + dz * dz);
        return true;
    case ParticleSort_Type:
        key = -static_cast<float>(type);
        return true;
    default:
        return false;
    }
}
