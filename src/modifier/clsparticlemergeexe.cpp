#include "modifier/clsparticlemergeexe.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>

#include <wx/log.h>

#include "core/clssortpair.h"
#include "simdata/clsparticlearraypool.h"
#include "simdata/clsparticleforrender.h"

namespace {

// The frame's array grown to n + m entries of per values each: its own n,
// then the target's m when it has them, else `fill` (or, with a generator, what
// it gives for each appended position).
template <class T, class Fill>
void Grow(std::unique_ptr<T[]>& arr, const std::unique_ptr<T[]>& src, int64_t n, int64_t m, int per,
          Fill fill) {
    // From the pool, which charges it to the memory account like the
    // frame's other arrays; a refusal ends the merge as a lack of memory.
    std::unique_ptr<T[]> grown = ParticleArrayPool::Take<T>((n + m) * per);
    if (!grown) throw std::bad_alloc();
    // Copied on the particle workers: the fresh array's pages are first
    // touched there too, which is most of a merge's time.
    const T* own = arr.get();
    const T* theirs = src.get();
    T* to = grown.get();
    ForParticleRanges(
        static_cast<int32_t>(n + m), false,
        [&](int32_t s, int32_t e) {
            const int64_t ownEnd = std::min<int64_t>(e, n);
            if (own && s < ownEnd) std::copy(own + s * per, own + ownEnd * per, to + s * per);
            for (int64_t i = std::max<int64_t>(s, n) * per; i < int64_t(e) * per; ++i)
                to[i] = theirs ? theirs[i - n * per] : fill(i - n * per);
        },
        kParticlePlainPass);
    ParticleArrayPool::Give(arr);
    arr = std::move(grown);
}

template <class T> auto Const(T v) {
    return [v](int64_t) { return v; };
}

} // namespace

void ParticleMergeExe_cls::Execute() {
    ParticleForRender_cls& F = mFrame;
    const ParticleForRender_cls& T = mTarget;
    const int64_t n = std::max<int64_t>(F.mNum, 0);
    const int64_t m = T.mNum;
    if (m < 1) return;
    // The workers index frames with 32-bit integers.
    if (n + m > std::numeric_limits<int32_t>::max()) {
        wxLogWarning("A particle merge of %lld and %lld particles is too large; it is skipped",
                     static_cast<long long>(n), static_cast<long long>(m));
        return;
    }
    try {
        Grow(F.mpXYZ, T.mpXYZ, n, m, 3, Const(0.0f));
        Grow(F.mpCurveU, T.mpCurveU, n, m, 1, Const(0.0f));
        Grow(F.mpCurveV, T.mpCurveV, n, m, 1, Const(0.0f));
        Grow(F.mpMatFlag, T.mpMatFlag, n, m, 1, Const(uint8_t(0)));
        Grow(F.mpSize, T.mpSize, n, m, 1, Const(0.0f));
        Grow(F.mpType, T.mpType, n, m, 1, Const(uint8_t(0)));
        if (F.mpWeight) Grow(F.mpWeight, T.mpWeight, n, m, 1, Const(1.0f));
        if (F.mpSizeAlpha) Grow(F.mpSizeAlpha, T.mpSizeAlpha, n, m, 1, Const(1.0f));
        // A size factor is a factor: 1 for targets without one.
        if (F.mpApparentSize) Grow(F.mpApparentSize, T.mpApparentSize, n, m, 1, Const(1.0f));
        // IDs the target's data does not carry become the new positions.
        const std::unique_ptr<int32_t[]> none32;
        if (F.mpID)
            Grow(F.mpID, T.mHasIds ? T.mpID : none32, n, m, 1,
                 [n](int64_t i) { return static_cast<int32_t>(n + i); });
        if (F.mpIDLongLong) Grow(F.mpIDLongLong, T.mpIDLongLong, n, m, 1, [n](int64_t i) { return n + i; });
        for (int k = 0; k < 3; ++k)
            if (F.mpValue[k]) Grow(F.mpValue[k], T.mpValue[k], n, m, 1, Const(0.0f));
        // The pass after the merge keys and sorts every entry again.
        std::unique_ptr<SortPair[]> pairs = ParticleArrayPool::Take<SortPair>(n + m);
        if (!pairs) throw std::bad_alloc();
        SortPair* p = pairs.get();
        ForParticleRanges(
            static_cast<int32_t>(n + m), false,
            [p](int32_t s, int32_t e) {
                for (int32_t i = s; i < e; ++i)
                    p[i] = SortPair{i, 0.0f};
            },
            kParticlePlainPass);
        ParticleArrayPool::Give(F.mpSortPair);
        F.mpSortPair = std::move(pairs);
    } catch (const std::bad_alloc&) {
        wxLogWarning("Not enough memory to merge %lld particles; the frame is shown empty",
                     static_cast<long long>(m));
        F.FreeArrays();
        return;
    }
    F.mNum = F.mNumAlloc = n + m;
}

void ParticleMergeExe_cls::Run(ParticleForRender_cls& frame, const ParticleForRender_cls& target) {
    ParticleMergeExe_cls(frame, target).Execute();
}
