/*
 * Swaps the tagged coordinate block of a shader source for library code or the user's own text,
 * with the numbers of the current time written in as literals. InjectShaderCode finds the block
 * and passes its offsets to the routine for the chosen type. StoreState records the same values in
 * the state, and after CommitBuild has copied them to the built fields, IsChanged compares live
 * values with those. Injection reads live values, not stored ones, so storing and injecting must
 * see the same time and settings for the built fields to describe the program.
 */
#include "modifier/clsvolumecoord.h"

#include <map>
#include <vector>

#include <wx/log.h>

#include "core/clsapphooks.h"
#include "core/clsfileloader.h"
#include "core/clsrecordtext.h"
#include "core/clsrequire.h"
#include "modifier/clsvolumecoordpanel.h"
#include "modifier/clsvolumecoordstate.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"

const char* const kVolumeCoordBeginTag = "//##FUNC_VOLUME_COORD_BEGIN##";
const char* const kVolumeCoordEndTag = "//##FUNC_VOLUME_COORD_END##";

namespace {

const char* const kRefresh = "VIEW3D::PROPERTY_DATAPROC";

// GLSL takes numbers with a decimal point whatever the user's locale.
wxString Fixed(float v) {
    return wxString::FromCDouble(v, 6);
}

// The result has exactly n values: a missing group gives zeros, a short one is padded with zeros
// and a longer one is cut, so callers may index it without a check.
std::vector<float> GroupNow(ModifierBase_cls& entry, const char* group, size_t n) {
    ParamGroup* g = entry.FindParamGroup(group);
    const float t = static_cast<float>(REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false));
    std::vector<float> v = g ? g->EvaluateFloat(t, true) : std::vector<float>();
    v.resize(n, 0.0f);
    return v;
}

// A NaN is never equal, so it always asks for a rebuild.
bool Differs(float a, float b) {
    return !(a == b);
}

} // namespace

// The reference points into the static map, whose nodes stay put when other paths are added. The
// text behind it can still change at a later call for the same path, so callers that edit it take
// a copy.
const wxString& VolumeFunctionText(const wxString& relativePath) {
    struct Cached {
        wxString folder, text;
        bool told = false;
    };
    static std::map<wxString, Cached> cache;
    Cached& c = cache[relativePath];
    const wxString folder = AppHooks::GetResourceDir();
    // A new resource folder drops both the old text and the told mark, so a file missing there is
    // reported afresh.
    if (c.folder != folder) {
        c = Cached();
        c.folder = folder;
    }
    // Empty text doubles as the mark for "not loaded", so a file that is readable but empty is
    // read again at each call.
    if (c.text.empty()) {
        // The draw asks for the code at every frame: a missing file is told
        // once, until it can be read again.
        if (ReadTextFile(relativePath, c.text, true)) {
            c.told = false;
        } else {
            // Anything a failed read left behind must go, or the next call would take it for
            // loaded text.
            c.text.clear();
            if (!c.told)
                wxLogWarning("The volume program code \"%s\" cannot be read; the volume draws without it.",
                             RecordText::Path(relativePath));
            c.told = true;
        }
    }
    return c.text;
}

const char* VolumeCoord_cls::DefaultCustomCode() {
    return "vec3 GetDeformCoord(vec3 vecOrg){\n"
           "\treturn vecOrg;\n"
           "}\n"
           "\n"
           "#define GUSEMATRIX 0\n"
           "mat3 GetDeformNormalMatrix(vec3 vecOrg, vec3 deformedCoord){\n"
           "\treturn mat3(1, 0, 0, 0, 1, 0, 0, 0, 1);\n"
           "}\n";
}

VolumeCoord_cls::VolumeCoord_cls(const wxString& name, const wxString& objectName)
    : ModifierBase_cls("VolumeCoord_cls", name) {
    AddItem(&mCoordType, "CoordType=", "0", kRefresh);
    AddItem(&mCustomCoord, "CustomCoord=", DefaultCustomCode(), kRefresh);
    SetPropPath(name, objectName);
    // ValuesNow, ApplyPanelValues and the panel find the groups by these exact names, so a rename
    // must be made in all of them.
    AddParamGroup(CreateParamGroup("R Min/Max", "Min", "Max"), 0.0, 1.0, 0.0);
    AddParamGroup(CreateParamGroup("Custom", "p0", "p1", "p2"), 0.0, 0.0, 0.0);
}

VolumeCoord_cls::~VolumeCoord_cls() = default;

VolumeCoord_cls::Values VolumeCoord_cls::ValuesNow() {
    const std::vector<float> r = GroupNow(*this, "R Min/Max", 2);
    const std::vector<float> p = GroupNow(*this, "Custom", 3);
    return Values{static_cast<int>(mCoordType.GetInt()), r[0], r[1], {p[0], p[1], p[2]}};
}

// Compares with the built values, so StoreState alone does not make this false; CommitBuild must
// follow. With a built rMax of 1 and a live one of 0.8 it stays true until then. All values count
// whatever the type: a changed p0 asks for a rebuild in spherical mode too.
bool VolumeCoord_cls::IsChanged(const VolumeCoordState_cls& state) {
    const VolumeCoordState_cls::Fields& built = state.built;
    if (!built.active) return true;
    const Values now = ValuesNow();
    if (now.type != built.coordType || Differs(now.rMin, built.rMin) || Differs(now.rMax, built.rMax))
        return true;
    for (int i = 0; i < 3; ++i)
        if (Differs(now.p[i], built.custom[i])) return true;
    return mCustomCoord.GetValue() != built.customCode;
}

void VolumeCoord_cls::StoreState(VolumeCoordState_cls& state) {
    const Values now = ValuesNow();
    VolumeCoordState_cls::Fields& stored = state.stored;
    stored.active = true;
    stored.coordType = now.type;
    stored.rMin = now.rMin;
    stored.rMax = now.rMax;
    for (int i = 0; i < 3; ++i)
        stored.custom[i] = now.p[i];
    stored.customCode = mCustomCoord.GetValue();
}

wxString VolumeCoord_cls::InjectShaderCode(const wxString& source) {
    const size_t begin = source.find(kVolumeCoordBeginTag);
    const size_t end = source.find(kVolumeCoordEndTag);
    // A block whose end comes first is no block.
    if (begin == wxString::npos || end == wxString::npos || end < begin) return source;
    // The offsets were found in source and hold for this copy because nothing is edited before the
    // one replace call.
    wxString out = source;
    switch (mCoordType.GetInt()) {
    case Coord_Spherical:
        MakeSphericalCode(out, begin, kVolumeCoordEndTag, end);
        break;
    case Coord_Custom:
        MakeCustomCode(out, begin, kVolumeCoordEndTag, end);
        break;
    default:
        break;
    }
    return out;
}

void VolumeCoord_cls::MakeSphericalCode(wxString& source, size_t begin, const wxString& endTag, size_t end) {
    const Values now = ValuesNow();
    // This is a copy, so filling the placeholders leaves the cached template intact for the next
    // build.
    wxString code = VolumeFunctionText("GL/FUNCTION/VolumeCoord.txt");
    code.Replace("#RMIN#", Fixed(now.rMin));
    code.Replace("#RMAX#", Fixed(now.rMax));
    // The end tag goes too: with begin 100, end 160 and a tag of 27 characters, 160 + 27 - 100 =
    // 87 characters are replaced.
    source.replace(begin, end + endTag.length() - begin, code);
}

void VolumeCoord_cls::MakeCustomCode(wxString& source, size_t begin, const wxString& endTag, size_t end) {
    const Values now = ValuesNow();
    wxString code = mCustomCoord.GetValue();
    // Placeholders are optional in the user's text. A value of 1 is written as 1.000000, which
    // GLSL reads as a float and not as an int.
    code.Replace("#p0#", Fixed(now.p[0]));
    code.Replace("#p1#", Fixed(now.p[1]));
    code.Replace("#p2#", Fixed(now.p[2]));
    source.replace(begin, end + endTag.length() - begin, code);
}

void VolumeCoord_cls::ApplyPanelValues(VolumeCoordPanel_cls& panel, SceneObj_cls& object) {
    const ModifierUndoStep step("ApplyModifierPanel");
    ApplyChangesFrom(panel);
    SetValuesFromObjectPanel(
        "R Min/Max",
        {static_cast<float>(panel.mRMin.GetDouble()), static_cast<float>(panel.mRMax.GetDouble())}, object);
    std::vector<float> p = panel.mCustomParam.GetFloatVector();
    // The text may hold any number of values: "5 6" becomes 5, 6, 0, and a fourth value is
    // dropped.
    p.resize(3, 0.0f);
    SetValuesFromObjectPanel("Custom", p, object);
}
