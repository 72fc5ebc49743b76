/*
 * Stores trimming ranges and thinning values and evaluates them on request at a given time. Both
 * the entry and its page copy read the groups through ValuesAt, which guarantees the length they
 * index. The page copy turns the values into text, and ApplyPanelValues parses the ranges back and
 * writes them into the groups at the current time. The axis order of kRanges ties all of these
 * loops together.
 */
#include "modifier/clstrimming.h"

#include <vector>

#include "core/clsrequire.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"

namespace {

// These are the lookup keys of the groups as well as their names, and the index is the axis, so
// the panel's range arrays must keep the same order.
const char* const kRanges[3] = {"X Min/Max", "Y Min/Max", "Z Min/Max"};

std::vector<double> ValuesAt(Trimming_cls& entry, const char* group, double t, size_t n) {
    ParamGroup* g = entry.FindParamGroup(group);
    std::vector<double> v = g ? g->Evaluate(t, true) : std::vector<double>();
    // A missing group or short result is filled with zeros, so callers may read v[0] and v[1]
    // directly.
    v.resize(n, 0.0);
    return v;
}

wxString PairText(const std::vector<double>& v) {
    return wxString::Format("%f %f", v[0], v[1]);
}

} // namespace

ModifierFlags Trimming_cls::Flags() {
    // The volume role is set up first and the streamline role added to it, so a single entry
    // serves both kinds of object.
    ModifierFlags f = VolumeRoleFlags(VolumeRole::Trim);
    f.streamlineRole = StreamlineRole::Trim;
    return f;
}

Trimming_cls::Trimming_cls(const wxString& name, const wxString& objectName)
    : ModifierBase_cls("Trimming_cls", name) {
    AddItem(&mGlobal, "Global=", "0", "");
    AddItem(&mSmooth, "Smooth=", "0", "");
    AddItem(&mTrimType, "TrimType=", "0", "");
    AddItem(&mSmoothWidth, "SmoothWidth=", "0.1", "");
    AddItem(&mThinningFactor, "ThinningFactor=", "0", "");
    SetPropPath(name, objectName);
    for (const char* range : kRanges)
        AddParamGroup(CreateParamGroup(range, "Min", "Max"), 0.0, 1.0, 0.0);
    // W and F start at the same values as the SmoothWidth and ThinningFactor items. GetThinningAt
    // reads this group, not those items.
    AddParamGroup(CreateParamGroup("Thinning", "W", "F"), 0.1, 0.0, 0.0);
}

Trimming_cls::~Trimming_cls() = default;

void Trimming_cls::GetRange(double min[3], double max[3]) {
    GetRangeAt(REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false), min, max);
}

void Trimming_cls::GetRangeAt(double t, double min[3], double max[3]) {
    // The caller has to preset both arrays, since an entry that is off writes nothing into them.
    if (!IsEnabled()) return;
    for (int a = 0; a < 3; ++a) {
        const std::vector<double> v = ValuesAt(*this, kRanges[a], t, 2);
        // The pair is passed on as entered, neither clamped to 0 to 1 nor put in order.
        min[a] = v[0];
        max[a] = v[1];
    }
}

void Trimming_cls::GetThinningAt(double t, float& width, float& factor) {
    if (!IsEnabled()) return;
    const std::vector<double> v = ValuesAt(*this, "Thinning", t, 2);
    // Smooth affects the width alone; the factor is delivered in either case.
    width = mSmooth.GetInt() != 0 ? static_cast<float>(v[0]) : 0.0f;
    factor = static_cast<float>(v[1]);
}

void Trimming_cls::ApplyPanelValues(TrimmingPanel_cls& panel, SceneObj_cls& object) {
    const ModifierUndoStep step("ApplyModifierPanel");
    ApplyChangesFrom(panel);
    const ConfItem* ranges[3] = {&panel.mXRange, &panel.mYRange, &panel.mZRange};
    for (int a = 0; a < 3; ++a) {
        std::vector<float> v = ranges[a]->GetFloatVector();
        v.resize(2, 0.0f);
        SetValuesFromObjectPanel(kRanges[a], v, object);
    }
    // The values go in the order in which the group was created, W before F.
    SetValuesFromObjectPanel("Thinning",
                             {static_cast<float>(panel.mSmoothWidth.GetDouble()),
                              static_cast<float>(panel.mThinningFactor.GetDouble())},
                             object);
}

TrimmingPanel_cls::TrimmingPanel_cls(Trimming_cls& entry) : ModifierBase_cls(entry), mEntry(entry) {
    AddItem(&mGlobal, "Global=", "0", "");
    AddItem(&mSmooth, "Smooth=", "0", "");
    AddItem(&mTrimType, "TrimType=", "0", "");
    AddItem(&mSmoothWidth, "SmoothWidth=", "0.1", "");
    AddItem(&mThinningFactor, "ThinningFactor=", "0", "");
    mXRange.SetRealVector("XRange=", "0 1");
    mYRange.SetRealVector("YRange=", "0 1");
    mZRange.SetRealVector("ZRange=", "0 1");
    RefreshValues();
}

TrimmingPanel_cls::~TrimmingPanel_cls() = default;

void TrimmingPanel_cls::RefreshValues() {
    // This has to come first: the width and factor it may bring along are replaced below by the
    // group's values at the current time.
    CopyValuesFrom(mEntry);
    const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    ConfItem* ranges[3] = {&mXRange, &mYRange, &mZRange};
    for (int a = 0; a < 3; ++a)
        ranges[a]->SetValue(PairText(ValuesAt(mEntry, kRanges[a], t, 2)));
    // These two texts come from the animated group, so the page shows what the draws get at this
    // time rather than the stored items.
    const std::vector<double> thin = ValuesAt(mEntry, "Thinning", t, 2);
    mSmoothWidth.SetValue(wxString::Format("%f", thin[0]));
    mThinningFactor.SetValue(wxString::Format("%f", thin[1]));
}

void TrimmingPanel_cls::ApplyPanelCopy(SceneObj_cls& object) {
    mEntry.ApplyPanelValues(*this, object);
}
