#include "modifier/clsmodifyapparentsizeexe.h"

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

// f^-e for the four exponent choices 0.5, 1, 1.5 and 2.
template <int P> inline float InversePower(float f) {
    if constexpr (P == 0) return 1.0f / std::sqrt(f);
    if constexpr (P == 1) return 1.0f / f;
    if constexpr (P == 2) return 1.0f / (f * std::sqrt(f));
    return 1.0f / (f * f);
}

struct PassArgs {
    float* alpha;
    const float* size;
    float* scale;
    const uint8_t* type;
    const SortPair* pairs;
    int32_t target;
    float limit;
};

// One pass over [s, e): Min enlarges particles below the limit, Max shrinks
// those above it. Sign is +1 when the key is the distance, -1 when it is its
// negative.
template <bool Min, int Power, bool Alpha> void Pass(const PassArgs& a, float sign, int32_t s, int32_t e) {
    for (int32_t i = s; i < e; ++i) {
        if (a.target >= 0 && a.type[i] != a.target) continue;
        if (a.alpha[i] == 0.0f) continue;
        const float d = sign * a.pairs[i].key;
        const float apparent = a.scale[i] * a.size[i] / d;
        // Behind or at the eye, or nothing to scale: left unchanged.
        if (!(d > 0.0f) || !(apparent > 0.0f)) continue;
        const float f = a.limit / apparent;
        if (Min ? !(f >= 1.0f) : !(f <= 1.0f)) continue;
        a.scale[i] *= f;
        if constexpr (Alpha) a.alpha[i] = InversePower<Power>(f);
    }
}

template <bool Min> void RunPass(const PassArgs& a, float sign, int power, bool alpha, int32_t s, int32_t e) {
    switch (alpha ? power : -1) {
    case 0:
        Pass<Min, 0, true>(a, sign, s, e);
        break;
    case 1:
        Pass<Min, 1, true>(a, sign, s, e);
        break;
    case 2:
        Pass<Min, 2, true>(a, sign, s, e);
        break;
    case 3:
        Pass<Min, 3, true>(a, sign, s, e);
        break;
    default:
        Pass<Min, 0, false>(a, sign, s, e);
        break;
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
    const ModifyApparentSizeExe_cls values = *this;
    RunParticleWorkers(count, oneFewer, [&](WorkerFlag* flag, int32_t s, int32_t e, int32_t) {
        return new ParticleRangeWorker_cls(flag, s, e, [=](int32_t start, int32_t end) {
            PassArgs a{alpha, size, scale, type, pairs, values.mTarget, values.mMin};
            if (values.mLimitMin) RunPass<true>(a, sign, values.mPowerMin, values.mAlphaMin, start, end);
            a.limit = values.mMax;
            if (values.mLimitMax) RunPass<false>(a, sign, values.mPowerMax, values.mAlphaMax, start, end);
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
