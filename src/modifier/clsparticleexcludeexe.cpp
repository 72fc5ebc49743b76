#include "modifier/clsparticleexcludeexe.h"

#include <cstdint>

#include <wx/log.h>

#include "simdata/clsparticleforrender.h"

namespace {

// The walk of both ascending ID lists: F's particle j is hidden when T holds
// its ID with a size other than 0 (NaN included).
template <class Id>
void HideShared(const Id* f, int64_t n, const Id* t, const float* size, int64_t m, float* weight) {
    int64_t k = 0;
    for (int64_t j = 0; j < n && k < m; ++j) {
        const Id b = f[j];
        while (k < m && t[k] < b)
            ++k;
        if (k < m && t[k] == b && !(size[k] == 0.0f)) weight[j] = 0.0f;
    }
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
