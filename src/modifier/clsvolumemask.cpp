/*
 * Replaces the tagged mask block of a shader source with a library template, filled with three
 * ranges and a test that drops samples. RangesNow supplies the ranges at the current time to
 * injection, storing and comparison alike. StoreState fills the state's stored fields, CommitBuild
 * copies them to the built ones, and IsChanged checks live values against the built ones. As
 * injection reads live values, it must see the same time and settings as StoreState.
 */
#include "modifier/clsvolumemask.h"

#include <vector>

#include "core/clsrequire.h"
#include "modifier/clsvolumecoord.h"
#include "modifier/clsvolumemaskpanel.h"
#include "modifier/clsvolumemaskstate.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"

const char* const kVolumeMaskBeginTag = "//##FUNC_VOLUME_MASK_BEGIN##";
const char* const kVolumeMaskEndTag = "//##FUNC_VOLUME_MASK_END##";

namespace {

const char* const kRefresh = "VIEW3D::PROPERTY_DATAPROC";
// These names are the lookup keys of the parameter groups, in x, y, z order; the panel keeps its
// own list, which must match.
const char* const kRanges[3] = {"X Min/Max", "Y Min/Max", "Z Min/Max"};

// The sample is dropped strictly inside all three ranges.
const char* const kInsideCondition = "    if (texCoord.x > xmin && texCoord.x < xmax &&\n"
                                     "        texCoord.y > ymin && texCoord.y < ymax &&\n"
                                     "        texCoord.z > zmin && texCoord.z < zmax) return false;\n";
// The sample is dropped outside any of the closed ranges.
const char* const kOutsideCondition = "    if (texCoord.x < xmin || texCoord.x > xmax) return false;\n"
                                      "    if (texCoord.y < ymin || texCoord.y > ymax) return false;\n"
                                      "    if (texCoord.z < zmin || texCoord.z > zmax) return false;\n";

// GLSL takes numbers with a decimal point whatever the user's locale.
wxString Fixed(float v) {
    return wxString::FromCDouble(v, 6);
}

// Written as a negated equality so that a NaN counts as different and asks for a rebuild.
bool Differs(float a, float b) {
    return !(a == b);
}

} // namespace

VolumeMask_cls::VolumeMask_cls(const wxString& name, const wxString& objectName)
    : ModifierBase_cls("VolumeMask_cls", name) {
    AddItem(&mMaskType, "MaskType=", "0", kRefresh);
    SetPropPath(name, objectName);
    for (const char* range : kRanges)
        AddParamGroup(CreateParamGroup(range, "Min", "Max"), 0.0, 1.0, 0.0);
}

VolumeMask_cls::~VolumeMask_cls() = default;

// Both arrays need room for three values. A group that is not found gives the range 0 to 0.
void VolumeMask_cls::RangesNow(float lo[3], float hi[3]) {
    const float t = static_cast<float>(REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false));
    for (int a = 0; a < 3; ++a) {
        ParamGroup* g = FindParamGroup(kRanges[a]);
        std::vector<float> v = g ? g->EvaluateFloat(t, true) : std::vector<float>();
        v.resize(2, 0.0f);
        lo[a] = v[0];
        hi[a] = v[1];
    }
}

bool VolumeMask_cls::IsChanged(const VolumeMaskState_cls& state) {
    const VolumeMaskState_cls::Fields& built = state.built;
    // Without this test, default built fields could match a new entry's values and the mask code
    // would never be put in.
    if (!built.active) return true;
    float lo[3], hi[3];
    RangesNow(lo, hi);
    for (int a = 0; a < 3; ++a)
        if (Differs(lo[a], built.minimum[a]) || Differs(hi[a], built.maximum[a])) return true;
    return static_cast<int>(mMaskType.GetInt()) != built.maskType;
}

void VolumeMask_cls::StoreState(VolumeMaskState_cls& state) {
    VolumeMaskState_cls::Fields& stored = state.stored;
    stored.active = true;
    stored.maskType = static_cast<int>(mMaskType.GetInt());
    RangesNow(stored.minimum, stored.maximum);
}

wxString VolumeMask_cls::InjectShaderCode(const wxString& source) {
    const size_t begin = source.find(kVolumeMaskBeginTag);
    const size_t end = source.find(kVolumeMaskEndTag);
    // With a tag missing or the pair reversed there is no span to replace, and the length computed
    // below would be meaningless.
    if (begin == wxString::npos || end == wxString::npos || end < begin) return source;
    float lo[3], hi[3];
    RangesNow(lo, hi);
    // Takes a copy of the text cached for all entries, so the placeholders are still there for the
    // next injection.
    wxString code = VolumeFunctionText("GL/FUNCTION/VolumeMask.txt");
    const char* const names[3][2] = {{"#XMIN#", "#XMAX#"}, {"#YMIN#", "#YMAX#"}, {"#ZMIN#", "#ZMAX#"}};
    for (int a = 0; a < 3; ++a) {
        code.Replace(names[a][0], Fixed(lo[a]));
        code.Replace(names[a][1], Fixed(hi[a]));
    }
    // Mask_Difference alone takes the inside test; Mask_Add and unknown values act like
    // Mask_Intersect. A sample exactly on a bound is not dropped by that bound in either test:
    // with a range of 0.2 to 0.8, x = 0.2 fails both "x > xmin" and "x < xmin".
    code.Replace("#CONDITION#", mMaskType.GetInt() == Mask_Difference ? kInsideCondition : kOutsideCondition);
    wxString out = source;
    // Both tags are cut out with the block, so a second injection into the result finds no block
    // unless the inserted code contains the tags.
    out.replace(begin, end + wxString(kVolumeMaskEndTag).length() - begin, code);
    return out;
}

void VolumeMask_cls::ApplyPanelValues(VolumeMaskPanel_cls& panel, SceneObj_cls& object) {
    // Made before the first change and alive until the method returns, so it spans the type and
    // all three ranges.
    const ModifierUndoStep step("ApplyModifierPanel");
    ApplyChangesFrom(panel);
    for (int a = 0; a < 3; ++a)
        SetValuesFromObjectPanel(kRanges[a],
                                 {static_cast<float>(panel.mMinimum[a].GetDouble()),
                                  static_cast<float>(panel.mMaximum[a].GetDouble())},
                                 object);
}
