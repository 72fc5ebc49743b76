#include "modifier/clsmodifyapparentsizeexe.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/clschoicevalues.h"
#include "core/clsthreadinstance.h"
#include "modifier/clsmodifierbase.h"
#include "modifier/clsparticlerangeworker.h"
#include "param/clsattributesnapshot.h"
#include "param/clsparamgroup.h"
#include "simdata/clsobjectstatecopy.h"
#include "simdata/clsparticleforrender.h"
#include "simdata/clsparticlemodifierrun.h"

namespace {

// f^-e for the exponent choices 0.5, 1, 1.5 and 2 (0 to 3); the choice is
// fixed for a whole run, so the switch is predicted.
inline float InversePower(int power, float f) {
    switch (power) {
    case 0:
        return 1.0f / std::sqrt(f);
    case 1:
        return 1.0f / f;
    case 2:
        return 1.0f / (f * std::sqrt(f));
    default:
        return 1.0f / (f * f);
    }
}

struct PassArgs {
    float* alpha;
    const float* size;
    float* scale;
    const uint8_t* type;
    const SortPair* pairs;
    int32_t target;
    float sign; // +1 when the key is the distance, -1 when it is its negative
    float min, max;
    int powerMin, powerMax; // -1: alpha left as it is
};

// Both passes particle by particle (each particle's passes depend on that
// particle only, so this equals the minimum pass over the range followed by
// the maximum pass). Min enlarges particles below the minimum, Max shrinks
// those above the maximum; particles behind or at the eye, or of size or
// scale 0, are left as they are.
template <bool Min, bool Max> void Passes(const PassArgs& a, int32_t s, int32_t e) {
    for (int32_t i = s; i < e; ++i) {
        if (a.target >= 0 && a.type[i] != a.target) continue;
        if (a.alpha[i] == 0.0f) continue;
        const float d = a.sign * a.pairs[i].key;
        // The drawn size; the factor limit / (drawn / d) is taken as
        // limit x d / drawn, one division.
        float drawn = a.scale[i] * a.size[i];
        if (!(d > 0.0f) || !(drawn > 0.0f)) continue;
        if constexpr (Min) {
            const float f = a.min * d / drawn;
            if (f >= 1.0f) {
                a.scale[i] *= f;
                drawn *= f;
                if (a.powerMin >= 0) a.alpha[i] = InversePower(a.powerMin, f);
            }
        }
        if constexpr (Max) {
            if (Min && a.alpha[i] == 0.0f) continue;
            const float f = a.max * d / drawn;
            if (f <= 1.0f) {
                a.scale[i] *= f;
                if (a.powerMax >= 0) a.alpha[i] = InversePower(a.powerMax, f);
            }
        }
    }
}

} // namespace

ModifyApparentSizeExe_cls::ModifyApparentSizeExe_cls(const AttributeSnapshot& entry, double time) {
    mOn = IsEntryOn(entry);
    mTarget = static_cast<int32_t>(SnapInt(entry, "TargetType=")) - 1;
    if (ParamGroup* g = entry.FindParamGroup("Parameters")) {
        std::vector<double> v = g->Evaluate(time, true);
        v.resize(2, 0.0);
        mMin = static_cast<float>(v[0]);
        mMax = static_cast<float>(v[1]);
    }
    mLimitMin = SnapInt(entry, "LimitApparentMin=", 1) != 0;
    mAlphaMin = SnapInt(entry, "ModifyAlphaMin=", 1) != 0;
    mPowerMin = static_cast<int32_t>(SnapInt(entry, "PowerAlphaMin=", 2));
    mLimitMax = SnapInt(entry, "LimitApparentMax=") != 0;
    mAlphaMax = SnapInt(entry, "ModifyAlphaMax=") != 0;
    mPowerMax = static_cast<int32_t>(SnapInt(entry, "PowerAlphaMax=", 3));
}

void ModifyApparentSizeExe_cls::Execute(float* alpha, const float* size, float* scale, const uint8_t* type,
                                        const SortPair* pairs, int32_t sortType, int32_t count,
                                        bool oneFewer) const {
    if (!mOn || count <= 0 || !alpha || !size || !scale || !type || !pairs) return;
    float sign;
    switch (sortType) {
    case ParticleSort_ViewZ:
    case ParticleSort_Distance:
    case ParticleSort_DistanceSkipSort:
        sign = -1.0f;
        break;
    case ParticleSort_ViewZInverse:
    case ParticleSort_DistanceInverse:
        sign = 1.0f;
        break;
    default:
        return;
    }
    if (!mLimitMin && !mLimitMax) return;
    PassArgs args{alpha,
                  size,
                  scale,
                  type,
                  pairs,
                  mTarget,
                  sign,
                  mMin,
                  mMax,
                  mAlphaMin ? std::clamp(mPowerMin, 0, 3) : -1,
                  mAlphaMax ? std::clamp(mPowerMax, 0, 3) : -1};
    const bool both = mLimitMin && mLimitMax;
    const bool onlyMin = mLimitMin && !mLimitMax;
    RunParticleWorkers(count, oneFewer, [&](WorkerFlag* flag, int32_t s, int32_t e, int32_t) {
        return new ParticleRangeWorker_cls(flag, s, e, [args, both, onlyMin](int32_t start, int32_t end) {
            if (both)
                Passes<true, true>(args, start, end);
            else if (onlyMin)
                Passes<true, false>(args, start, end);
            else
                Passes<false, true>(args, start, end);
        });
    });
}

void ModifyApparentSizeExe_cls::RunWalk(const AttributeSnapshot& entry, ParticleModifierRun& run) {
    if (run.walk != 1) return;
    const ModifyApparentSizeExe_cls exe(entry, run.time);
    ParticleForRender_cls& f = run.frame;
    exe.Execute(f.mpWeight.get(), f.mpSize.get(), f.mpApparentSize.get(), f.mpType.get(), f.mpSortPair.get(),
                run.sortType, static_cast<int32_t>(f.mNum), run.oneFewer);
}
