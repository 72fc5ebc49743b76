// Display names of the enumerations, looked up by type name, and the small
// fixed vocabularies beside them.
#include <gtest/gtest.h>

#include <vector>

#include "common/globalsfixture.h"
#include "core/clsenumnametable.h"

TEST(EnumNameTable, EveryTypeResolvesToItsNamesInValueOrder) {
    struct Case {
        const char* type;
        std::vector<const char*> names;
    };
    const Case cases[] = {
        {"KeyFrameType", {"Step", "Linear", "Hermite (AUTO)"}},
        {"PrimitiveType", {"Empty", "Box", "Sphere", "Plane", "Cone", "Cylinder"}},
        {"CameraType",
         {"Perspective", "Orthographic", "Fisheye4", "Fisheye3", "Dual Fisheye", "Spherical Fisheye",
          "Equirecutangular"}},
        {"FocalBlurType", {"Numerical", "Origin", "Object", "Stereo Focus"}},
        {"StereoType", {"No Stereo", "Off Axis", "Toe-in"}},
        {"EyeType",
         {"No Parallax", "LEFT", "RIGHT", "LINE BY LINE", "RED-CYAN", "YELLOW-BLUE", "SIDE BY SIDE",
          "QUAD BUFFERING"}},
        {"BufferSize",
         {"256x256", "512x512", "1024x1024", "1536x1536", "2048x2048", "3072x3072", "4096x4096", "6144x6144",
          "8192x8192", "16384x16384"}},
        {"FogType", {"No Fog", "EXP", "EXP2", "LINEAR"}},
        {"FogDistance", {"Z Base Distance", "Distance from Camera"}},
        {"ShaderObject", {"Classic", "Gouroud", "Phong", "Toon", "Normal Map", "Custom", "Cross Section"}},
        {"ShaderParticlePoint", {"Point", "Circle", "PseudoSphere", "No Rendering"}},
        {"ShaderParticleSphere", {"Gouraud", "Phong", "Toon", "Normal", "No Rendering"}},
        {"ShaderParticleBillboard", {"Billboard", "LOD", "PseudoSphere", "PseudoObject", "No Rendering"}},
        {"ShaderDissolve", {"No Dissolve", "Dissolve", "Full Dissolve"}},
        {"BlendType", {"Alpha Blend", "Additive", "Mix"}},
        {"InterpType", {"Step", "Linear", "Hermite", "Bezier", "Bezier (Smooth)"}},
        {"DefaultKey", {"Linear", "Ease 1", "Ease 0", "Step", "Auto"}},
        {"HFChannel", {"R", "G", "B", "Luminocity", "Norm"}},
    };
    EnumNameTable_cls table;
    size_t total = 0;
    for (const Case& c : cases) {
        const wxString* names = table.GetNames(c.type);
        ASSERT_NE(names, nullptr) << c.type;
        for (size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(names[i], c.names[i]) << c.type << " value " << i;
        total += c.names.size();
    }
    EXPECT_EQ(total + 2, static_cast<size_t>(EnumNameTable_cls::kNameCount)); // plus the two help texts

    for (const char* unknown : {"keyframetype", "KeyFrameType ", "", "ScriptHelp", "Unknown"})
        EXPECT_EQ(table.GetNames(unknown), nullptr) << unknown;
}

TEST(EnumNameTable, ScriptHelpMenuTitlesAndComponentLists) {
    EnumNameTable_cls table;
    const wxString particle = table.GetScriptKindHelpText("Classify");
    EXPECT_EQ(particle, "nt:normalized time, frame:sequence frame, subframe:sub frame, seq:sequence index\n"
                        "index:particle index, (x,y,z):position, id:ID, type:type");
    EXPECT_EQ(table.GetScriptKindHelpText("CustomDependScript"), particle);
    EXPECT_EQ(table.GetScriptKindHelpText("CustomCoord"),
              "#p0#, #p1#, #p2# would be substituted custom parameter 0,1,2");
    EXPECT_EQ(table.GetScriptKindHelpText("classify"), "");

    EXPECT_EQ(GetPanelMenuTitle("Timeline"), " Timeline ");
    EXPECT_EQ(GetPanelMenuTitle("Edit"), " Edit ");
    EXPECT_EQ(GetPanelMenuTitle("View"), "  View  ");
    EXPECT_EQ(GetPanelMenuTitle("Log"), "  Log  ");
    EXPECT_EQ(GetPanelMenuTitle("Graph"), "");

    wxArrayString rgba = GetComponentNames("RGBA");
    ASSERT_EQ(rgba.GetCount(), 4u);
    EXPECT_EQ(rgba[3], "A");
    wxArrayString coord = GetComponentNames("COORDINATE");
    ASSERT_EQ(coord.GetCount(), 3u);
    EXPECT_EQ(coord[0], "local");
    EXPECT_EQ(coord[2], "parent");
    EXPECT_TRUE(GetComponentNames("rgba").IsEmpty());
}

class EnumNameTableGlobal : public testutil::GlobalsFixture {};

TEST_F(EnumNameTableGlobal, MadeAtStartUpForEveryPanel) {
    ASSERT_NE(gEnumNameTable, nullptr);
    const wxString* sphere = gEnumNameTable->GetNames("ShaderParticleSphere");
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere[0], "Gouraud");
    EXPECT_EQ(sphere[4], "No Rendering");
}
