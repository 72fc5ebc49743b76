/*
 * Splits a key-framed real number into a whole data step and a blend fraction: 3.25 gives step 3
 * and fraction 0.25. The modifier's own calls go through GetParams, so they map exactly as the
 * parameter struct does when used directly. While the modifier is off, the caller's step and
 * fraction pass through unchanged.
 */
#include "modifier/clssequenceremap.h"

#include <cmath>
#include <limits>
#include <vector>

#include "modifier/clssequenceremappanel.h"
#include "param/clsparamgroup.h"

namespace {

// Absorbs rounding just below a whole number: 2.99999995 becomes step 3 with fraction 0. Step and
// fraction must share this value, or they would move to the next step at different points.
constexpr double kStepEpsilon = 1e-7;

// floor(value + 1e-7) held in 32 bits; values beyond the range saturate and
// a value that is not a number counts as step 0.
int32_t FloorStep(double value) {
    double f = std::floor(value + kStepEpsilon);
    // NaN fails both range comparisons below, so it needs its own test before the cast, which is
    // undefined for NaN and for values outside the range.
    if (std::isnan(f)) return 0;
    if (f >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (f <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(f);
}

} // namespace

int32_t SequenceRemapStep(double value, int32_t count, bool repeat, bool clamp) {
    int32_t s = FloorStep(value);
    // With a count of 10, step 23 wraps to 3, while -2 skips this branch. A count of 0 uses the
    // divisor 1, which avoids a division by zero.
    if (count != -1 && s >= count && repeat) {
        const int32_t m = count > 0 ? count : 1;
        s %= m;
    }
    if (clamp) {
        if (count != -1 && s >= count) s = count - 1;
        // Has to follow the upper bound: a count of 0 makes the step -1 there, and this brings it
        // back to 0.
        if (s < 0) s = 0;
    }
    return s;
}

double SequenceRemapFraction(double value) {
    if (std::isnan(value)) return 0.0;
    // For -0.25 the floor is -1 and the fraction 0.75, so the blend still runs upwards, from step
    // -1 to step 0.
    double r = value - std::floor(value + kStepEpsilon);
    return r < kStepEpsilon ? 0.0 : r;
}

namespace {
double RemapValueAt(ParamGroup* group, double t) {
    if (!group) return 0.0;
    std::vector<double> v = group->Evaluate(t, true);
    return v.empty() ? 0.0 : v[0];
}
} // namespace

int32_t SequenceRemapParams::RemapIndex(double t, int32_t index, int32_t count) const {
    if (!valid) return index;
    return SequenceRemapStep(RemapValueAt(remap, t), count, repeat, clamp);
}

double SequenceRemapParams::RemapFraction(double t, double fraction) const {
    if (!valid) return fraction;
    return SequenceRemapFraction(RemapValueAt(remap, t));
}

// ---------------------------------------------------------------- the modifier

SequenceRemap_cls::SequenceRemap_cls(const wxString& name, const wxString& objectName)
    : ModifierBase_cls("SequenceRemap_cls", name) {
    AddItem(&mClamp, "Clamp=", "1", "VIEW3D::PROPERTY_MODIFIER");
    AddItem(&mRepeat, "Repeat=", "0", "VIEW3D::PROPERTY_MODIFIER");
    SetPropPath(name, objectName);
    AddParamGroup(CreateParamGroup("Remap", "idx"), 0.0, 0.0, 0.0);
}

SequenceRemap_cls::~SequenceRemap_cls() = default;

// The switches are copied as they stand now, but the group is a pointer, so later key changes show
// up in a struct handed out earlier and later switch changes do not.
SequenceRemapParams SequenceRemap_cls::GetParams() {
    SequenceRemapParams p;
    p.remap = FindParamGroup("Remap");
    p.valid = IsEnabled();
    p.repeat = IsRepeat();
    p.clamp = mClamp.GetInt() != 0;
    return p;
}

int32_t SequenceRemap_cls::RemapIndex(double t, int32_t index, int32_t count) {
    return GetParams().RemapIndex(t, index, count);
}

double SequenceRemap_cls::RemapFraction(double t, double fraction) {
    return GetParams().RemapFraction(t, fraction);
}

void SequenceRemap_cls::ApplyPanelValues(SequenceRemapPanel_cls& panel, SceneObj_cls& object) {
    ApplyChangesFrom(panel);
    SetValuesFromObjectPanel("Remap", {static_cast<float>(panel.mRemap.GetDouble())}, object);
}
