#include "simdata/clsthreadsetarrayz.h"

#include <cmath>

bool ParticleSortKey(int32_t sortType, const float* eye, const float* dir, const float* p, uint8_t type,
                     float& key) {
    const float dx = p[0] - eye[0], dy = p[1] - eye[1], dz = p[2] - eye[2];
    switch (sortType) {
    case 0:
        key = 0.0f;
        return true;
    case 1:
    case 6:
        key = -(dx * dir[0] + dy * dir[1] + dz * dir[2]);
        return true;
    case 2:
        key = dx * dir[0] + dy * dir[1] + dz * dir[2];
        return true;
    case 3:
    case 7:
        key = -std::sqrt(dx * dx + dy * dy + dz * dz);
        return true;
    case 4:
        key = std::sqrt(dx * dx + dy * dy + dz * dz);
        return true;
    case 5:
        key = -static_cast<float>(type);
        return true;
    default:
        return false;
    }
}

void ThreadSetArrayZ_cls::Entry() {
    const float eye[3] = {float(mView.eye[0]), float(mView.eye[1]), float(mView.eye[2])};
    const float dir[3] = {float(mView.direction[0]), float(mView.direction[1]), float(mView.direction[2])};
    for (int32_t i = mStart; i < mEnd; ++i) {
        float key;
        if (ParticleSortKey(mSortType, eye, dir, mXYZ + 3 * int64_t(i), mType[i], key))
            mPairs[i] = SortPair{i, key};
    }
    if (mSizeAlpha)
        for (int32_t i = mStart; i < mEnd; ++i)
            mWeight[i] *= mSizeAlpha[i];
    for (int32_t i = mStart; i < mEnd; ++i)
        if (mMatFlag[i] & 8) mWeight[i] *= 0.0f;
}
