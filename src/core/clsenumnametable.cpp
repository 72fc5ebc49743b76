/*
 * Keeps the display names in one flat array, filled by index in the constructor, and finds a
 * type's names through a table of group offsets. The constructor and that table describe the same
 * layout separately, so a change to one needs the matching change in the other. Names passed
 * through the translation macro are looked up while the constructor runs, so they keep the
 * language in force at that moment. The menu titles and component lists at the end do not use the
 * array; the titles are translated again on each call.
 */
#include "core/clsenumnametable.h"

#include <wx/intl.h>

namespace {

// One group of the table: its type name (null for the help texts), its first
// position and its count.
struct Group {
    const char* type;
    int first;
    int count;
};

// The groups follow each other without gaps: each first is the previous first plus its count, as
// BufferSize at 31 with 10 names puts FogType at 41, and the last group ends at 86 + 5 = 91, which
// is kNameCount. A name inserted in the middle therefore shifts every later first, the later
// indices in the constructor, the two help positions below and kNameCount.
const Group kGroups[] = {
    {"KeyFrameType", 0, 3},
    {"PrimitiveType", 3, 6},
    {"CameraType", 9, 7},
    {"FocalBlurType", 16, 4},
    {"StereoType", 20, 3},
    {"EyeType", 23, 8},
    {"BufferSize", 31, 10},
    {"FogType", 41, 4},
    {"FogDistance", 45, 2},
    {"ShaderObject", 47, 7},
    {"ShaderParticlePoint", 54, 4},
    {"ShaderParticleSphere", 58, 5},
    {"ShaderParticleBillboard", 63, 5},
    {"ShaderDissolve", 68, 3},
    {"BlendType", 71, 3},
    {"InterpType", 74, 5},
    {nullptr, 79, 2},
    {"DefaultKey", 81, 5},
    {"HFChannel", 86, 5},
};

// These two positions must stay inside the group with the null type, which starts at 79.
constexpr int kParticleHelp = 79;
constexpr int kCoordHelp = 80;

} // namespace

EnumNameTable_cls::EnumNameTable_cls() {
    // Within a group the offset from its first position is the enumeration value: n[12] is
    // CameraType value 3, since that group starts at 9. Reordering lines changes which word a
    // value shows.
    wxString* n = mNames;
    // KeyFrameType
    n[0] = _("Step");
    n[1] = _("Linear");
    n[2] = _("Hermite (AUTO)");
    // PrimitiveType
    n[3] = "Empty";
    n[4] = "Box";
    n[5] = "Sphere";
    n[6] = "Plane";
    n[7] = "Cone";
    n[8] = "Cylinder";
    // CameraType
    n[9] = _("Perspective");
    n[10] = _("Orthographic");
    n[11] = _("Fisheye4");
    n[12] = _("Fisheye3");
    n[13] = _("Dual Fisheye");
    n[14] = _("Spherical Fisheye");
    n[15] = _("Equirecutangular");
    // FocalBlurType
    n[16] = _("Numerical");
    n[17] = _("Origin");
    n[18] = _("Object");
    n[19] = _("Stereo Focus");
    // StereoType
    n[20] = _("No Stereo");
    n[21] = _("Off Axis");
    n[22] = _("Toe-in");
    // EyeType
    n[23] = _("No Parallax");
    n[24] = _("LEFT");
    n[25] = _("RIGHT");
    n[26] = _("LINE BY LINE");
    n[27] = _("RED-CYAN");
    n[28] = _("YELLOW-BLUE");
    n[29] = _("SIDE BY SIDE");
    n[30] = _("QUAD BUFFERING");
    // BufferSize
    const char* sizes[] = {"256x256",   "512x512",   "1024x1024", "1536x1536", "2048x2048",
                           "3072x3072", "4096x4096", "6144x6144", "8192x8192", "16384x16384"};
    // Fills positions 31 to 40; the bound has to match both the length of sizes and the group's
    // count.
    for (int i = 0; i < 10; ++i)
        n[31 + i] = sizes[i];
    // FogType: only the first is translated
    n[41] = _("No Fog");
    n[42] = "EXP";
    n[43] = "EXP2";
    n[44] = "LINEAR";
    // FogDistance
    n[45] = "Z Base Distance";
    n[46] = "Distance from Camera";
    // ShaderObject
    n[47] = _("Classic");
    n[48] = _("Gouroud");
    n[49] = _("Phong");
    n[50] = _("Toon");
    n[51] = _("Normal Map");
    n[52] = _("Custom");
    n[53] = _("Cross Section");
    // ShaderParticlePoint
    n[54] = _("Point");
    n[55] = _("Circle");
    n[56] = _("PseudoSphere");
    n[57] = _("No Rendering");
    // ShaderParticleSphere
    n[58] = _("Gouraud");
    n[59] = _("Phong");
    n[60] = _("Toon");
    n[61] = _("Normal");
    n[62] = _("No Rendering");
    // ShaderParticleBillboard
    n[63] = _("Billboard");
    n[64] = _("LOD");
    n[65] = _("PseudoSphere");
    n[66] = _("PseudoObject");
    n[67] = _("No Rendering");
    // ShaderDissolve
    n[68] = _("No Dissolve");
    n[69] = _("Dissolve");
    n[70] = _("Full Dissolve");
    // BlendType
    n[71] = _("Alpha Blend");
    n[72] = _("Additive");
    n[73] = _("Mix");
    // InterpType
    n[74] = _("Step");
    n[75] = _("Linear");
    n[76] = _("Hermite");
    n[77] = _("Bezier");
    n[78] = _("Bezier (Smooth)");
    // Script help texts
    n[kParticleHelp] = "nt:normalized time, frame:sequence frame, subframe:sub frame, seq:sequence index\n"
                       "index:particle index, (x,y,z):position, id:ID, type:type";
    n[kCoordHelp] = "#p0#, #p1#, #p2# would be substituted custom parameter 0,1,2";
    // DefaultKey
    n[81] = _("Linear");
    // Only the word is looked up and the digit is added afterwards, so one catalogue entry serves
    // both names.
    n[82] = _("Ease") + " 1";
    n[83] = _("Ease") + " 0";
    n[84] = _("Step");
    n[85] = _("Auto");
    // HFChannel: only the last two are translated
    n[86] = "R";
    n[87] = "G";
    n[88] = "B";
    n[89] = _("Luminocity");
    n[90] = _("Norm");
}

EnumNameTable_cls::~EnumNameTable_cls() = default;

// The pointer leads into this object's own array, so it is valid only as long as the table lives.
// For "FogDistance" it points at position 45, and one step further is the name of value 1.
const wxString* EnumNameTable_cls::GetNames(const wxString& typeName) const {
    // The null type is tested before the comparison, so the help texts cannot be reached by any
    // type name, not even an empty one.
    for (const Group& g : kGroups)
        if (g.type && typeName == g.type) return &mNames[g.first];
    return nullptr;
}

wxString EnumNameTable_cls::GetScriptKindHelpText(const wxString& scriptKind) const {
    if (scriptKind == "Classify" || scriptKind == "CustomDependScript") return mNames[kParticleHelp];
    if (scriptKind == "CustomCoord") return mNames[kCoordHelp];
    return wxString();
}

// The key is compared in its untranslated form and translated only for the result; without a
// catalogue entry wxGetTranslation gives the key back, so "Key" becomes " Key ".
wxString GetPanelMenuTitle(const wxString& menuKey) {
    static const char* const kWide[] = {"View", "Select", "Channel", "Camera", "Navigator", "Log"};
    static const char* const kNarrow[] = {"Timeline", "Key", "Edit"};
    for (const char* k : kWide)
        if (menuKey == k) return "  " + wxGetTranslation(menuKey) + "  ";
    for (const char* k : kNarrow)
        if (menuKey == k) return " " + wxGetTranslation(menuKey) + " ";
    return wxString();
}

// The match is exact and case-sensitive, and the items are untranslated, in the order listed here.
wxArrayString GetComponentNames(const wxString& listName) {
    wxArrayString out;
    if (listName == "RGBA") {
        for (const char* s : {"R", "G", "B", "A"})
            out.Add(s);
    } else if (listName == "COORDINATE") {
        for (const char* s : {"local", "global", "parent"})
            out.Add(s);
    }
    return out;
}
