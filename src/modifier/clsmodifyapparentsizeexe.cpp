#include "modifier/clsmodifyapparentsizeexe.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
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

// f^-e for the exponent choices 0.5, 1, 1.5 and 2 (0 to 3), the choice a
// template argument so that the loops below have no branch inside.
template <int Power> inline float InversePower(float f) {
    if constexpr (Power == 0) return 1.0f / std::sqrt(f);
    if constexpr (Power == 1) return 1.0f / f;
    if constexpr (Power == 2) return 1.0f / (f * std::sqrt(f));
    return 1.0f / (f * f);
}

constexpr int kNoLimit = -1, kAlphaKept = -2;

struct PassArgs {
    float* alpha;
    const float* size;
    float* scale;
    const uint8_t* type;
    const SortPair* pairs;
    int32_t target;
    float sign; // +1 when the key is the distance, -1 when it is its negative
    float min, max;
};

// Both passes particle by particle (each particle's passes depend on that
// particle only, so this equals the minimum pass over the range followed by
// the maximum pass). Min enlarges particles below the minimum, Max shrinks
// those above the maximum; particles behind or at the eye, or of size or
// scale 0, are left as they are. Written without branches (every value is
// computed and the kept one selected), since whether a particle changes
// follows no pattern and the loop then runs on vector lanes; a lane that is
// left as it is may compute inf or NaN, which is never selected.
// PowerMin/PowerMax: kNoLimit, kAlphaKept (limited, alpha unchanged), else
// the exponent choice.
template <int PowerMin, int PowerMax> void Passes(const PassArgs& a, int32_t s, int32_t e) {
    constexpr bool Min = PowerMin != kNoLimit;
    constexpr bool Max = PowerMax != kNoLimit;
    float* __restrict alpha = a.alpha;
    float* __restrict scale = a.scale;
    const float* __restrict size = a.size;
    const uint8_t* __restrict type = a.type;
    const SortPair* __restrict pairs = a.pairs;
    const int32_t target = a.target;
    const float sign = a.sign, lo = a.min, hi = a.max;
    for (int32_t i = s; i < e; ++i) {
        float al = alpha[i];
        float sc = scale[i];
        const float d = sign * pairs[i].key;
        // The drawn size; the factor limit / (drawn / d) is taken as
        // limit x d / drawn, one division.
        float drawn = sc * size[i];
        bool on = ((target < 0) | (type[i] == target)) & (al != 0.0f) & (d > 0.0f) & (drawn > 0.0f);
        if constexpr (Min) {
            const float f = lo * d / drawn;
            const bool take = on & (f >= 1.0f);
            const float grown = sc * f, drawnGrown = drawn * f;
            sc = take ? grown : sc;
            drawn = take ? drawnGrown : drawn;
            if constexpr (PowerMin >= 0) {
                const float faded = InversePower<PowerMin>(f);
                al = take ? faded : al;
                // A particle faded out here is left to the maximum pass as it is.
                if constexpr (Max) on = on & ((faded != 0.0f) | !take);
            }
        }
        if constexpr (Max) {
            const float f = hi * d / drawn;
            const bool take = on & (f <= 1.0f);
            const float shrunk = sc * f;
            sc = take ? shrunk : sc;
            if constexpr (PowerMax >= 0) {
                const float faded = InversePower<PowerMax>(f);
                al = take ? faded : al;
            }
        }
        alpha[i] = al;
        scale[i] = sc;
    }
}

using PassFn = void (*)(const PassArgs&, int32_t, int32_t);

template <int PowerMin, int... Max>
constexpr std::array<PassFn, 6> RowOf(std::integer_sequence<int, Max...>) {
    return {&Passes<PowerMin, Max - 2>...};
}
template <int... Min>
constexpr std::array<std::array<PassFn, 6>, 6> TableOf(std::integer_sequence<int, Min...>) {
    return {RowOf<Min - 2>(std::make_integer_sequence<int, 6>())...};
}
// Rows by the minimum pass, columns by the maximum pass, at power + 2.
constexpr std::array<std::array<PassFn, 6>, 6> kPasses = TableOf(std::make_integer_sequence<int, 6>());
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
    const PassArgs args{alpha, size, scale, type, pairs, mTarget, sign, mMin, mMax};
    const auto power = [](bool limit, bool modify, int32_t choice) {
        return !limit ? kNoLimit : !modify ? kAlphaKept : std::clamp(choice, 0, 3);
    };
    const PassFn pass = kPasses[size_t(power(mLimitMin, mAlphaMin, mPowerMin) + 2)]
                               [size_t(power(mLimitMax, mAlphaMax, mPowerMax) + 2)];
    RunParticleWorkers(
        count, oneFewer,
        [&](WorkerFlag* flag, int32_t s, int32_t e, int32_t) {
            return new ParticleRangeWorker_cls(
                flag, s, e, [args, pass](int32_t start, int32_t end) { pass(args, start, end); });
        },
        kParticlePlainPass);
}

void ModifyApparentSizeExe_cls::RunWalk(const AttributeSnapshot& entry, ParticleModifierRun& run) {
    if (run.walk != 1) return;
    const ModifyApparentSizeExe_cls exe(entry, run.time);
    ParticleForRender_cls& f = run.frame;
    exe.Execute(f.mpWeight.get(), f.mpSize.get(), f.mpApparentSize.get(), f.mpType.get(), f.mpSortPair.get(),
                run.sortType, static_cast<int32_t>(f.mNum), run.oneFewer);
}
