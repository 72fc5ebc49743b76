/*
 * Multiplies particles' size factor or alpha by factors looked up in a sampled colour curve.
 * RunWalk builds an executor from the entry's settings, and Execute checks the frame's arrays,
 * settles the channel and has PrepareTable fill the table and the data range. A Kernel holding
 * plain pointers is then run over index ranges by the particle workers, with one loop per kind of
 * source quantity. The workers share the table, which must not change while they run.
 */
#include "modifier/clsmodifyparticlesizeexe.h"

#include <algorithm>
#include <set>
#include <cmath>

#include <wx/log.h>
#include <wx/string.h>

#include "core/clsthreadinstance.h"
#include "modifier/clsmodifierbase.h"
#include "modifier/clsparticlerangeworker.h"
#include "param/clsattributesnapshot.h"
#include "param/clsparamgroup.h"
#include "simdata/clsobjectstatecopy.h"
#include "simdata/clsparticleforrender.h"
#include "simdata/clsparticlemodifierrun.h"

namespace {

// A channel outside the six choices reads as 0, told once per entry, value
// and frame.
int32_t CheckedChannel(long long channel, const wxString& entry, std::set<wxString>& told) {
    if (channel >= 0 && channel <= 5) return static_cast<int32_t>(channel);
    if (told.insert(wxString::Format("channel\n%s\n%lld", entry, channel)).second)
        wxLogMessage("%s: ChannelType=%lld is not one of 0 to 5; 0 (R) is used", entry, channel);
    return 0;
}

// Copied by value into each worker, but it owns nothing: the table belongs to the executor and the
// arrays to the frame, so both must outlive the workers.
struct Kernel {
    const float* table;
    float min, max;
    int32_t target;
    const uint8_t* type;
    const float* alpha;
    float* out; // size factor or alpha

    template <class Source> void Run(Source source, int32_t s, int32_t e) const {
        for (int32_t i = s; i < e; ++i) {
            if (target >= 0 && type[i] != target) continue;
            // When alpha is itself the output, this reads the same array that is written below,
            // which is fine because each index is tested before its own write.
            if (alpha[i] == 0.0f) continue;
            out[i] *= table[ModifyParticleSizeExe_cls::TableIndex(source(i), min, max)];
        }
    }
};

} // namespace

ModifyParticleSizeExe_cls::ModifyParticleSizeExe_cls(const AttributeSnapshot& entry) {
    mOn = IsEntryOn(entry);
    // The setting counts from 1 with 0 for all types, so 0 becomes -1 (no filter) and 1 becomes
    // type 0.
    mTarget = static_cast<int32_t>(SnapInt(entry, "TargetType=")) - 1;
    mTargetAttrib = static_cast<int32_t>(SnapInt(entry, "TargetAttrib="));
    mDepend = static_cast<int32_t>(SnapInt(entry, "DependType=", 3));
    const long long curve = SnapInt(entry, "ColorCurveIndex=");
    // An index below 0 or above 1048576 becomes -1 before the narrowing cast, and PrepareTable
    // then gives up on the entry.
    mCurveIndex = curve < 0 || curve > (1 << 20) ? -1 : static_cast<int32_t>(curve);
    mChannelSetting = SnapInt(entry, "ChannelType=", 3);
    // Brought into range silently here so that PrepareTable can index with it even if called
    // without Execute, which does the telling.
    mChannel = mChannelSetting >= 0 && mChannelSetting <= 5 ? static_cast<int32_t>(mChannelSetting) : 0;
    mEntryPath = entry.mSettings.GetListName();
}

int32_t ModifyParticleSizeExe_cls::TableIndex(float value, float min, float max) {
    // An empty range gets width 1 to avoid a division by 0. A reversed range works too: with min 1
    // and max 0, the value 0.25 gives -0.75 / -1 = 0.75 and entry 767.
    const float width = max == min ? 1.0f : max - min;
    float t = std::isnan(value) ? 0.0f : (value - min) / width;
    // A NaN from the range itself also lands on the first entry.
    if (!(t > 0.0f)) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    // Truncates, so 0.5 in the range 0 to 1 gives 511.5 and entry 511; the last entry, 1023, needs
    // t = 1.
    return static_cast<int32_t>(t * float(kTableSize - 1));
}

bool ModifyParticleSizeExe_cls::PrepareTable(const ObjectStateCopy_cls& state, double time) {
    if (!mOn || mCurveIndex < 0) return false;
    const AttributeSnapshot* curve = state.FindAttribute("ColorCurve_cls", mCurveIndex);
    if (!curve) return false;
    ParamGroup* colour = curve->FindParamGroup(curve->mName.GetValue());
    if (!colour) return false;
    // A curve without a "Range" group leaves the range at its initial 0 to 1.
    if (ParamGroup* range = curve->FindParamGroup("Range")) {
        std::vector<double> r = range->Evaluate(time, true);
        r.resize(2, 0.0);
        mRangeMin = static_cast<float>(r[0]);
        mRangeMax = static_cast<float>(r[1]);
    }
    mTable.assign(kTableSize, 0.0f);
    for (int i = 0; i < kTableSize; ++i) {
        // The step is 1/1024, so the samples lie at 0 to 0.9990234375. Missing components read as
        // 0, which makes the factor 0 for channels 3, 4 and 5 when the curve gives no fourth
        // value.
        std::vector<double> c = colour->Evaluate(i * 0.0009765625, false);
        c.resize(4, 0.0);
        const double r = c[0], g = c[1], b = c[2], a = c[3];
        double v;
        if (mChannel <= 3)
            v = c[size_t(mChannel)];
        else if (mChannel == 4)
            v = (0.298912 * r + 0.586611 * g + 0.114478 * b) * a;
        else
            v = std::max({r, g, b}) * a;
        mTable[size_t(i)] = static_cast<float>(v);
    }
    return true;
}

void ModifyParticleSizeExe_cls::Execute(const ObjectStateCopy_cls& state, ParticleForRender_cls& frame,
                                        double time, bool oneFewer) {
    if (!mOn || frame.mNum <= 0 || mDepend < 0 || mDepend > 8) return;
    // Any setting other than 1 selects the size factor.
    float* out = mTargetAttrib == 1 ? frame.mpWeight.get() : frame.mpApparentSize.get();
    if (!out || !frame.mpWeight || !frame.mpType) return;
    const float* value = nullptr;
    if (mDepend == 1) value = frame.mpSize.get();
    if (mDepend >= 3 && mDepend <= 5) value = frame.mpValue[mDepend - 3].get();
    // The source lambda for these choices reads the array without a test, so a missing column has
    // to end the call here.
    if ((mDepend == 1 || (mDepend >= 3 && mDepend <= 5)) && !value) return;
    // Must come before PrepareTable, which reads mChannel for every sample. The set of messages
    // already told belongs to the frame, so the constructor cannot do this.
    mChannel = CheckedChannel(mChannelSetting, mEntryPath, frame.mToldOnce);
    if (!PrepareTable(state, time)) return;
    const int32_t count = static_cast<int32_t>(frame.mNum);
    const Kernel k{mTable.data(),        mRangeMin, mRangeMax, mTarget, frame.mpType.get(),
                   frame.mpWeight.get(), out};
    const float* xyz = frame.mpXYZ.get();
    const int64_t* id64 = frame.mpIDLongLong.get();
    const int32_t* id32 = frame.mpID.get();
    const bool with32 = id32 && (frame.mHasIds || !id64);
    const int32_t depend = mDepend;
    // A generic lambda, so each source gets its own Kernel::Run and the choice is made once per
    // call instead of once per particle.
    auto run = [&](auto source) {
        RunParticleWorkers(
            count, oneFewer,
            [&](WorkerFlag* flag, int32_t s, int32_t e, int32_t) {
                return new ParticleRangeWorker_cls(
                    flag, s, e, [k, source](int32_t a, int32_t b) { k.Run(source, a, b); });
            },
            kParticlePlainPass);
    };
    switch (depend) {
    case 0:
        run([](int32_t i) { return static_cast<float>(i); });
        break;
    case 1:
    case 3:
    case 4:
    case 5:
        run([value](int32_t i) { return value[i]; });
        break;
    case 2:
        if (id64) run([id64](int32_t i) { return static_cast<float>(id64[i]); });
        if (with32) run([id32](int32_t i) { return static_cast<float>(id32[i]); });
        if (!id64 && !with32) run([](int32_t i) { return static_cast<float>(i); });
        break;
    default:
        if (xyz) {
            // Only 6, 7 and 8 get here, since Execute has rejected what lies outside 0 to 8; they
            // give the offsets 0, 1 and 2 for x, y and z.
            const int c = depend - 6;
            // The index is widened first because 3 x i leaves the 32-bit range once i exceeds
            // 715827882.
            run([xyz, c](int32_t i) { return xyz[3 * int64_t(i) + c]; });
        }
        break;
    }
}

void ModifyParticleSizeExe_cls::RunWalk(const AttributeSnapshot& entry, ParticleModifierRun& run) {
    if (run.walk != 1) return;
    ModifyParticleSizeExe_cls exe(entry);
    exe.Execute(run.state, run.frame, run.time, run.oneFewer);
}
