// Preparation of a particle frame: signature and rebuild decision, material
// tables, colour table, ID links, interpolation workers, data processors,
// modifier pass, sort keys and the draw order.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <set>
#include <vector>

#include <wx/log.h>

#include "core/clschoicevalues.h"
#include "core/clsconfitem.h"
#include "core/clsmatrix44d.h"
#include "core/clsparallelsort.h"
#include "core/clsrecordtext.h"
#include "core/clsthreadinstance.h"
#include "core/clsusermessage.h"
#include "param/clsattributesnapshot.h"
#include "param/clsmodifierfactory.h"
#include "param/clsparamgroup.h"
#include "script/clsluahost.h"
#include "simdata/clsdatasequence.h"
#include "simdata/clsobjectstatecopy.h"
#include "simdata/clsparticlearraypool.h"
#include "simdata/clsparticleforrender.h"
#include "simdata/clsparticlelinks.h"
#include "simdata/clsparticlemodifierrun.h"
#include "simdata/clsparticlesnap.h"
#include "simdata/clsthreadcurvedependonsort.h"
#include "simdata/clsthreadfillinitdataparticle.h"
#include "simdata/clsthreadinterpstep.h"
#include "simdata/clsthreadsetarrayz.h"

namespace {

// Up to and including this many particles the pairs are sorted by std::sort on the calling thread;
// one more and ParallelSort takes over.
constexpr int32_t kSerialSortMax = 640000;

// Pins the given records for the call; releases them when it ends.
class SnapPins {
public:
    // Null counts as success, so the optional neighbours of a frame can be passed without a check
    // by the caller. False means only that a record could not be pinned; those pinned before it
    // stay in mHeld and are released by the destructor.
    bool Add(ParticleSnap_cls* s) {
        if (!s) return true;
        // The same record can come in more than one role, for example as both now and next. It is
        // held once, so that each Pin is matched by exactly one Unpin.
        for (ParticleSnap_cls* held : mHeld)
            if (held == s) return true;
        if (!s->Pin()) return false;
        mHeld.push_back(s);
        return true;
    }
    ~SnapPins() {
        for (ParticleSnap_cls* s : mHeld)
            s->Unpin();
    }

private:
    std::vector<ParticleSnap_cls*> mHeld;
};

// Deletes the two state copies once each (they may be the same object).
struct StateOwner {
    ObjectStateCopy_cls* modifier;
    ObjectStateCopy_cls* material;
    // The pointers are compared before anything is deleted, and material goes first only when it
    // is an object of its own. Deleting a null modifier does nothing, so the early return for a
    // missing state is covered too.
    ~StateOwner() {
        if (material != modifier) delete material;
        delete modifier;
    }
};

// With w = 1 the translation of the matrix applies, as positions need; with w = 0 it drops out, as
// directions need. The input is copied to v first, so in and out may be the same array.
void TransformPoint(const Matrix44d_cls& m, const double* in, double* out, double w) {
    double v[4] = {in[0], in[1], in[2], w};
    m.TransformVector(v);
    out[0] = v[0];
    out[1] = v[1];
    out[2] = v[2];
}

// A missing group gives an empty vector instead of a failure. Callers resize the result to the
// length they index, and the fill value of that resize is then the default of the setting.
std::vector<double> GroupAt(const AttributeSnapshot& a, const char* name, double t) {
    ParamGroup* g = a.FindParamGroup(name);
    return g ? g->Evaluate(t, true) : std::vector<double>();
}

bool SameFloat3(const double* a, const double* b) {
    for (int c = 0; c < 3; ++c)
        if (std::abs(a[c] - b[c]) > 1e-6) return false;
    return true;
}

// An attribute without this entry counts as switched on, because the fallback is 1.
bool IsSnapOn(const AttributeSnapshot& a) {
    return SnapInt(a, "Validity=", 1) != 0;
}

// Counts the multiples of j in the half-open range from s to e as the difference of two rounded-up
// quotients. For s = 5, e = 10, j = 4 that is 13 / 4 - 8 / 4 = 3 - 2 = 1, the index 8. It needs s
// >= 0 and j >= 1.
int64_t MultiplesIn(int64_t s, int64_t e, int64_t j) {
    return (e + j - 1) / j - (s + j - 1) / j;
}

} // namespace

// Joins, in attribute order, the text that each class with a signature function gives for this
// time; classes without one add nothing. PrepareData puts the result into the frame signature, so
// a difference here leads to a rebuild, and so can a new order of the attributes.
wxString ParticleForRender_cls::MakeModifierSignature(const ObjectStateCopy_cls& modifierState,
                                                      double time) const {
    wxString s;
    for (const auto& a : modifierState.attributes) {
        if (auto sign = ModifierFlagsOf(a->mClassName.GetValue()).particleSignature) s << sign(*a, time);
    }
    return s;
}

// Runs at the end of Rebuild, when the arrays of this frame are interpolated but the draw order is
// not yet made. Each switched-on attribute with a target gets this frame and the frame of its
// target, in attribute order, so a later one works on what an earlier one left.
void ParticleForRender_cls::RunDataProcessors(const ObjectStateCopy_cls& modifierState) {
    const ParticleFrameTargets& targets = GetParticleFrameTargets();
    if (!targets.find) return;
    for (const auto& a : modifierState.attributes) {
        const ModifierFlags& flags = ModifierFlagsOf(a->mClassName.GetValue());
        if (!flags.particleWithTarget || !IsSnapOn(*a)) continue;
        const wxString name = SnapText(*a, "Target=");
        // An object never merges or excludes itself.
        if (name.empty() || name == mOwnerName) continue;
        ParticleFrameTargets::Target target;
        // A target that is unknown, has no frame or resolves to this very frame is passed over
        // silently; only a cycle is logged.
        if (!targets.find(name, target) || !target.frame || target.frame == this) continue;
        // A target that (through others) takes from this object would feed
        // this frame back into itself: the chain is cut here, once logged.
        std::set<wxString> seen{name};
        // Names still to be followed, used as a stack. If A takes from B, B from C and C from A,
        // then preparing A starts with C, which adds A; popping A matches the owner name and ends
        // the search.
        std::vector<wxString> open = target.mergeTargets;
        bool cycle = false;
        while (!open.empty() && !cycle) {
            const wxString n = open.back();
            open.pop_back();
            if (n == mOwnerName) {
                cycle = true;
                break;
            }
            // Each name is expanded once. Without this the search would not end when other objects
            // form a loop among themselves that does not contain this one.
            if (!seen.insert(n).second) continue;
            ParticleFrameTargets::Target further;
            if (targets.find(n, further))
                open.insert(open.end(), further.mergeTargets.begin(), further.mergeTargets.end());
        }
        if (cycle) {
            if (!mCycleLogged)
                wxLogMessage("Particle merge or exclude of \"%s\" with \"%s\" forms a cycle; it is skipped",
                             mOwnerName, name);
            mCycleLogged = true;
            continue;
        }
        // The processor may change the arrays, so the records of what they hold are dropped first.
        // Otherwise the next rebuild could take an altered array for one that already has the
        // right content and skip writing it.
        ForgetAllKnown();
        flags.particleWithTarget(*this, *target.frame);
    }
}

// Brings weights, apparent sizes and sort pairs up to date and runs the modifiers in two walks:
// walk 0 between the fill and the keys, walk 1 after the keys. The pairs are still unsorted on
// return; SortDrawOrder sorts them.
void ParticleForRender_cls::ProcIndexAndZ(double time, const ObjectStateCopy_cls& modifierState,
                                          const ViewFrame& localView, int32_t sortType, int32_t numMaterial,
                                          const int32_t* colorCurveType, const int32_t* colorCurveDepend,
                                          const double (*colorRange)[2], double fraction, bool isNext,
                                          bool keysDone) {
    (void)fraction;
    ParticleModifierRun run{*this, modifierState, time, 0, sortType, isNext};
    auto walk = [&](int32_t w) {
        run.walk = w;
        for (const auto& a : modifierState.attributes)
            if (auto step = ModifierFlagsOf(a->mClassName.GetValue()).particleWalk) {
                // A modifier may write any array.
                ForgetAllKnown();
                step(*a, run);
            }
    };
    const int32_t n = static_cast<int32_t>(mNum);
    float* weight = mpWeight.get();
    float* apparent = mpApparentSize.get();
    SortPair* pairs = mpSortPair.get();
    // keysDone is set when the interpolation workers of this same call wrote weights, apparent
    // sizes and pairs. Walk 0 is skipped with them, which loses nothing because ChooseOutput
    // refuses that shortcut when a modifier has to run before the keys.
    if (!keysDone) {
        ForgetKnown({Known_Weight, Known_ApparentSize, Known_SortPair});
        RunParticleWorkers(
            n, isNext,
            [&](WorkerFlag* f, int32_t s, int32_t e, int32_t) {
                return new ThreadFillInitDataParticle_cls(f, s, e, weight, apparent, pairs, 1);
            },
            kParticlePlainPass);
        // This walk has to lie between the two worker passes: the fill before it would overwrite
        // what modifiers put into the weights, and the key pass after it is handed those weights.
        walk(0);
        RunParticleWorkers(
            n, isNext,
            [&](WorkerFlag* f, int32_t s, int32_t e, int32_t) {
                auto* w = new ThreadSetArrayZ_cls(f, s, e);
                w->mXYZ = mpXYZ.get();
                w->mType = mpType.get();
                w->mWeight = weight;
                w->mSizeAlpha = mpSizeAlpha.get();
                w->mMatFlag = mpMatFlag.get();
                w->mPairs = pairs;
                w->mView = localView;
                w->mSortType = sortType;
                return w;
            },
            kParticlePlainPass);
    }
    walk(1);
    bool curveOnSort = false;
    // One material whose curve follows the sort key is enough to need the extra pass. The limit
    // keeps the index inside the per-material tables.
    for (int m = 0; m < std::min(numMaterial, kParticleMaterialMax); ++m)
        curveOnSort = curveOnSort || (colorCurveType[m] == 1 && colorCurveDepend[m] == 9);
    // This pass reads the pairs, so it comes after the keys and before SortDrawOrder rearranges
    // them. Without sorting there is no key to take a colour from. The curve coordinates are
    // forgotten because they no longer hold what the rebuild recorded.
    if (sortType != ParticleSort_None && curveOnSort) {
        ForgetKnown({Known_CurveU, Known_CurveV});
        RunParticleWorkers(
            n, isNext,
            [&](WorkerFlag* f, int32_t s, int32_t e, int32_t) {
                auto* w = new ThreadCurveDependOnSort_cls(f, s, e);
                w->mCurveU = mpCurveU.get();
                w->mCurveV = mpCurveV.get();
                w->mColorCurveType = colorCurveType;
                w->mColorCurveDepend = colorCurveDepend;
                w->mType = mpType.get();
                w->mPairs = pairs;
                w->mColorRange = colorRange;
                w->mNumMaterial = numMaterial;
                return w;
            },
            kParticlePlainPass);
    }
}

// One call of PrepareData: its inputs, the settings read from the states, the
// per-material tables the workers read and what the steps decide. Lives as
// long as the call.
struct ParticlePrepareCall {
    // The states and the input are referenced, not copied, so the object that owns them has to
    // outlive this one.
    ParticlePrepareCall(const ParticlePrepareInput& input, const ObjectStateCopy_cls& modifier,
                        const ObjectStateCopy_cls& material)
        : in(input), mod(modifier), mat(material) {}
    const ParticlePrepareInput& in;
    const ObjectStateCopy_cls& mod;
    const ObjectStateCopy_cls& mat;
    // Object settings.
    int32_t classifyType = 0;
    wxString classify;
    int32_t interpType = 1;
    int32_t vanishSizeType = 0;
    int32_t extrapolateType = 0;
    int32_t sortType = 0;
    float sortFrequency = 0.999f;
    float alphaCrit = 0.0f;
    // The view in object coordinates.
    ViewFrame local;
    ParticleMaterialTables tables;
    bool apparentSize = false;
    wxString signature;
    // Decided by a rebuild.
    bool keepValue[3] = {false, false, false};
    int64_t factor = 1; // downsizing factor
    int32_t downsizeType = 0;
    bool thinnedByIndexForLackOfIds = false;
    int64_t count = 0; // Now's particles taking part
    // Only ChooseOutput sets this, as part of a rebuild. When a call merely sorts again for a new
    // view it stays false, and ProcIndexAndZ then computes the keys itself.
    bool fusedKeys = false;
    bool byId = false;
    bool timelag = false;
    bool linksReady = false;
    bool nextLinksReady = false;
};

namespace {

ViewFrame LocalView(const ObjectStateCopy_cls& mod, const ViewFrame& view) {
    // Starts as a copy of the world view, so that a world matrix without an inverse leaves usable
    // values in place.
    ViewFrame local = view;
    Matrix44d_cls inverse;
    if (InvertMatrix(mod.worldMatrix, inverse)) {
        TransformPoint(inverse, view.eye, local.eye, 1.0);
        TransformPoint(inverse, view.direction, local.direction, 0.0);
        TransformPoint(inverse, view.up, local.up, 0.0);
        TransformPoint(inverse, view.right, local.right, 0.0);
    }
    return local;
}

void ReadObjectSettings(ParticlePrepareCall& c) {
    const ObjectStateCopy_cls& mod = c.mod;
    c.classifyType = static_cast<int32_t>(mod.GetInt("ClassifyType="));
    c.classify = mod.GetText("Classify=");
    c.interpType = static_cast<int32_t>(mod.GetInt("InterpType=", 1));
    c.vanishSizeType = static_cast<int32_t>(mod.GetInt("VanishSizeType="));
    c.extrapolateType = static_cast<int32_t>(mod.GetInt("ExtrapolateType="));
    c.sortType = static_cast<int32_t>(mod.GetInt("SortType="));
    c.sortFrequency = static_cast<float>(mod.GetDouble("SortFrequency=", 0.999));
    c.alphaCrit = static_cast<float>(mod.GetDouble("AlphaCrit="));
}

// Entry i of the per-material tables from material m; flags the material's
// colour curve as used and says whether anything of it depends on time.
void FillMaterialEntry(ParticlePrepareCall& c, int i, const AttributeSnapshot& m, int curveCount,
                       std::vector<char>& curveUsed, bool& timeFlag) {
    const ObjectStateCopy_cls& mod = c.mod;
    const double time = c.in.time;
    ParticleMaterialTables& tables = c.tables;
    long long curveIndex = SnapInt(m, "ColorCurveIndex=");
    // Without any curve the colour comes from the material alone.
    if (curveCount > 0) {
        // An index outside the list is moved to the nearest curve: with 3 curves, 7 becomes 2 and
        // -1 becomes 0. The clamped value is also the one marked as used, so the signature follows
        // the curve that is really drawn with.
        curveIndex = std::max(0LL, std::min<long long>(curveIndex, curveCount - 1));
        curveUsed[size_t(curveIndex)] = 1;
    }
    // Forced to 0 without curves, because the curve entry of the table is filled only further down
    // when there are some. A type of 1 left in the material would otherwise point the workers at
    // an entry that was not set.
    tables.colorCurveType[i] = curveCount > 0 ? static_cast<int32_t>(SnapInt(m, "ColorCurveType=")) : 0;
    tables.colorCurveDepend[i] = static_cast<int32_t>(SnapInt(m, "ColorCurveDepend=", 3));
    tables.matFlag[i] = ParticleMaterialFlag(m);
    tables.sizeType[i] = static_cast<int32_t>(SnapInt(m, "SizeType="));
    tables.alphaType[i] = static_cast<int32_t>(SnapInt(m, "AlphaType="));
    if (curveCount > 0) {
        tables.curve[i] = ParticleCurveGroup(mod, curveIndex);
        const AttributeSnapshot* curve = mod.FindAttribute("ColorCurve_cls", static_cast<int>(curveIndex));
        ParamGroup* range = curve ? curve->FindParamGroup("Range") : nullptr;
        // Without a curve or without a range group the range is 0 to 1. The resize after it
        // guarantees that two values can be read; a group with a single value gets 0 as its upper
        // end.
        std::vector<double> r = range ? range->Evaluate(time, true) : std::vector<double>{0.0, 1.0};
        r.resize(2, 0.0);
        tables.colorRange[i][0] = r[0];
        tables.colorRange[i][1] = r[1];
        if (range && range->IsTimeDependent()) timeFlag = true;
    }
    std::vector<double> e = GroupAt(m, "Emission", time);
    e.resize(3, 0.0);
    for (int k = 0; k < 3; ++k)
        tables.emission[i][k] = static_cast<float>(e[size_t(k)]);
    // Missing values become 1, so a material without this group leaves alpha unscaled, while
    // missing emission above becomes 0.
    std::vector<double> am = GroupAt(m, "Alpha Modifier", time);
    am.resize(2, 1.0);
    tables.alphaBase[i] = static_cast<float>(am[0]);
    tables.alphaMax[i] = static_cast<float>(am[1]);
    tables.dependScript[i] = SnapText(m, "CustomDependScript=");
    std::vector<double> sf = GroupAt(m, "SizeFactor", time);
    sf.resize(2, 1.0);
    // Base type 0 scales the first factor by the point size factor of the material state; types 1
    // and 2 take the second factor as it is. With a point size factor of 2 and factors 1.5 and 0.1
    // the results are 3.0 and 0.1. Other types keep the table's initial value.
    const long long baseType = SnapInt(m, "BaseType=");
    if (baseType == 0)
        tables.sizeFactor[i] = static_cast<float>(c.mat.GetDouble("PointSizeFactor=", 1.0) * sf[0]);
    else if (baseType == 1 || baseType == 2)
        tables.sizeFactor[i] = static_cast<float>(sf[1]);
    // Looks at every group of the material, also those not evaluated above, so a time-dependent
    // group is enough to bring the time into the signature.
    for (const auto& g : m.mGroups)
        if (g->IsTimeDependent()) timeFlag = true;
}

// The edit counts of the used colour curves' own and "Range" groups.
void AppendUsedCurves(ParticlePrepareCall& c, const std::vector<char>& curveUsed) {
    for (int j = 0; j < static_cast<int>(curveUsed.size()); ++j) {
        // Edits to a curve that neither a material nor a modifier uses do not change the signature
        // and so cause no rebuild.
        if (!curveUsed[size_t(j)]) continue;
        const AttributeSnapshot* curve = c.mod.FindAttribute("ColorCurve_cls", j);
        if (!curve) continue;
        if (ParamGroup* own = curve->FindParamGroup(curve->mName.GetValue()))
            for (const Param& d : own->mDims)
                c.signature << d.EditCount();
        c.signature << "::";
        if (ParamGroup* range = curve->FindParamGroup("Range"))
            for (const Param& d : range->mDims)
                c.signature << d.EditCount();
        c.signature << "::";
    }
}

// The per-material tables and the rest of the signature (after its start):
// the apparent-size flag, the materials, the used curves and, when anything
// depends on it, the time.
void CollectMaterials(ParticlePrepareCall& c, int curveCount, int materialCount) {
    const ObjectStateCopy_cls& mod = c.mod;
    // A classifying script may give other classes at another time, so with one the time counts
    // from the start, whatever the materials contain.
    bool timeFlag = c.classifyType == 1;
    std::vector<char> curveUsed(static_cast<size_t>(std::max(curveCount, 0)), 0);
    for (const auto& a : mod.attributes) {
        const ModifierFlags& flags = ModifierFlagsOf(a->mClassName.GetValue());
        if (flags.particleSizeFactor) c.apparentSize = true;
        if (flags.particleCurve) {
            // Modifiers can use a curve as well. Here an index out of range is ignored, not
            // clamped as it is for materials, and the fallback of -1 stands for no curve.
            const long long k = SnapInt(*a, "ColorCurveIndex=", -1);
            if (k >= 0 && k < curveCount) curveUsed[size_t(k)] = 1;
        }
    }
    // numMaterial is at least 1 even when the state has no material. The second bound stops the
    // loop before it would dereference a material that does not exist; entry 0 then keeps its
    // initial values.
    for (int i = 0; i < c.tables.numMaterial && i < materialCount; ++i) {
        const AttributeSnapshot& m = *c.mat.FindAttribute("MaterialParticle_cls", i);
        FillMaterialEntry(c, i, m, curveCount, curveUsed, timeFlag);
        c.signature << m.GetSignature();
    }
    // Has to follow the loop over the materials, because FillMaterialEntry marks the curves they
    // use.
    AppendUsedCurves(c, curveUsed);
    // With the time in the text, each new time gives a new signature and thus a rebuild. Left out,
    // a mere change of time lets the existing arrays be used again.
    if (timeFlag) c.signature << "::" << wxString::FromCDouble(c.in.time);
}

// Value flags, downsizing and the particles of Now taking part.
void ChooseOutput(ParticlePrepareCall& c) {
    const ParticleSnap_cls& now = *c.in.now;
    // A value array is kept only if the caller asks for it, the record announces it and its data
    // is present.
    for (int k = 0; k < 3; ++k)
        c.keepValue[k] = c.in.keepValues && now.hasValue[k] && now.value[k];
    for (const auto& a : c.mod.attributes) {
        if (ModifierFlagsOf(a->mClassName.GetValue()).particleRole != ParticleFrameRole::Thin ||
            !IsSnapOn(*a))
            continue;
        // Several thinning attributes multiply: 2 and then 5 keep one particle in 10. A step below
        // 1 counts as 1. The kind of thinning is taken from the last one that is switched on.
        c.factor *= std::max<long long>(1, SnapInt(*a, "Downsize=", 1));
        c.factor = std::min<int64_t>(c.factor, int64_t(1) << 31);
        c.downsizeType = SnapInt(*a, "DownsizeType=") == 1 ? 1 : 0;
    }
    c.count = now.xyz ? std::max<int32_t>(0, now.count) : 0;
    // Data without IDs is thinned by index: the frame then holds only the
    // kept particles instead of room for all of them.
    if (c.downsizeType == 1 && c.factor > 1 && !now.id && !now.id64) {
        c.downsizeType = 0;
        c.thinnedByIndexForLackOfIds = true;
    }
    // Nothing between the interpolation and the sort keys (no thinning by
    // ID, whose hidden slots no worker writes; no data processor or modifier
    // of the first pass; a sort type with keys): the workers then write the
    // weights and pairs themselves, which saves the fill, reset and key
    // passes over the frame.
    c.fusedKeys = (c.factor == 1 || c.downsizeType == 0) && c.sortType >= 0 && c.sortType <= 7;
    for (const auto& a : c.mod.attributes) {
        const ModifierFlags& flags = ModifierFlagsOf(a->mClassName.GetValue());
        // A data processor matters only while it is switched on, but a class flagged to run before
        // the keys prevents the shortcut even when it is off.
        if ((flags.particleWithTarget && IsSnapOn(*a)) || flags.particleBeforeKeys) c.fusedKeys = false;
    }
}

} // namespace

void ParticleForRender_cls::PrepareData(const ParticlePrepareInput& in) {
    // Takes over both states from the caller. As the first local it frees them on every return
    // below, and being destroyed last it also outlives the call object that refers to them.
    // Without a material state the modifier state serves as both.
    StateOwner owner{in.modifierState, in.materialState ? in.materialState : in.modifierState};
    if (!in.now || !in.modifierState) return;
    // Records in use may not be released or re-read under the workers.
    SnapPins pins;
    if (!pins.Add(in.now) || !pins.Add(in.next) || !pins.Add(in.prev) || !pins.Add(in.next2)) return;
    ParticlePrepareCall call(in, *owner.modifier, *owner.material);

    const int curveCount = call.mod.CountAttributes("ColorCurve_cls");
    const int materialCount = call.mat.CountAttributes("MaterialParticle_cls");
    // At least one entry exists even without materials, so every particle can fall back to
    // material 0. Materials beyond the maximum are ignored.
    call.tables.numMaterial = std::max(1, std::min(materialCount, kParticleMaterialMax));
    call.local = LocalView(call.mod, in.view);
    LoadTextureSettings(call.mat);
    // Must precede CollectMaterials, which reads the classify type from the call.
    ReadObjectSettings(call);
    // The signature is put together here and in CollectMaterials and has to be complete before
    // NeedsRebuild compares and stores it. A setting that is to trigger a rebuild by changing must
    // leave a trace in this text.
    call.signature = in.now->preparedPath;
    call.signature << "::" << call.mod.GetChangeCounter("Classify=")
                   << call.mod.GetChangeCounter("ClassifyType=") << call.mat.GetText("PointSizeFactor=")
                   << call.mat.GetText("AlphaCrit=") << MakeModifierSignature(call.mod, in.time);
    CollectMaterials(call, curveCount, materialCount);

    const bool rebuilt = NeedsRebuild(call);
    // A frame that did not fit was left empty.
    if (rebuilt && !Rebuild(call)) return;
    // Reached with an empty frame when nothing changed since a call that left it empty.
    if (mNum == 0) return;
    if (!SortKeysNeeded(call, rebuilt)) return;
    SortDrawOrder(call);
}

// Compares the request with the last one and then stores it, so an identical call right after
// gives false. The values are stored before the rebuild runs; if that ends with an empty frame, it
// is not tried again until one of them differs.
bool ParticleForRender_cls::NeedsRebuild(const ParticlePrepareCall& c) {
    const ParticlePrepareInput& in = c.in;
    // The fraction is narrowed to float on both sides. Compared as a double, a value such as 0.1
    // would differ from its stored float and force a rebuild on each call. Time alone counts only
    // when the force flag is set or when the signature contains it.
    const bool rebuild = in.step != mFrame || static_cast<float>(in.fraction) != mFraction ||
                         (in.time != mTime && mbForceOnTimeChange) || c.signature != mSignature;
    mFrame = in.step;
    mFraction = static_cast<float>(in.fraction);
    mSignature = c.signature;
    mTime = in.time;
    return rebuild;
}

// False when the frame ended up empty (the rest of the call is skipped).
bool ParticleForRender_cls::Rebuild(ParticlePrepareCall& c) {
    // The steps build on each other: ChooseOutput settles the thinning that SizeArrays needs for
    // the array length, and LinkSnapshots sets the flags that Interpolate hands to its workers.
    BuildMaterialColorTable(c.mat, c.in.time);
    ChooseOutput(c);
    if (c.thinnedByIndexForLackOfIds && mToldOnce.insert("downsize by ID without IDs").second)
        wxLogMessage("Downsizing of \"%s\" is by ID, but its data has no IDs: the particles whose index is a "
                     "multiple of %lld are kept instead",
                     mOwnerName, static_cast<long long>(c.factor));
    SizeArrays(c);
    if (mNum == 0) {
        // The version advances for an empty result too, since the earlier content of the frame is
        // gone.
        ++mDataVersion;
        return false;
    }
    mHasIds = c.in.now->id || c.in.now->id64;
    LinkSnapshots(c);
    Interpolate(c);
    ParticleSnap_cls* now = c.in.now;
    // fetch_add returns the old value, so adding 1 gives the stamp the clock now shows. A record
    // used later from the same owner gets a larger stamp.
    if (now->owner) now->useStamp = now->owner->useClock.fetch_add(1) + 1;
    ++mDataVersion;
    ++mSortVersion;
    RunDataProcessors(c.mod);
    return true;
}

void ParticleForRender_cls::SizeArrays(ParticlePrepareCall& c) {
    // Thinning by ID reserves a slot for every particle, because each worker packs the ones it
    // keeps at the start of its own share. Otherwise the length is the count divided by the
    // factor, rounded up: 10 particles thinned by 4 need 3 slots, for the indices 0, 4 and 8.
    const int64_t outCount = c.downsizeType == 1 ? c.count : (c.count + c.factor - 1) / c.factor;
    const bool withId64 = c.in.keepId64 && c.in.now->id64;
    // Filling can be left out only because the workers then write weights and pairs themselves and
    // no slot stays hidden.
    if (c.fusedKeys)
        AllocFrameArraysUnfilled(outCount, c.apparentSize, withId64, c.keepValue);
    else
        AllocFrameArrays(outCount, c.apparentSize, withId64, c.keepValue);
}

// Links by ID, built once per pair (and again when its IDs change) by
// whichever preparation claims it.
void ParticleForRender_cls::LinkSnapshots(ParticlePrepareCall& c) {
    const ParticlePrepareInput& in = c.in;
    ParticleSnap_cls* now = in.now;
    c.byId = c.mod.GetInt("InterpolateBy=") == 1 && c.interpType != 0 && (now->id || now->id64);
    c.timelag = c.mod.GetInt("UseTimelagInterp=") != 0;
    // Both ready flags remain false here, and the workers are told so.
    if (!c.byId || !in.next) return;
    for (ParticleSnap_cls* s : {now, in.next, in.prev, in.next2})
        if (s) s->SetLinkArrays(true);
    // The previous record is linked only for the settings that look back: extrapolation type 1 or
    // an interpolation type from 3 up. The record after next is likewise linked only from type 3
    // up.
    if (in.prev && in.prev != now && (c.extrapolateType == 1 || c.interpType >= 3))
        EnsureParticleLinks(*in.prev, *now, in.isNext);
    c.linksReady = EnsureParticleLinks(*now, *in.next, in.isNext);
    if (in.next2 && in.next2 != in.next && c.interpType >= 3)
        c.nextLinksReady = EnsureParticleLinks(*in.next, *in.next2, false);
    if (!c.linksReady) wxLogMessage("%s", RecordText::Path(now->contentTag));
}

// What the arrays hold after the interpolation workers of this rebuild
// (empty where they write per particle), and which of them already do.
struct ParticleForRender_cls::KnownOutputs {
    KnownContent after[Known_Count];
    bool skip[Known_Count] = {};
};

namespace {
template <class T> uint64_t BitsOf(T v) {
    static_assert(sizeof(T) <= sizeof(uint64_t), "a value of one entry");
    // Starting from zero makes the bytes that a shorter type does not cover equal, so two entries
    // of the same type match exactly when their bits do. That makes 0.0f and -0.0f different
    // contents.
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof(T));
    return bits;
}
} // namespace

ParticleForRender_cls::KnownOutputs ParticleForRender_cls::PlanKnownOutputs(const ParticlePrepareCall& c,
                                                                            bool packed) const {
    KnownOutputs k;
    // Thinning by ID leaves the slots after each share's kept particles as
    // they were: nothing holds one value throughout.
    if (packed) return k;
    const ParticleSnap_cls* now = c.in.now;
    auto entry = [&](KnownArray which, const void* array, const void* source, uint64_t value) {
        // An array that was not allocated has no entry. For the others the expected content
        // consists of address, length, source and value; the array is skipped only if the record
        // of the last write equals it, so for example a newly allocated array is written again.
        if (!array) return;
        k.after[which] = KnownContent{array, mNum, source, value};
        k.skip[which] = mKnown[which] == k.after[which];
    };
    // The workers give the IDs of Now, or the indices without IDs, in
    // order when nothing is thinned out.
    if (c.factor == 1) {
        const void* source = (now->id || now->id64) ? now : nullptr;
        // The revision is part of the entry so that changed IDs inside the same record are
        // noticed.
        const uint64_t revision = source ? now->IdRevision() : 0;
        entry(Known_ID, mpID.get(), source, revision);
        entry(Known_IDLongLong, mpIDLongLong.get(), source, revision);
    }
    // Every particle takes material 0 when no script classifies and there
    // is one material or no type in the data; what depends on the material
    // alone is then one value, worked out as the workers do.
    const int numMaterial = std::max(1, std::min(c.tables.numMaterial, kParticleMaterialMax));
    if (c.classifyType == 1 || (numMaterial > 1 && now->type)) return k;
    const ParticleMaterialTables& t = c.tables;
    entry(Known_Type, mpType.get(), nullptr, BitsOf(uint8_t(0)));
    entry(Known_CurveV, mpCurveV.get(), nullptr, BitsOf(0.5f / static_cast<float>(numMaterial) * 0.25f));
    entry(Known_MatFlag, mpMatFlag.get(), nullptr, BitsOf(t.matFlag[0]));
    // With curve type 1 the coordinate differs between particles, so no single value can be
    // recorded.
    if (t.colorCurveType[0] != 1) entry(Known_CurveU, mpCurveU.get(), nullptr, BitsOf(0.0f));
    // With alpha type 1 the alpha differs per particle and the weight with it, so nothing below
    // would be one value.
    if (t.alphaType[0] == 1) return k;
    entry(Known_SizeAlpha, mpSizeAlpha.get(), nullptr, BitsOf(1.0f));
    // Without the shortcut, weights, apparent sizes and pairs are filled later by ProcIndexAndZ
    // and are not described here.
    if (!c.fusedKeys) return k;
    float w = 1.0f;
    if (mpSizeAlpha) w *= 1.0f;
    // A material with bit 8 set gives weight 0, others weight 1: a flag of 9 contains the bit, a
    // flag of 7 does not.
    if (t.matFlag[0] & 8) w *= 0.0f;
    entry(Known_Weight, mpWeight.get(), nullptr, BitsOf(w));
    entry(Known_ApparentSize, mpApparentSize.get(), nullptr, BitsOf(1.0f));
    // Without sorting the pairs stay in the order of the particles.
    if (c.sortType == ParticleSort_None) entry(Known_SortPair, mpSortPair.get(), nullptr, BitsOf(0.0f));
    return k;
}

void ParticleForRender_cls::Interpolate(ParticlePrepareCall& c) {
    const ParticlePrepareInput& in = c.in;
    const ParticleSnap_cls* now = in.now;
    // The key ends as 0 for thinning by index, 1 for the 32-bit IDs and 2 for the 64-bit ones. The
    // latter are used only when the record has no 32-bit IDs.
    int32_t thinKey = c.downsizeType;
    if (!now->id && !now->id64) thinKey = 0;
    if (thinKey == 1 && !now->id && now->id64) thinKey = 2;
    const int32_t n = static_cast<int32_t>(c.count);
    const bool packed = c.downsizeType == 1 && c.factor > 1;
    // The slots from start to end belong to one worker. It reports through keptEnd where its kept
    // particles stop; the value begins at start, so an unchanged one means that nothing was kept.
    struct Share {
        int32_t start, end;
        int64_t keptEnd;
    };
    std::deque<Share> shares; // stable addresses for the workers
    KnownOutputs known = PlanKnownOutputs(c, packed);
    // Each per-particle script run in this pass draws on one budget.
    int scripts = c.classifyType == 1 ? 1 : 0;
    // Counts the materials whose curve coordinate comes from a script. With a classify script and
    // one such material, 1000 particles ask for a budget of 2000 runs.
    for (int m = 0; m < std::min(c.tables.numMaterial, kParticleMaterialMax); ++m)
        if (c.tables.colorCurveType[m] == 1 && c.tables.colorCurveDepend[m] == 10) ++scripts;
    ParticleScriptPass scriptPass(ScriptPassBudget(int64_t(n) * scripts));
    RunParticleWorkers(n, in.isNext, [&](WorkerFlag* f, int32_t s, int32_t e, int32_t j) {
        auto* w = new ThreadInterpStep_cls(f, s, e);
        if (packed) {
            shares.push_back({s, e, s});
            w->mPackedShare = true;
            w->mpKeptEnd = &shares.back().keptEnd;
        }
        w->mpNow = now;
        w->mpNext = in.next;
        w->mpPrev = in.prev;
        w->mpNextNext = in.next2;
        // The first slot the worker writes. Thinned by index it is the number of particles kept
        // before its range: for a start of 5 and a factor of 4 these are the indices 0 and 4, so
        // it writes from slot 2 on and shares do not overlap.
        w->mOutOffset = c.downsizeType == 1 ? s : MultiplesIn(0, s, c.factor);
        w->mThinStep = static_cast<int32_t>(c.factor);
        w->mThinKey = thinKey;
        w->mNormTime = in.time;
        w->mFrame = in.step;
        w->mSubFrame = in.subStep;
        w->mSeq = in.globalFrame;
        w->mFraction = in.fraction;
        w->mbByID = c.byId;
        w->mbTimelag = c.timelag;
        w->mbLinksReady = c.linksReady;
        w->mbNextLinksReady = c.nextLinksReady;
        w->mInterpType = c.interpType;
        w->mVanishSizeType = c.vanishSizeType;
        w->mExtrapolateType = c.extrapolateType;
        w->mClassifyType = c.classifyType;
        w->mClassifyScript = c.classify;
        w->mAlphaCrit = c.alphaCrit;
        w->mpTables = &c.tables;
        w->mpClassifyHost = mScriptHost[std::min(j, kParticleWorkerSlots - 1)].get();
        w->mpScriptPass = &scriptPass;
        // An array that already holds what this rebuild would write is
        // not handed to the workers.
        auto unlessKnown = [&](auto* array, KnownArray k) { return known.skip[k] ? nullptr : array; };
        w->mpXYZ = mpXYZ.get();
        w->mpType = unlessKnown(mpType.get(), Known_Type);
        w->mpSize = mpSize.get();
        w->mpWeight = mpWeight.get();
        w->mpSizeAlpha = unlessKnown(mpSizeAlpha.get(), Known_SizeAlpha);
        // The pointer above is null both when there is no such array and when its content is
        // already right. This flag lets the worker tell the two apart.
        w->mbSizeAlphaArray = mpSizeAlpha != nullptr;
        w->mpCurveU = unlessKnown(mpCurveU.get(), Known_CurveU);
        w->mpCurveV = unlessKnown(mpCurveV.get(), Known_CurveV);
        w->mpMatFlag = unlessKnown(mpMatFlag.get(), Known_MatFlag);
        w->mpID = unlessKnown(mpID.get(), Known_ID);
        w->mpIDLongLong = unlessKnown(mpIDLongLong.get(), Known_IDLongLong);
        for (int k = 0; k < 3; ++k)
            w->mpValue[k] = mpValue[k].get();
        // Replaces the weight pointer set above, since with the shortcut the weights too may
        // already hold the right value.
        if (c.fusedKeys) {
            w->mbKeys = true;
            w->mpKeyPairs = unlessKnown(mpSortPair.get(), Known_SortPair);
            w->mpWeight = unlessKnown(mpWeight.get(), Known_Weight);
            w->mpApparentSize = unlessKnown(mpApparentSize.get(), Known_ApparentSize);
            w->mKeySortType = c.sortType;
            for (int k = 0; k < 3; ++k) {
                w->mKeyEye[k] = static_cast<float>(c.local.eye[k]);
                w->mKeyDir[k] = static_cast<float>(c.local.direction[k]);
            }
        }
        return w;
    });
    // Recorded only after the workers are through. Arrays written per particle get an empty entry,
    // which makes the next rebuild write them again.
    for (int k = 0; k < Known_Count; ++k)
        mKnown[k] = known.after[k];
    if (scriptPass.Spent()) ReportStoppedScript(scriptPass.stoppedScript, scriptPass.stopMessage);
    for (int slot = 0; slot < ParticleScriptPass::kScriptSlots; ++slot)
        if (scriptPass.Failed(slot))
            ReportFailedScript(ParticleScriptPass::ScriptName(slot), scriptPass.failError[slot]);
    // A chunk that kept nothing repeats the last ID kept before it (the
    // smallest ID when none was), so the IDs stay ascending throughout.
    if (!packed) return;
    // The last kept ID is carried from one share to the next, which works only in slot order.
    std::sort(shares.begin(), shares.end(), [](const Share& a, const Share& b) { return a.start < b.start; });
    int32_t last32 = std::numeric_limits<int32_t>::min();
    int64_t last64 = std::numeric_limits<int64_t>::min();
    for (const Share& share : shares) {
        // A share with kept particles only supplies the ID to carry on. If the share of slots 0 to
        // 99 kept 30 and the share of 100 to 199 kept none, slots 100 to 199 all get the ID in
        // slot 29.
        if (share.keptEnd > share.start) {
            if (mpID) last32 = mpID[share.keptEnd - 1];
            if (mpIDLongLong) last64 = mpIDLongLong[share.keptEnd - 1];
            continue;
        }
        if (mpID) std::fill(mpID.get() + share.start, mpID.get() + share.end, last32);
        if (mpIDLongLong) std::fill(mpIDLongLong.get() + share.start, mpIDLongLong.get() + share.end, last64);
    }
}

void ParticleForRender_cls::ReportStoppedScript(const wxString& script, const wxString& message) {
    // Once for each text of the script: the next frames stop the same way.
    const wxString key = "script\n" + script + "\n" + message;
    // insert reports whether the key is new. The prefix keeps stopped scripts apart from failed
    // ones, which share this set with the downsizing message.
    if (!mToldOnce.insert(key).second) return;
    const bool classify = script == "Classify";
    const wxString text =
        wxString::Format("The %s script of \"%s\" was stopped; the particles it had not reached keep %s: %s",
                         script, mOwnerName, classify ? "class 0" : "the colour value 0", message);
    wxLogError("%s", text);
    UserMessage::Tell(UserMessage::Kind::Error, "Script stopped", text);
}

void ParticleForRender_cls::ReportFailedScript(const wxString& script, const wxString& message) {
    // Once for each script and message: the next frames fail the same way.
    if (!mToldOnce.insert("error\n" + script + "\n" + message).second) return;
    // A failure goes to the log only, while a stopped script is also shown to the user.
    wxLogError("The %s script of \"%s\" failed; the particles it failed on keep %s: %s", script, mOwnerName,
               script == "Classify" ? "class 0" : "the colour value 0", message);
}

bool ParticleForRender_cls::SortKeysNeeded(const ParticlePrepareCall& c, bool rebuilt) const {
    const int32_t sortType = c.sortType;
    // New data or another sort type needs new keys whatever the view does. Sort types not named
    // below depend on nothing else here and keep their order until then.
    bool redo = rebuilt || sortType != mSortType;
    if (!redo && sortType == ParticleSort_ViewZ) {
        const double* a = c.local.direction;
        const double* b = mSortView.direction;
        const float dot = static_cast<float>(a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
        // For directions of unit length the dot product is the cosine of the turn, so the default
        // of 0.999 tolerates about 2.5 degrees. A setting of exactly 1 sorts on each call, even
        // with a still view.
        redo = dot < c.sortFrequency || c.sortFrequency == 1.0f;
    }
    if (!redo && (sortType == ParticleSort_Distance || sortType == ParticleSort_DistanceInverse ||
                  sortType == ParticleSort_Object || sortType == ParticleSort_DistanceSkipSort))
        redo = !SameFloat3(c.local.eye, mSortView.eye);
    return redo;
}

void ParticleForRender_cls::SortDrawOrder(const ParticlePrepareCall& c) {
    // Stored only when the order is really made again, so small movements add up against the view
    // of the last sort instead of being lost from call to call.
    mSortView = c.local;
    mSortType = c.sortType;
    const ParticleMaterialTables& t = c.tables;
    ProcIndexAndZ(c.in.time, c.mod, c.local, c.sortType, t.numMaterial, t.colorCurveType, t.colorCurveDepend,
                  t.colorRange, c.in.fraction, c.in.isNext, c.fusedKeys);
    // The type that skips the sort still gets its keys, but its pairs stay in the order they were
    // written.
    if (c.sortType != ParticleSort_None && c.sortType != ParticleSort_DistanceSkipSort) {
        // Sorting moves the pairs, so a recorded content for them no longer holds.
        ForgetKnown({Known_SortPair});
        // Smallest key first; particles with equal keys may end up in any order among themselves.
        if (mNum <= kSerialSortMax)
            std::sort(mpSortPair.get(), mpSortPair.get() + mNum,
                      [](const SortPair& a, const SortPair& b) { return a.key < b.key; });
        else
            ParallelSort(mpSortPair.get(), static_cast<int32_t>(mNum));
    }
    // Advances without a sort as well, because the modifier walks may have changed arrays. After a
    // rebuild this is the second step, following the one in Rebuild.
    ++mSortVersion;
}
