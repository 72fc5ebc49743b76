/*
 * Computes sort keys for a range of particles and folds size alpha and material flags into their
 * weights, in one pass. Entry copies the view into float arrays, then picks the loop instance for
 * the sort type, in which ParticleSortKey supplies the keys. Pairs carry frame-wide indices, so
 * workers on separate ranges write separate slots. Weights are scaled in place and must be set
 * afresh before another pass.
 */
#include "simdata/clsthreadsetarrayz.h"

#include <type_traits>

void ThreadSetArrayZ_cls::Entry() {
    const float eye[3] = {float(mView.eye[0]), float(mView.eye[1]), float(mView.eye[2])};
    const float dir[3] = {float(mView.direction[0]), float(mView.direction[1]), float(mView.direction[2])};
    const float* __restrict xyz = mXYZ;
    const uint8_t* __restrict type = mType;
    float* __restrict weight = mWeight;
    const float* __restrict sizeAlpha = mSizeAlpha;
    const uint8_t* __restrict matFlag = mMatFlag;
    SortPair* __restrict pairs = mPairs;
    const int32_t start = mStart, end = mEnd;
    // One pass over the range; the sort type is fixed per instance of the
    // loop, so the key needs no branch per particle.
    auto run = [&](auto sortType) {
        constexpr int32_t kind = decltype(sortType)::value;
        for (int32_t i = start; i < end; ++i) {
            float key;
            // The key holds a value only when the call returns true. The index is widened before
            // the product, as 3 * i leaves 32 bits from particle 715827883 on.
            if (ParticleSortKey(kind, eye, dir, xyz + 3 * int64_t(i), type[i], key))
                pairs[i] = SortPair{i, key};
            float w = weight[i];
            if (sizeAlpha) w *= sizeAlpha[i];
            if (matFlag[i] & 8) w *= 0.0f;
            weight[i] = w;
        }
    };
    switch (mSortType) {
    case ParticleSort_None:
        run(std::integral_constant<int32_t, ParticleSort_None>());
        break;
    case ParticleSort_ViewZ:
    case ParticleSort_Object:
        run(std::integral_constant<int32_t, ParticleSort_ViewZ>());
        break;
    case ParticleSort_ViewZInverse:
        run(std::integral_constant<int32_t, ParticleSort_ViewZInverse>());
        break;
    case ParticleSort_Distance:
    case ParticleSort_DistanceSkipSort:
        run(std::integral_constant<int32_t, ParticleSort_Distance>());
        break;
    case ParticleSort_DistanceInverse:
        run(std::integral_constant<int32_t, ParticleSort_DistanceInverse>());
        break;
    case ParticleSort_Type:
        run(std::integral_constant<int32_t, ParticleSort_Type>());
        break;
    default:
        // No case of ParticleSortKey matches -1: the pairs stay as they are and only the weights
        // change.
        run(std::integral_constant<int32_t, -1>());
        break;
    }
}
