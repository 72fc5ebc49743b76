#include "modifier/clsparticleexcludeexe.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>

#include <wx/log.h>

#include "simdata/clsparticleforrender.h"

namespace {

// The walk of both ascending ID lists over F's particles [s, e), T's from k:
// F's particle j is hidden when T holds its ID with a size other than 0 (NaN
// included).
template <class Id>
void HideSharedFrom(const Id* f, int64_t s, int64_t e, const Id* t, const float* size, int64_t m, int64_t k,
                    float* weight) {
    for (int64_t j = s; j < e && k < m; ++j) {
        const Id b = f[j];
        while (k < m && t[k] < b)
            ++k;
        if (k < m && t[k] == b && !(size[k] == 0.0f)) weight[j] = 0.0f;
    }
}

template <class Id> bool Ascends(const Id* v, int32_t n) {
    std::atomic<bool> ascends{true};
    ForParticleRanges(
        n, false,
        [&](int32_t s, int32_t e) {
            for (int32_t i = std::max(s, 1); i < e; ++i)
                if (v[i] < v[i - 1]) {
                    ascends.store(false, std::memory_order_relaxed);
                    return;
                }
        },
        kParticlePlainPass);
    return ascends.load();
}

// The walk on the particle workers when both lists ascend: each range of F
// starts where the one walk would stand, at the first of T's IDs not below
// its own first. Lists out of order keep the one walk, whose answer depends
// on every step before.
template <class Id>
void HideShared(const Id* f, int64_t n, const Id* t, const float* size, int64_t m, float* weight) {
    if (n > INT32_MAX || m > INT32_MAX || !Ascends(f, int32_t(n)) || !Ascends(t, int32_t(m))) {
        HideSharedFrom(f, 0, n, t, size, m, 0, weight);
        return;
    }
    ForParticleRanges(
        int32_t(n), false,
        [&](int32_t s, int32_t e) {
            const int64_t k = std::lower_bound(t, t + m, f[s]) - t;
            HideSharedFrom(f, s, e, t, size, m, k, weight);
        },
        kParticlePlainPass);
}

} // namespace

void ParticleExcludeExe_cls::Execute() {
    const ParticleForRender_cls& T = mTarget;
    ParticleForRender_cls& F = mFrame;
    wxString note = wxString::Format("Exclude%lld:%lld\n", static_cast<long long>(F.mNum),
                                     static_cast<long long>(T.mNum));
    if (T.mpIDLongLong) note << "pCFrom->mpIDLongLong != NULL\n";
    if (F.mpIDLongLong) note << "pCTo->mpIDLongLong != NULL\n";
    wxLogVerbose("%s", note);
    if (F.mNum <= 0 || T.mNum <= 0 || !F.mpWeight || !T.mpSize) return;
    if (F.mpIDLongLong) {
        ExecuteIDLongLong();
        return;
    }
    if (!F.mpID || !T.mpID) return;
    HideShared(F.mpID.get(), F.mNum, T.mpID.get(), T.mpSize.get(), T.mNum, F.mpWeight.get());
}

void ParticleExcludeExe_cls::ExecuteIDLongLong() {
    const ParticleForRender_cls& T = mTarget;
    ParticleForRender_cls& F = mFrame;
    if (!F.mpIDLongLong || !T.mpIDLongLong || F.mNum <= 0 || T.mNum <= 0 || !F.mpWeight || !T.mpSize) return;
    wxLogVerbose("Exclude%lld:%lld\n", static_cast<long long>(F.mpIDLongLong[0]),
                 static_cast<long long>(T.mpIDLongLong[0]));
    HideShared(F.mpIDLongLong.get(), F.mNum, T.mpIDLongLong.get(), T.mpSize.get(), T.mNum, F.mpWeight.get());
}

void ParticleExcludeExe_cls::Run(ParticleForRender_cls& frame, const ParticleForRender_cls& target) {
    ParticleExcludeExe_cls(frame, target).Execute();
}
