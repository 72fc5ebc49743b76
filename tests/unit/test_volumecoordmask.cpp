// Volume coordinates and volume mask: the code they put between the tags of
// a volume program, and when a program built with their values is stale.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>

#include "common/globalsfixture.h"
#include "common/logcapture.h"
#include "common/tempdir.h"
#include "modifier/clsvolumecoord.h"
#include "modifier/clsvolumecoordstate.h"
#include "modifier/clsvolumemask.h"
#include "modifier/clsvolumemaskstate.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"

namespace {

// A program text with both blocks between other code.
const char* const kSource = "head\n"
                            "//##FUNC_VOLUME_COORD_BEGIN##\nold coord\n//##FUNC_VOLUME_COORD_END##\n"
                            "middle\n"
                            "//##FUNC_VOLUME_MASK_BEGIN##\nold mask\n//##FUNC_VOLUME_MASK_END##\n"
                            "tail\n";

// wxString::Find gives a position, and a match at the very start is position 0, so the result is
// compared with wxNOT_FOUND rather than used as a truth value.
bool Has(const wxString& text, const char* part) {
    return text.Find(part) != wxNOT_FOUND;
}

class VolumeInjectionTest : public testutil::GlobalsFixture {
protected:
    // The time settings are global, so each test sets them again: two frames with one subframe
    // each, starting at frame 0. An animated parameter gives its value for the current frame set
    // here.
    void SetUp() override {
        GlobalsFixture::SetUp();
        gTimeCtrl->mFrameMax.SetValue("2");
        gTimeCtrl->mSubFrameMax.SetValue("1");
        gTimeCtrl->mFrameCurrent.SetValue("0");
    }
    // Moves the global time, not an object. IsChanged and StoreState called afterwards see keyed
    // parameters at this frame.
    static void SetFrame(int frame) { gTimeCtrl->mFrameCurrent.SetValue(wxString::Format("%d", frame)); }
};

TEST_F(VolumeInjectionTest, CoordinateCodeReplacesItsBlockByType) {
    struct Case {
        const char* what;
        const char* type;
        const char* source;
        // A case with exactly one present part also says that the source must come back unchanged.
        // Give a case that does inject code at least two present parts.
        std::vector<const char*> present, absent;
    };
    const Case cases[] = {
        {"spherical: the shader library's mapping with both radii, six decimals",
         "0",
         kSource,
         {"head\n", "GetDeformCoord", "GDEFORMRANGE", "= 0.250000;", "= 0.750000;",
          "middle\n//##FUNC_VOLUME_MASK_BEGIN##\nold mask", "tail\n"},
         {"old coord", "#RMIN#", "#RMAX#", "FUNC_VOLUME_COORD"}},
        {"custom: the user's code with the three numbers",
         "1",
         kSource,
         {"head\nscale(0.500000, -2.000000, 1000.125000)\n\nmiddle", "old mask"},
         {"old coord", "#p0#", "#p2#", "FUNC_VOLUME_COORD"}},
        {"an unknown type leaves the source", "2", kSource, {"old coord"}, {"GetDeformCoord"}},
        {"no end tag leaves the source",
         "0",
         "a\n//##FUNC_VOLUME_COORD_BEGIN##\nold coord\n",
         {"old coord"},
         {"GetDeformCoord"}},
        {"an end tag before the begin tag is no block",
         "0",
         "//##FUNC_VOLUME_COORD_END##\nold coord\n//##FUNC_VOLUME_COORD_BEGIN##\n",
         {"old coord"},
         {"GetDeformCoord"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VolumeCoord_cls coord("VolumeCoordinate", "V");
        coord.mCoordType.SetValue(c.type);
        // The code's own line break accounts for the blank line in the expected text. The replaced
        // piece runs from the begin tag through the end tag, and the break after the end tag
        // stays: "head\n" + "scale(...)\n" + "\n" + "middle".
        coord.mCustomCoord.SetValue("scale(#p0#, #p1#, #p2#)\n");
        // A group takes four numbers: the radii use the first two, the custom code the first
        // three. The values are exact binary fractions, so their six decimals carry no rounding,
        // whether held as float or double.
        coord.FindParamGroup("R Min/Max")->SetInitialValues(0.25, 0.75, 0, 0);
        coord.FindParamGroup("Custom")->SetInitialValues(0.5, -2, 1000.125, 0);
        const wxString out = coord.InjectShaderCode(c.source);
        for (const char* part : c.present)
            EXPECT_TRUE(Has(out, part)) << part << "\n" << out;
        for (const char* part : c.absent)
            EXPECT_FALSE(Has(out, part)) << part << "\n" << out;
        // Searching for parts would miss a lost tag or an added line break, so the cases that must
        // not inject are compared as whole texts.
        if (c.present.size() == 1) {
            EXPECT_EQ(out, c.source);
        }
    }
}

TEST_F(VolumeInjectionTest, MaskCodeFillsRangesAndTheConditionOfItsType) {
    // Being out on one axis is enough to drop a point, hence one test per axis. A point on a face
    // stays: with xmin = 0.25, x = 0.25 is not below it.
    const char* const outside = "    if (texCoord.x < xmin || texCoord.x > xmax) return false;\n"
                                "    if (texCoord.y < ymin || texCoord.y > ymax) return false;\n"
                                "    if (texCoord.z < zmin || texCoord.z > zmax) return false;\n";
    // A point is dropped only when it is inside on all three axes, so this is one joined test. The
    // comparisons are strict, so a point on a face stays here as well: neither condition drops x =
    // 0.25.
    const char* const inside = "    if (texCoord.x > xmin && texCoord.x < xmax &&\n"
                               "        texCoord.y > ymin && texCoord.y < ymax &&\n"
                               "        texCoord.z > zmin && texCoord.z < zmax) return false;\n";
    const struct {
        const char* what;
        const char* type;
        const char* condition;
    } cases[] = {{"Intersect drops what lies outside", "0", outside},
                 {"Diffierence drops what lies inside", "1", inside},
                 {"Add builds the code of Intersect", "2", outside}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VolumeMask_cls mask("VolumeMask", "V");
        mask.mMaskType.SetValue(c.type);
        // Y is left alone on purpose: the expected ymin 0 and ymax 1 are the defaults. Three
        // different ranges also show a value that landed on the wrong axis.
        mask.FindParamGroup("X Min/Max")->SetInitialValues(0.25, 0.75, 0, 0);
        mask.FindParamGroup("Z Min/Max")->SetInitialValues(-0.5, 0.125, 0, 0);
        const wxString out = mask.InjectShaderCode(kSource);
        EXPECT_TRUE(Has(out, c.condition)) << out;
        for (const char* part :
             {"xmin = 0.250000;", "xmax = 0.750000;", "ymin = 0.000000;", "ymax = 1.000000;",
              "zmin = -0.500000;", "zmax = 0.125000;", "bool VolumeMask(vec3 texCoord)",
              "head\n//##FUNC_VOLUME_COORD_BEGIN##\nold coord", "tail\n"})
            EXPECT_TRUE(Has(out, part)) << part << "\n" << out;
        // The last part covers both tags, so the mask block must go together with its markers,
        // while the coordinate block above keeps its own.
        for (const char* part : {"old mask", "#CONDITION#", "#XMIN#", "#ZMAX#", "FUNC_VOLUME_MASK"})
            EXPECT_FALSE(Has(out, part)) << part;
    }
    VolumeMask_cls mask("VolumeMask", "V");
    EXPECT_EQ(mask.InjectShaderCode("no blocks\n"), "no blocks\n");
}

// A program is stale when it was built without the entry's code or with
// other values; storing and building makes it current again.
TEST_F(VolumeInjectionTest, CoordinateStateIsStaleOnlyWhenAValueDiffers) {
    VolumeCoord_cls coord("VolumeCoordinate", "V");
    VolumeCoordState_cls state;
    EXPECT_TRUE(coord.IsChanged(state)) << "built without coordinate code";
    // Storing and building are two steps: StoreState fills state.stored, and IsChanged goes on
    // reporting a change until CommitBuild has made those values the built ones.
    coord.StoreState(state);
    EXPECT_TRUE(coord.IsChanged(state)) << "stored, not built yet";
    state.CommitBuild();
    EXPECT_FALSE(coord.IsChanged(state));

    struct Case {
        const char* what;
        // A plain function pointer is enough because the edits capture nothing and get the object
        // to change as their argument.
        void (*edit)(VolumeCoord_cls&);
    };
    const Case cases[] = {
        {"type", [](VolumeCoord_cls& c) { c.mCoordType.SetValue("1"); }},
        {"custom code while the type is spherical",
         [](VolumeCoord_cls& c) { c.mCustomCoord.SetValue(c.mCustomCoord.GetValue() + "\n"); }},
        {"inner radius",
         [](VolumeCoord_cls& c) { c.FindParamGroup("R Min/Max")->SetInitialValues(0.1, 1, 0, 0); }},
        {"third custom number",
         [](VolumeCoord_cls& c) { c.FindParamGroup("Custom")->SetInitialValues(0, 0, 3, 0); }},
        {"a radius that is not a number",
         [](VolumeCoord_cls& c) {
             c.FindParamGroup("R Min/Max")
                 ->SetInitialValues(std::numeric_limits<double>::quiet_NaN(), 1, 0, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new object and state, so edits do not add up. The assertion
        // before the edit shows that the edit alone makes the program stale.
        VolumeCoord_cls edited("VolumeCoordinate", "V");
        VolumeCoordState_cls built;
        edited.StoreState(built);
        built.CommitBuild();
        ASSERT_FALSE(edited.IsChanged(built));
        c.edit(edited);
        EXPECT_TRUE(edited.IsChanged(built));
        edited.StoreState(built);
        built.CommitBuild();
        // A NaN never equals itself: that program is rebuilt at every use.
        if (std::string(c.what) != "a radius that is not a number") {
            EXPECT_FALSE(edited.IsChanged(built));
        }
    }

    // An animated radius: stale at the frame where the value moves, not at
    // the frames where it stays.
    const double keys[10] = {0, 0.2, 1, 0, 0, 0.5, 0.4, 1, 0, 0};
    // Two keys of five numbers: a time, then the group's four values. The inner radius is 0.2 at
    // the first key and has reached 0.4 by frame 1, where it stays for frame 2.
    coord.FindParamGroup("R Min/Max")->LoadKeyTable(2, keys);
    SetFrame(0);
    coord.StoreState(state);
    state.CommitBuild();
    const bool staleAt[3] = {false, true, false};
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        SetFrame(frame);
        EXPECT_EQ(coord.IsChanged(state), staleAt[frame]);
        // Storing at every frame makes each check compare with the frame before. Without it, frame
        // 2 (0.4) would be compared with frame 0 (0.2) and count as stale.
        coord.StoreState(state);
        state.CommitBuild();
    }
    EXPECT_FLOAT_EQ(state.built.rMin, 0.4f);
}

TEST_F(VolumeInjectionTest, MaskStateIsStaleOnlyWhenAValueDiffers) {
    VolumeMask_cls mask("VolumeMask", "V");
    VolumeMaskState_cls state;
    EXPECT_TRUE(mask.IsChanged(state));
    mask.StoreState(state);
    state.CommitBuild();
    EXPECT_FALSE(mask.IsChanged(state));
    // The type's number is part of the state, although type 2 injects the same condition as type
    // 0.
    mask.mMaskType.SetValue("2");
    EXPECT_TRUE(mask.IsChanged(state)) << "only the type changed";
    mask.StoreState(state);
    state.CommitBuild();
    EXPECT_FALSE(mask.IsChanged(state));
    mask.FindParamGroup("Y Min/Max")->SetInitialValues(0, 0.5, 0, 0);
    EXPECT_TRUE(mask.IsChanged(state));
    mask.StoreState(state);
    // Read from stored, since no CommitBuild follows this StoreState. Index 1 is the Y axis. 0.5
    // is exact as a float, so plain equality will do, unlike the 0.4 of the animated radius.
    EXPECT_EQ(state.stored.maximum[1], 0.5f);
    EXPECT_EQ(state.stored.maskType, 2);
    // A released program has no mask code.
    state.Reset();
    EXPECT_TRUE(mask.IsChanged(state));
}

// A function file that cannot be read leaves its block empty and is told
// once however often the draw asks; once it is there it is read.
TEST_F(VolumeInjectionTest, MissingFunctionFilesAreToldOnceAndReadOnceThere) {
    testutil::TempDir folder;
    const wxString exeDir = controller->mExeDir;
    // Function files are looked up in GL/FUNCTION below this folder, so an empty folder makes both
    // of them missing.
    controller->mExeDir = folder.Root();
    VolumeCoord_cls coord("VolumeCoordinate", "V");
    coord.FindParamGroup("R Min/Max")->SetInitialValues(0.25, 0.75, 0, 0);
    VolumeMask_cls mask("VolumeMask", "V");
    {
        testutil::LogCapture log;
        for (int i = 0; i < 3; ++i) {
            // Only the object's own block goes, tags included. The line break after its end tag
            // remains, which gives the empty line between "head" and "middle".
            EXPECT_EQ(
                coord.InjectShaderCode(kSource),
                "head\n\nmiddle\n//##FUNC_VOLUME_MASK_BEGIN##\nold mask\n//##FUNC_VOLUME_MASK_END##\ntail\n");
            EXPECT_EQ(mask.InjectShaderCode(kSource), "head\n//##FUNC_VOLUME_COORD_BEGIN##\nold "
                                                      "coord\n//##FUNC_VOLUME_COORD_END##\nmiddle\n\ntail\n");
        }
        EXPECT_EQ(log.Count("VolumeCoord.txt"), 1);
        EXPECT_EQ(log.Count("VolumeMask.txt"), 1);
    }
    // wxPATH_MKDIR_FULL creates the parent GL as well, which the empty folder lacks.
    ASSERT_TRUE(wxFileName::Mkdir(folder.Path("GL/FUNCTION"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(testutil::WriteFile(folder.Path("GL/FUNCTION/VolumeCoord.txt"), "radii #RMIN# #RMAX#\n"));
    ASSERT_TRUE(testutil::WriteFile(folder.Path("GL/FUNCTION/VolumeMask.txt"), "x #XMIN# #XMAX#\n"));
    // The same two objects are asked again, so a failed read must not be kept as the final answer.
    // The short texts written here show that the code comes from these files, with the
    // placeholders filled: #RMIN# becomes 0.250000.
    EXPECT_TRUE(Has(coord.InjectShaderCode(kSource), "head\nradii 0.250000 0.750000\n"));
    EXPECT_TRUE(Has(mask.InjectShaderCode(kSource), "middle\nx 0.000000 1.000000\n"));
    controller->mExeDir = exeDir;
}

} // namespace
