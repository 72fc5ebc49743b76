// The volume box: its parts and settings, the slice geometry, step selection
// through the real preparation over generated DF3 series, auto scale and the
// info text, the next-frame worker against reload, release and deletion, and
// the project text with the volume format, also after a rename.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/utils.h>

#include "app/clspreference.h"
#include "common/globalsfixture.h"
#include "common/logcapture.h"
#include "common/noticelog.h"
#include "common/particlefiles.h"
#include "common/pnghandlerscope.h"
#include "common/readfinished.h"
#include "common/tempdir.h"
#include "common/usermessages.h"
#include "common/volumefiles.h"
#include "core/clsconftextformat.h"
#include "core/clsmemoryaccount.h"
#include "core/clsundohistory.h"
#include "core/clsusermessage.h"
#include "fileio/clsprojectreader.h"
#include "modifier/clssequenceremap.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsvolumebox.h"
#include "sceneobj/dataviewer/clsvolumeslices.h"
#include "sceneobj/object/clscolorcurve.h"
#include "simdata/clsvolumeformat.h"
#include "simdata/clsvolumeforrender.h"
#include "simdata/clsvolumesequence.h"
#include "simdata/clsvolumesnap.h"

namespace {

// ---------------------------------------------------------------- slices

// Slicing axes of a box seen along -z with the eye's right x and up y.
struct Axes {
    double a[10] = {0, 0, 0, -1, 0, 1, 0, 1, 0, 0};
};

TEST(VolumeSliceGeometry, PolygonCountsAndWeightsByThinning) {
    const float lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
    struct Case {
        const char* what;
        int type, factor;
        size_t polygons; // 0: only checked against the unthinned count
        float maxWeight;
    };
    const Case cases[] = {
        {"no thinning: b = -31 ... 31 cut the box, +-32 touch its faces", 0, 1, 63, 1.0f},
        {"factor 1 disables thinning of type 1", 1, 1, 63, 1.0f},
        {"factor 1 disables thinning of type 2", 2, 4, 63, 1.0f},
        {"type 0, factor 4: outer slices merged", 0, 4, 0, 4.0f},
        {"type 1, factor 4: far slices merged after the first hit", 1, 4, 0, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VolumeSlices s;
        Axes axes;
        const float interval = s.Build(axes.a, 1.0, 128, lo, hi, 0.0f, c.type, c.factor, 0.15);
        EXPECT_FLOAT_EQ(interval, 2.0f / 128);
        ASSERT_EQ(s.Polygons().size(), s.Weights().size());
        if (c.polygons) {
            EXPECT_EQ(s.Polygons().size(), c.polygons);
        } else {
            EXPECT_LT(s.Polygons().size(), 63u);
        }
        EXPECT_EQ(*std::max_element(s.Weights().begin(), s.Weights().end()), c.maxWeight);
        for (size_t k = 0; k < s.Polygons().size(); ++k) {
            // Squares at z = b / 64, far (negative z) first, the corners in order around.
            ASSERT_EQ(s.Polygons()[k].size(), 4u) << k;
            const auto& p = s.Polygons()[k];
            for (const auto& q : p)
                EXPECT_NEAR(q[2], p[0][2], 1e-9);
            if (k > 0) {
                EXPECT_GT(p[0][2], s.Polygons()[k - 1][0][2]);
            }
            for (int i = 0; i < 4; ++i) {
                const auto& u = p[static_cast<size_t>(i)];
                const auto& v = p[static_cast<size_t>((i + 1) % 4)];
                EXPECT_TRUE(u[0] == v[0] || u[1] == v[1]) << "edge " << i << " is a side, not a diagonal";
            }
        }
    }
    // Type 0 keeps every slice of the central band alone.
    VolumeSlices s;
    Axes axes;
    s.Build(axes.a, 1.0, 128, lo, hi, 0.0f, 0, 4, 0.15);
    for (size_t k = 0; k < s.Polygons().size(); ++k)
        if (std::fabs(s.Polygons()[k][0][2] * 64.0) <= 8.0) {
            EXPECT_EQ(s.Weights()[k], 1.0f);
        }
}

TEST(VolumeSliceGeometry, DegenerateInputsDrawNothingAndStayFinite) {
    const float lo[3] = {0, 0, 0}, hi[3] = {1, 1, 1};
    const double nan = std::nan("");
    struct Case {
        const char* what;
        std::array<double, 10> a;
        double length;
        int count;
        size_t polygons;
    };
    const Case cases[] = {
        {"normal of length 0", {0, 0, 0, 0, 0, 1, 0, 1, 0, 0}, 0.0, 128, 0},
        {"normal not finite", {0, nan, nan, nan, 0, 1, 0, 1, 0, 0}, nan, 128, 0},
        {"slice count 0 is taken as 1", {0, 0, 0, -1, 0, 1, 0, 1, 0, 0}, 1.0, 0, 1},
        {"slice count -5 is taken as 1", {0, 0, 0, -1, 0, 1, 0, 1, 0, 0}, 1.0, -5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VolumeSlices s;
        const float interval = s.Build(c.a.data(), c.length, c.count, lo, hi, 0.0f, 0, 1, 0.15);
        EXPECT_TRUE(std::isfinite(interval));
        EXPECT_EQ(s.Polygons().size(), c.polygons);
        for (const auto& p : s.Polygons())
            for (const auto& q : p)
                for (double v : q)
                    EXPECT_TRUE(std::isfinite(v));
    }
}

// ---------------------------------------------------------------- the object

constexpr int kSteps = 10;

class VolumeBoxTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        gSceneObjCtrl->mRoot.DeleteChildren();
        openFailures = testutil::RecordOpenFailures([](const wxString&, const wxString&) {});
        gTimeCtrl->mFrameMax.SetValue("20");
        gTimeCtrl->mSubFrameMax.SetValue("1");
        gTimeCtrl->mFrameCurrent.SetValue("0");
        gPreference->mPrefetchLength.SetValue("0");
    }
    void TearDown() override {
        gTimeCtrl->mPlayDirection = 0;
        gSceneObjCtrl->mRoot.DeleteChildren();
        openFailures.reset();
        GlobalsFixture::TearDown();
    }
    VolumeBox_cls* AddVolume(const wxString& name) {
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        std::unique_ptr<SceneObj_cls> made = SceneObjFactory::Create("VolumeBox_cls", root, "ANY", name);
        if (!made) return nullptr;
        EXPECT_EQ(made->GetClassName(), "VolumeBox_cls");
        return static_cast<VolumeBox_cls*>(root->AppendChild(std::move(made)));
    }
    // Steps "<stem>0000.df3" ... of n^3 8-bit voxels, each step filled with
    // 10 * step + 5; returns the first path.
    std::string WriteSeries(const std::string& stem, int steps, int n) {
        for (int s = 0; s < steps; ++s) {
            char name[64];
            std::snprintf(name, sizeof name, "%s%04d.df3", stem.c_str(), s);
            EXPECT_TRUE(testutil::WriteFile(
                dir.Path(name), testutil::Df3Bytes(n, n, n, 1, [s](int64_t) { return 10 * s + 5; })));
        }
        char first[64];
        std::snprintf(first, sizeof first, "%s%04d.df3", stem.c_str(), 0);
        return dir.Path(first);
    }
    static void SetFrame(int frame) { gTimeCtrl->mFrameCurrent.SetValue(wxString::Format("%d", frame)); }
    static void DrawOnce(VolumeBox_cls& v) {
        gSceneObjCtrl->mRoot.ClearDrawnFlags();
        gSceneObjCtrl->mRoot.ResetDrawFlags();
        gSceneObjCtrl->mRoot.FlagLinkedTargets();
        v.PrepareDraw(0, 0, true);
        v.mDrawn = 1;
    }
    // The step the current record shows, told by its voxel value.
    static int ShownStep(VolumeBox_cls& v) {
        const VolumeForRender_cls& r = v.GetCurrentRecord();
        if (!r.data8 || r.VoxelCount() == 0) return -100;
        return (r.data8[0] - 5) / 10;
    }
    static wxString Project(SceneObj_cls& o) {
        wxString s;
        o.WriteProject(s);
        return s;
    }
    // The volume box "V" read afresh from the project with its line `from`
    // written as `to`; null (and a failure) when the line is not there once.
    static VolumeBox_cls* ReadWithLine(const wxString& project, const char* from, const char* to) {
        wxString text = project;
        if (text.Replace(wxString(from) + "\n", wxString(to) + "\n") != 1u) {
            ADD_FAILURE() << "the project holds no single line " << from;
            return nullptr;
        }
        gSceneObjCtrl->mRoot.DeleteChildren();
        ProjectReader_cls::ParseText(text);
        return static_cast<VolumeBox_cls*>(gSceneObjCtrl->mRoot.FindByName("V"));
    }
    static wxString AttributeNames(const SceneObj_cls& o) {
        wxString s;
        for (int i = 0; i < o.GetAttributeCount(); ++i)
            s << (i ? "," : "") << o.GetAttributeAt(i)->GetName();
        return s;
    }

    testutil::TempDir dir;
    std::unique_ptr<testutil::UserMessages> openFailures;
};

TEST_F(VolumeBoxTest, NewObjectHasItsMaterialCurveAndBoundedSlices) {
    VolumeBox_cls* v = AddVolume("V");
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->HasRole(SceneObjRole_Volume));
    EXPECT_EQ(AttributeNames(*v), "Material,ColorCurve");
    ColorCurve_cls* curve = v->GetColorCurve(0);
    ASSERT_NE(curve, nullptr);
    const std::vector<double> at0 = curve->Evaluate(0.0, true), at1 = curve->Evaluate(1.0, true);
    EXPECT_EQ(at0, (std::vector<double>{0, 1, 0, 0}));
    EXPECT_EQ(at1, (std::vector<double>{1, 0, 0, 1}));
    EXPECT_EQ(v->mQuality.GetInt(), 128);
    EXPECT_EQ(v->GetFormat().GetListName(), "SceneObj::V::Format");

    // Slice counts from a project are divisors and loop bounds.
    const wxString project = Project(*v);
    const struct {
        const char* from;
        const char* to;
        long long quality, sub, shadow;
    } cases[] = {
        {"Quality=128", "Quality=0", 1, 4, 16},
        {"Quality=128", "Quality=-20", 1, 4, 16},
        {"Quality=128", "Quality=99999999", 4096, 4, 16},
        {"SubQuality=4", "SubQuality=0", 128, 1, 16},
        {"ShaderQuality=16", "ShaderQuality=0", 128, 4, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        testutil::LogCapture log;
        VolumeBox_cls* read = ReadWithLine(project, c.from, c.to);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->mQuality.GetInt(), c.quality);
        EXPECT_EQ(read->mSubQuality.GetInt(), c.sub);
        EXPECT_EQ(read->mShaderQuality.GetInt(), c.shadow);
        EXPECT_TRUE(log.Contains("is outside the range"));
    }
}

// Thinning and the gzip depth from a project: a value the drawing or the
// reader cannot use is brought into range with one record naming the line.
TEST_F(VolumeBoxTest, UnusableThinningAndGzipDepthAreClampedWithOneRecord) {
    VolumeBox_cls* v = AddVolume("V");
    ASSERT_NE(v, nullptr);
    const wxString project = Project(*v);
    const struct {
        const char* from;
        const char* to;
        long long factor;
        double crit;
        long long depth;
        const char* record; // nullptr: the value is used as written
    } cases[] = {
        {"ThinOutFactor=1", "ThinOutFactor=nan", 1, 0.15, 0, "ThinOutFactor=nan is outside the range 1 to 4"},
        {"ThinOutFactor=1", "ThinOutFactor=9", 4, 0.15, 0, "ThinOutFactor=9 is outside the range 1 to 4"},
        {"ThinOutFactor=1", "ThinOutFactor=3", 3, 0.15, 0, nullptr},
        {"ThinOutCrit=0.15", "ThinOutCrit=-1e308", 1, 0.0, 0,
         "ThinOutCrit=-1e308 is outside the range 0 to 1"},
        {"ThinOutCrit=0.15", "ThinOutCrit=nan", 1, 0.0, 0, "ThinOutCrit=nan is outside the range 0 to 1"},
        {"ThinOutCrit=0.15", "ThinOutCrit=0.4", 1, 0.4, 0, nullptr},
        {"DF3GZBitType=0", "DF3GZBitType=99", 1, 0.15, 2, "DF3GZBitType=99 is outside the range 0 to 2"},
        {"DF3GZBitType=0", "DF3GZBitType=-3", 1, 0.15, 0, "DF3GZBitType=-3 is outside the range 0 to 2"},
        {"DF3GZBitType=0", "DF3GZBitType=1", 1, 0.15, 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        testutil::LogCapture log;
        VolumeBox_cls* read = ReadWithLine(project, c.from, c.to);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->mThinOutFactor.GetInt(), c.factor);
        EXPECT_DOUBLE_EQ(read->mThinOutCrit.GetDouble(), c.crit);
        EXPECT_EQ(read->GetFormat().mDF3GZBitType.GetInt(), c.depth);
        EXPECT_EQ(log.Count("is outside the range"), c.record ? 1 : 0);
        if (c.record) {
            EXPECT_EQ(log.Count(c.record), 1);
        }
    }
}

// A nested volume's size, rim and shape from a project: size and rim are
// fractions of the holding box and the shape is a box or a ball, so a value
// the volume shaders cannot use (NaN, 1e308, 99) is brought into range with
// one record naming the line, and the volume hands the shaders what was kept.
TEST_F(VolumeBoxTest, UnusableNestSizeRimAndTypeAreClampedWithOneRecord) {
    VolumeBox_cls* v = AddVolume("V");
    ASSERT_NE(v, nullptr);
    v->AddModifier("NestedVolume_cls", "NestedVolume");
    const wxString project = Project(*v);
    const struct {
        const char* from;
        const char* to;
        double size, rim;
        int type;
        const char* record; // nullptr: the value is used as written
    } cases[] = {
        {"NestSize=0.5", "NestSize=nan", 0.0, 0.01, 0, "NestSize=nan is outside the range 0 to 1"},
        {"NestSize=0.5", "NestSize=1e308", 1.0, 0.01, 0, "NestSize=1e308 is outside the range 0 to 1"},
        {"NestSize=0.5", "NestSize=-2", 0.0, 0.01, 0, "NestSize=-2 is outside the range 0 to 1"},
        {"NestSize=0.5", "NestSize=0.25", 0.25, 0.01, 0, nullptr},
        {"NestRim=0.01", "NestRim=nan", 0.5, 0.0, 0, "NestRim=nan is outside the range 0 to 1"},
        {"NestRim=0.01", "NestRim=1e308", 0.5, 1.0, 0, "NestRim=1e308 is outside the range 0 to 1"},
        {"NestRim=0.01", "NestRim=0.1", 0.5, 0.1, 0, nullptr},
        {"NestType=0", "NestType=99", 0.5, 0.01, 1, "NestType=99 is outside the range 0 to 1"},
        {"NestType=0", "NestType=-1", 0.5, 0.01, 0, "NestType=-1 is outside the range 0 to 1"},
        {"NestType=0", "NestType=1", 0.5, 0.01, 1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        testutil::LogCapture log;
        VolumeBox_cls* read = ReadWithLine(project, c.from, c.to);
        ASSERT_NE(read, nullptr);
        Attribute_cls* nest = read->FindAttributeByName("NestedVolume", 0);
        ASSERT_NE(nest, nullptr);
        EXPECT_DOUBLE_EQ(nest->FindItem("NestSize=")->GetDouble(), c.size);
        EXPECT_DOUBLE_EQ(nest->FindItem("NestRim=")->GetDouble(), c.rim);
        EXPECT_EQ(nest->FindItem("NestType=")->GetInt(), c.type);
        EXPECT_EQ(read->GetNestedVolumeMode(), c.type);
        EXPECT_EQ(log.Count("is outside the range"), c.record ? 1 : 0);
        if (c.record) {
            EXPECT_EQ(log.Count(c.record), 1);
        }
    }
}

// A chain of volume boxes, each nesting the next, all with the same size,
// rim and shape out of range: each value is told once per box, naming the
// box and the setting, when the project is read; drawing the chain again and
// again tells nothing more, though each draw reads every link below it. A
// value changed later is told once more, under the box's name of the time.
TEST_F(VolumeBoxTest, OutOfRangeNestValuesAreToldOncePerBoxNamingIt) {
    const char* const names[] = {"A", "B", "C", "D"};
    for (const char* name : names) {
        VolumeBox_cls* v = AddVolume(name);
        ASSERT_NE(v, nullptr);
        v->mPath.SetValue(WriteSeries(std::string(name) + "_", 1, 4));
        v->mDataSequence.SetValue("0");
    }
    for (int i = 0; i + 1 < 4; ++i) {
        auto* v = static_cast<VolumeBox_cls*>(gSceneObjCtrl->mRoot.FindByName(names[i]));
        v->AddModifier("NestedVolume_cls", "NestedVolume");
        v->FindAttributeByName("NestedVolume", 0)->FindItem("Target=")->SetValue(names[i + 1]);
    }
    wxString project;
    for (const char* name : names)
        gSceneObjCtrl->mRoot.FindByName(name)->WriteProject(project);
    ASSERT_EQ(project.Replace("NestSize=0.5\n", "NestSize=2\n"), 3u);
    ASSERT_EQ(project.Replace("NestRim=0.01\n", "NestRim=-1\n"), 3u);
    ASSERT_EQ(project.Replace("NestType=0\n", "NestType=7\n"), 3u);
    gSceneObjCtrl->mRoot.DeleteChildren();

    testutil::LogCapture log;
    ProjectReader_cls::ParseText(project);
    const auto told = [&log](const char* volume, const char* setting) {
        return log.Count(
            wxString::Format("Nested volume \"NestedVolume\" of volume \"%s\": %s is outside the "
                             "range 0 to 1",
                             volume, setting)
                .utf8_string());
    };
    for (const char* volume : {"A", "B", "C"}) {
        SCOPED_TRACE(volume);
        EXPECT_EQ(told(volume, "NestSize=2"), 1);
        EXPECT_EQ(told(volume, "NestRim=-1"), 1);
        EXPECT_EQ(told(volume, "NestType=7"), 1);
    }
    EXPECT_EQ(log.Count("is outside the range"), 9);

    std::vector<VolumeBox_cls*> boxes;
    for (const char* name : names)
        boxes.push_back(static_cast<VolumeBox_cls*>(gSceneObjCtrl->mRoot.FindByName(name)));
    for (VolumeBox_cls* v : boxes)
        ASSERT_NE(v, nullptr);
    for (int pass = 0; pass < 3; ++pass)
        for (VolumeBox_cls* v : boxes)
            DrawOnce(*v);
    std::vector<float> sizes, rims;
    boxes[0]->CollectNestParams(sizes, rims);
    EXPECT_EQ(sizes, (std::vector<float>{1, 1, 1}));
    EXPECT_EQ(rims, (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(boxes[0]->GetNestedVolumeMode(), 1);
    EXPECT_EQ(log.Count("is outside the range"), 9) << "told again by a draw";

    boxes[1]->SetName("B2");
    Attribute_cls* link = boxes[1]->FindAttributeByName("NestedVolume", 0);
    ASSERT_NE(link, nullptr);
    link->FindItem("NestSize=")->SetValue("3");
    EXPECT_EQ(told("B2", "NestSize=3"), 1);
    link->FindItem("NestSize=")->SetValue("0.25");
    EXPECT_EQ(log.Count("is outside the range"), 10);
    for (VolumeBox_cls* v : boxes)
        DrawOnce(*v);
    EXPECT_EQ(log.Count("is outside the range"), 10);
}

// Current step by the rules at the ends of the series, driven through the
// preparation the draw runs.
TEST_F(VolumeBoxTest, PreparationPicksTheStepAtTheEndsWithAndWithoutRepeat) {
    const std::string series = WriteSeries("s_", kSteps, 4);
    const std::string single = WriteSeries("one_", 1, 4);
    struct Case {
        const char* what;
        const std::string* path;
        bool sequence;
        int frame;
        double remap; // -1000: no remap
        bool repeat;
        int step;
    };
    const Case cases[] = {
        {"inside the series", &series, true, 3, -1000, false, 3},
        {"frame 12 of 10 steps: the last", &series, true, 12, -1000, false, 9},
        {"remapped to 12 with repeat: 2", &series, true, 0, 12, true, 2},
        {"remapped to -1 with repeat, not clamped: 9", &series, true, 0, -1, true, 9},
        {"remapped to 12 without repeat: the last", &series, true, 0, 12, false, 9},
        {"single file at any frame: step 0", &single, false, 7, -1000, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gSceneObjCtrl->mRoot.DeleteChildren();
        VolumeBox_cls* v = AddVolume("V");
        v->mPath.SetValue(*c.path);
        v->mDataSequence.SetValue(c.sequence ? "1" : "0");
        if (c.remap != -1000) {
            v->AddModifier("SequenceRemap_cls", "SequenceRemap");
            auto* remap = static_cast<SequenceRemap_cls*>(v->FindAttributeByName("SequenceRemap", 0));
            ASSERT_NE(remap, nullptr);
            remap->FindParamGroup("Remap")->SetInitialValues(c.remap, 0, 0, 0);
            remap->mRepeat.SetValue(c.repeat ? "1" : "0");
            remap->mClamp.SetValue(c.remap < 0 ? "0" : "1");
        }
        SetFrame(c.frame);
        DrawOnce(*v);
        EXPECT_EQ(v->GetCurrentRecord().GetStepIndex(), c.step);
        EXPECT_EQ(ShownStep(*v), c.step);
    }
}

TEST_F(VolumeBoxTest, AutoScaleFollowsTheGridOnceAndInfoShowsTheProbedVoxel) {
    const std::string path = dir.Path("wide.df3");
    ASSERT_TRUE(
        testutil::WriteFile(path, testutil::Df3Bytes(256, 128, 64, 1, [](int64_t i) { return i % 7; })));
    VolumeBox_cls* v = AddVolume("V");
    v->mPath.SetValue(path);
    v->mDataSequence.SetValue("0");
    DrawOnce(*v);
    UndoHistory_cls& history = *gUndoHistory;
    const int before = history.GetCount();
    v->ApplyAutoScale();
    const std::vector<double> scale = v->FindParamGroup("Scale", "")->Evaluate(0.0, true);
    ASSERT_GE(scale.size(), 3u);
    EXPECT_EQ(scale[0], 1.0);
    EXPECT_EQ(scale[1], 0.5);
    EXPECT_EQ(scale[2], 0.25);
    const int after = history.GetCount();
    EXPECT_GT(after, before);
    v->ApplyAutoScale();
    EXPECT_EQ(history.GetCount(), after) << "a second press records nothing";

    // Voxel (3, 1, 0) has index 3 + 256 = 259, value 259 % 7 = 0; (5, 0, 0) holds 5.
    v->mInfoIndex.SetValue("5 0 0");
    const wxString five = v->GetInfoText();
    v->mInfoIndex.SetValue("3 1 0");
    const wxString zero = v->GetInfoText();
    EXPECT_NE(five, zero);
    EXPECT_NE(five.Find("256"), wxNOT_FOUND) << five;
}

// The downsizing entries reach the prepared grid through the state copy.
TEST_F(VolumeBoxTest, DownsizingEntriesDivideThePreparedGrid) {
    const std::string path = dir.Path("d.df3");
    ASSERT_TRUE(
        testutil::WriteFile(path, testutil::Df3Bytes(100, 100, 7, 1, [](int64_t i) { return i % 200; })));
    const struct {
        const char* what;
        std::vector<bool> entries; // on or off, each with the defaults
        int nx, nz;
    } cases[] = {
        {"none", {}, 100, 7},
        {"defaults: 50 x 50 x 3", {true}, 50, 3},
        {"two entries divide by 4", {true, true}, 25, 1},
        {"an entry that is off", {false}, 100, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gSceneObjCtrl->mRoot.DeleteChildren();
        VolumeBox_cls* v = AddVolume("V");
        v->mPath.SetValue(path);
        v->mDataSequence.SetValue("0");
        for (size_t i = 0; i < c.entries.size(); ++i) {
            const wxString name = wxString::Format("D%d", static_cast<int>(i));
            v->AddDataProc("VolumeDownsize_cls", name);
            ASSERT_NE(v->FindDataProcByName(name), nullptr);
            v->FindDataProcByName(name)->FindItem("Validity=")->SetValue(c.entries[i] ? "1" : "0");
        }
        DrawOnce(*v);
        EXPECT_EQ(v->GetCurrentRecord().nx, c.nx);
        EXPECT_EQ(v->GetCurrentRecord().nz, c.nz);
    }
}

// Each sub-frame of an export run writes one file; a frame that cannot be
// written ends the run with a warning, and the frame still counts.
TEST_F(VolumeBoxTest, ExportWritesEachFrameAndAFailedWriteStopsTheRun) {
    const testutil::PngHandlerScope png;
    std::vector<wxString> shown;
    testutil::UserMessages warnings;
    warnings.takes = [](UserMessage::Kind kind, const wxString&, const wxString&) {
        return kind == UserMessage::Kind::Warning;
    };
    warnings.onTell = [&shown](UserMessage::Kind, const wxString&, const wxString& text) {
        shown.push_back(text);
    };
    const struct {
        const char* what;
        const char* fileType;
        bool blocked; // a slice file of the frame is in the way
    } cases[] = {
        {"DF3 written", "0", false}, {"slices written", "1", false}, {"a slice in the way", "1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shown.clear();
        testutil::TempDir out;
        gSceneObjCtrl->mRoot.DeleteChildren();
        VolumeBox_cls* v = AddVolume("V");
        v->mPath.SetValue(WriteSeries("e_", 2, 4));
        SetFrame(0);
        DrawOnce(*v);
        v->mPathExporter.SetValue(out.Path(c.fileType[0] == '0' ? "x_0000.df3" : "x_0000.png"));
        v->mExportFileType.SetValue(c.fileType);
        ASSERT_TRUE(v->ToggleExport());
        const wxString name = v->ExportFileName(gTimeCtrl->GetCurrentSubFrameIndex());
        if (c.blocked) {
            ASSERT_TRUE(testutil::WriteFile(VolumeExporter::SliceName(name, 0).utf8_string(), "x"));
        }
        gTimeCtrl->mExportStepDone = false;
        v->Draw(true, false, 0, 0, 0);
        EXPECT_TRUE(gTimeCtrl->mExportStepDone);
        EXPECT_EQ(v->mRunning, !c.blocked);
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        if (c.blocked) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_NE(shown[0].Find("Could not write"), wxNOT_FOUND) << shown[0];
        } else {
            EXPECT_TRUE(shown.empty());
            const wxString written = c.fileType[0] == '0' ? name : VolumeExporter::SliceName(name, 3);
            EXPECT_TRUE(wxFileExists(written)) << written;
        }
        if (v->mRunning) v->ToggleExport();
    }
}

// Reload, release and deletion while the worker may still be building the
// next record: each waits for it (run under ThreadSanitizer too).
TEST_F(VolumeBoxTest, WorkerIsWaitedForByReloadReleaseAndDeletion) {
    const std::string a = WriteSeries("w_", kSteps, 48);
    const std::string b = WriteSeries("v_", kSteps, 4);
    gTimeCtrl->mPlayDirection = 1;
    gPreference->mMemoryLimitMB.SetInt(0);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        VolumeBox_cls* v = AddVolume("V");
        v->mPath.SetValue(a);
        // Both steps loaded, so the worker starts for frame 1.
        SetFrame(1);
        DrawOnce(*v);
        SetFrame(0);
        DrawOnce(*v);
        switch (round) {
        case 0:
            gSceneObjCtrl->mRoot.ReleaseData();
            break;
        case 1:
            v->mPath.SetValue(b);
            SetFrame(1);
            DrawOnce(*v);
            EXPECT_EQ(v->GetCurrentRecord().nx, 4);
            break;
        case 2:
            v->ReloadSequence();
            SetFrame(1);
            DrawOnce(*v);
            EXPECT_EQ(ShownStep(*v), 1);
            break;
        default:
            break;
        }
        gSceneObjCtrl->DeleteByName("V", wxString());
        ASSERT_EQ(gSceneObjCtrl->mRoot.FindByName("V"), nullptr);
    }
}

TEST_F(VolumeBoxTest, NextRecordIsPreparedInTheBackgroundAndSwappedIn) {
    VolumeBox_cls* v = AddVolume("V");
    v->mPath.SetValue(WriteSeries("n_", kSteps, 8));
    // Every step read before playback, so each worker finds its step loaded.
    for (int f = 0; f < kSteps; ++f) {
        SetFrame(f);
        DrawOnce(*v);
    }
    gTimeCtrl->mPlayDirection = 1;
    const VolumeForRender_cls* shown = nullptr;
    for (int frame = 0; frame < 5; ++frame) {
        SetFrame(frame);
        DrawOnce(*v);
        EXPECT_EQ(ShownStep(*v), frame);
        if (frame > 0) {
            EXPECT_NE(&v->GetCurrentRecord(), shown) << "the worker's record is swapped in";
        }
        shown = &v->GetCurrentRecord();
        v->WaitForPrepareNext();
    }
    gTimeCtrl->mPlayDirection = 0;
    SetFrame(2);
    DrawOnce(*v);
    EXPECT_FALSE(v->IsPreparingNext());
    EXPECT_EQ(ShownStep(*v), 2);
}

// Steps whose headers state 16 MB each, played with a 64 MB limit and ten
// steps of read-ahead: the data stay within the limit and the step shown,
// as the idle loop keeps them (release above the limit, prefetch below it).
TEST_F(VolumeBoxTest, ReadAheadStaysWithinTheMemoryLimitAndTheShownStep) {
    const int steps = 10, side = 256;
    const int64_t stepMB = int64_t(side) * side * side / 1048576;
    for (int s = 0; s < steps; ++s) {
        char name[64];
        std::snprintf(name, sizeof name, "big_%04d.df3", s);
        // Six bytes that state the grid; the read fills what is missing.
        const char s0 = static_cast<char>(side >> 8), s1 = static_cast<char>(side & 0xff);
        ASSERT_TRUE(testutil::WriteFile(dir.Path(name), std::string{s0, s1, s0, s1, s0, s1}));
    }
    const long long limitMB = 64;
    gPreference->mMemoryLimitMB.SetValue(wxString::Format("%lld", limitMB));
    gPreference->mPrefetchLength.SetValue("10");
    VolumeBox_cls* v = AddVolume("V");
    v->mPath.SetValue(dir.Path("big_0000.df3"));
    testutil::ReadFinishedReceiver receiver;
    ParentObj_cls& root = gSceneObjCtrl->mRoot;
    auto* seq = static_cast<VolumeSequence_cls*>(v->GetDataSequence());
    int most = 0;
    for (int frame = 0; frame < 6; ++frame) {
        SetFrame(frame);
        DrawOnce(*v);
        for (int idle = 0; idle < 12; ++idle) {
            int dataMB = 0;
            if (!root.KeepDataUnderLimit(limitMB, dataMB)) root.PrefetchData();
            most = std::max(most, seq->CalcMemoryMB());
            for (int wait = 0; wait < 2000 && seq->readsInFlight.load() > 0; ++wait)
                wxMilliSleep(1);
        }
        most = std::max(most, seq->CalcMemoryMB());
    }
    EXPECT_GE(most, 3 * stepMB) << "steps are read ahead up to the limit";
    EXPECT_LE(most, limitMB + stepMB);
    // The read-ahead itself stops at the limit: asked again and again with
    // no release between, it reads no step the limit has no room for.
    seq->ReleaseAll();
    root.DeleteChildren();
    v = AddVolume("W");
    v->mPath.SetValue(dir.Path("big_0000.df3"));
    seq = static_cast<VolumeSequence_cls*>(v->GetDataSequence());
    SetFrame(0);
    DrawOnce(*v);
    most = 0;
    for (int idle = 0; idle < 30; ++idle) {
        root.PrefetchData();
        for (int wait = 0; wait < 2000 && seq->readsInFlight.load() > 0; ++wait)
            wxMilliSleep(1);
        most = std::max(most, seq->CalcMemoryMB());
    }
    EXPECT_GE(most, 3 * stepMB) << "steps are read ahead";
    EXPECT_LE(most, limitMB + stepMB) << "read ahead beyond the limit";
    seq->ReleaseAll();
    gPreference->mMemoryLimitMB.SetValue("1024");
}

// The memory limit for a test, in bytes beyond what is held when it starts;
// the preference's limit again afterwards.
struct AccountLimit {
    explicit AccountLimit(int64_t room) : base(MemoryAccount::HeldBytes()) { Set(room); }
    ~AccountLimit() { MemoryAccount::SetLimitForTesting(-1); }
    void Set(int64_t room) const {
        MemoryAccount::SetLimitForTesting(base + room);
        MemoryAccount::ResetPeak();
    }
    const int64_t base;
};

// One draw of the scene as the 3-D view makes it: the objects prepared in
// the given order, each once.
void DrawScene(const std::vector<VolumeBox_cls*>& order) {
    ParentObj_cls& root = gSceneObjCtrl->mRoot;
    root.ClearDrawnFlags();
    root.ResetDrawFlags();
    root.FlagLinkedTargets();
    for (VolumeBox_cls* v : order) {
        if (v->mVisible.GetInt() == 0) continue;
        v->PrepareDraw(0, 0, true);
        v->mDrawn = 1;
    }
    for (VolumeBox_cls* v : order)
        v->WaitForPrepareNext();
}

bool Shows(VolumeBox_cls& v) {
    return v.GetCurrentRecord().HasVoxels();
}

// Eight volumes of one step each under a limit that holds four shown with
// their 3-D textures: the first four the scene draws are shown, each of the
// others is refused with one record that names it, its size, the limit and
// how to raise it, and the account never passes the limit. Drawn again in any order nothing changes
// and nothing more is told; room made by deleting or hiding a shown volume,
// or by raising the limit, goes to the refused ones in draw order.
TEST_F(VolumeBoxTest, EightVolumesUnderALimitThatHoldsFourShowFourAndTellEachOtherOnce) {
    constexpr int kSide = 64;
    constexpr int64_t kStep = int64_t(kSide) * kSide * kSide;
    std::vector<VolumeBox_cls*> volumes;
    for (int k = 0; k < 8; ++k) {
        const std::string path = dir.Path("box" + std::to_string(k) + ".df3");
        ASSERT_TRUE(testutil::WriteFile(
            path, testutil::Df3Bytes(kSide, kSide, kSide, 1, [k](int64_t) { return 10 * k + 5; })));
        VolumeBox_cls* v = AddVolume(wxString::Format("V%d", k));
        v->mPath.SetValue(path);
        v->mDataSequence.SetValue("0");
        volumes.push_back(v);
    }
    // A step on show and its texture.
    constexpr int64_t kShown = 2 * kStep;
    AccountLimit limit(4 * kShown + kStep / 2);
    testutil::LogCapture log;
    testutil::NoticeLog window;
    controller->AddFrame(&window);
    auto shown = [&] {
        std::string s;
        for (VolumeBox_cls* v : volumes)
            s += v && Shows(*v) ? '1' : '0';
        return s;
    };
    DrawScene(volumes);
    EXPECT_EQ(shown(), "11110000");
    for (int k = 4; k < 8; ++k)
        EXPECT_EQ(log.Count(wxString::Format("\"V%d\": step 0", k).utf8_string()), 1) << k;
    EXPECT_EQ(log.Count("memory limit of"), 4);
    EXPECT_EQ(log.Count("\"Memory Limit(MB)\" on the Performance page"), 4);
    EXPECT_LE(MemoryAccount::PeakBytes(), limit.base + 4 * kShown + kStep / 2);

    // The same scene again, also drawn the other way round: nothing changes,
    // nothing is read and nothing more is told.
    const size_t records = log.messages.size();
    DrawScene(volumes);
    std::vector<VolumeBox_cls*> reversed(volumes.rbegin(), volumes.rend());
    DrawScene(reversed);
    DrawScene(reversed);
    EXPECT_EQ(shown(), "11110000");
    EXPECT_EQ(log.messages.size(), records);

    // Room from a deleted volume goes to the first refused one drawn.
    gSceneObjCtrl->DeleteByName("V1", wxString());
    volumes[1] = nullptr;
    std::vector<VolumeBox_cls*> left;
    for (VolumeBox_cls* v : volumes)
        if (v) left.push_back(v);
    DrawScene(left);
    EXPECT_EQ(shown(), "10111000");
    // A hidden volume's step is no longer shown: the next refused one takes it.
    volumes[2]->mVisible.SetValue("0");
    DrawScene(left);
    DrawScene(left);
    EXPECT_EQ(shown(), "10011100");
    EXPECT_LE(MemoryAccount::PeakBytes(), limit.base + 4 * kShown + kStep / 2);
    // A limit raised for all of them: the idle step asks the view to draw
    // again, and all that are visible are shown.
    int dataMB = 0;
    gSceneObjCtrl->mRoot.KeepDataUnderLimit(gPreference->mMemoryLimitMB.GetInt(), dataMB);
    controller->ProcessRequests();
    limit.Set(8 * kShown);
    gSceneObjCtrl->mRoot.KeepDataUnderLimit(gPreference->mMemoryLimitMB.GetInt(), dataMB);
    EXPECT_NE(std::find(controller->mRequestQueue.begin(), controller->mRequestQueue.end(), "VIEW3D"),
              controller->mRequestQueue.end());
    DrawScene(left);
    EXPECT_EQ(shown(), "10011111");
    controller->RemoveFrame(&window);
    EXPECT_EQ(log.Count("memory limit of"), 4) << "each refused volume was told once";
    // Once each refused volume is shown, the status bar no longer says it is not.
    for (int k = 4; k < 8; ++k) {
        const std::string named = wxString::Format("\"V%d\": step 0", k).utf8_string();
        int withdrawn = 0;
        for (const wxString& w : window.withdrawn)
            if (w.StartsWith("0|") && w.Contains(named) && log.Contains(w.Mid(2).utf8_string())) ++withdrawn;
        EXPECT_EQ(withdrawn, 1) << named;
    }
    EXPECT_LE(MemoryAccount::PeakBytes(), limit.base + 8 * kShown);
}

// Halfway between two steps of a series, one of them refused for being
// larger than the whole memory limit: the refused step is no data, neither
// blended nor compared with the other. A refused second step leaves the
// first shown as it is; a refused first step shows nothing. Either way the
// only record is the refusal, naming its step and file; two steps that are
// read and differ in size are told with both their files.
TEST_F(VolumeBoxTest, ARefusedStepIsNeitherBlendedNorComparedAndRecordsNameTheirFiles) {
    AccountLimit limit(64 * 1024);
    // A side whose step is larger than the whole limit, whatever is held.
    int big = 32;
    while (int64_t(big) * big * big <= MemoryAccount::LimitBytes())
        big *= 2;
    const auto write = [&](const char* name, int n, int value) {
        EXPECT_TRUE(testutil::WriteFile(dir.Path(name),
                                        testutil::Df3Bytes(n, n, n, 1, [value](int64_t) { return value; })));
        return dir.Path(name);
    };
    const std::string bigText = std::to_string(big);
    const struct {
        const char* what;
        const char* stem;
        int side[2];
        int shown;   // the step shown unblended, -100: nothing
        int refused; // the step told, -1: none
        bool differ; // the two read steps told to differ
    } cases[] = {
        {"second step over the limit", "a_", {16, big}, 0, 1, false},
        {"first step over the limit", "b_", {big, 16}, -100, 0, false},
        {"both read, of two sizes", "c_", {16, 8}, 0, -1, true},
    };
    gTimeCtrl->mSubFrameMax.SetValue("2");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gSceneObjCtrl->mRoot.DeleteChildren();
        std::string paths[2];
        for (int k = 0; k < 2; ++k)
            paths[k] = write((std::string(c.stem) + "000" + std::to_string(k) + ".df3").c_str(), c.side[k],
                             10 * k + 5);
        VolumeBox_cls* v = AddVolume("V");
        v->mPath.SetValue(paths[0]);
        v->mDataSequence.SetValue("1");
        // Frame 0, sub-frame 1 of 2: halfway from step 0 to step 1.
        SetFrame(0);
        gTimeCtrl->mSubFrameCurrent.SetValue("1");
        testutil::LogCapture log;
        DrawOnce(*v);
        DrawOnce(*v);
        wxLog::FlushActive();
        EXPECT_EQ(ShownStep(*v), c.shown);
        if (c.shown >= 0) {
            EXPECT_EQ(v->GetCurrentRecord().data8[v->GetCurrentRecord().VoxelCount() - 1], 10 * c.shown + 5)
                << "blended";
        }
        EXPECT_EQ(log.Count("default data"), 0);
        EXPECT_EQ(log.Count("differ in size or depth"), c.differ ? 1 : 0);
        for (const std::string& m : log.messages) {
            if (m.find("differ in size or depth") == std::string::npos) continue;
            EXPECT_NE(m.find(paths[0] + " and " + paths[1] + " differ"), std::string::npos) << m;
        }
        if (c.refused >= 0) {
            const std::string told = "\"V\": step " + std::to_string(c.refused) + " (" + paths[c.refused] +
                                     ", " + bigText + " x " + bigText + " x " + bigText +
                                     " voxels, 8-bit) needs ";
            EXPECT_EQ(log.Count(told), 1) << (log.messages.empty() ? "" : log.messages[0]);
            EXPECT_EQ(log.Count("more than the memory limit of"), 1);
            EXPECT_EQ(log.Count("; it is not shown: raise \"Memory Limit(MB)\""), 1);
            const VolumeSnap_cls* refused = v->GetSequence().GetSnap(c.refused);
            ASSERT_NE(refused, nullptr);
            EXPECT_EQ(refused->ChargedBytes(), 0) << "nothing of it is held";
            EXPECT_EQ(refused->data8, nullptr);
        } else {
            EXPECT_EQ(log.Count("memory limit"), 0);
        }
    }
    gTimeCtrl->mSubFrameCurrent.SetValue("0");
}

// Three series played under a limit that holds their three shown steps with
// their 3-D textures and half of another step: every frame shows every
// series at its own step, read-ahead taking only what is left, and the
// account never passes the limit.
TEST_F(VolumeBoxTest, ThreeSeriesPlayedUnderASmallLimitShowEveryStepWithinIt) {
    constexpr int kSide = 32;
    constexpr int64_t kStep = int64_t(kSide) * kSide * kSide;
    std::vector<VolumeBox_cls*> volumes;
    for (int k = 0; k < 3; ++k) {
        const std::string stem = "s" + std::to_string(k) + "_";
        for (int s = 0; s < kSteps; ++s) {
            char name[64];
            std::snprintf(name, sizeof name, "%s%04d.df3", stem.c_str(), s);
            ASSERT_TRUE(
                testutil::WriteFile(dir.Path(name), testutil::Df3Bytes(kSide, kSide, kSide, 1,
                                                                       [s](int64_t) { return 10 * s + 5; })));
        }
        VolumeBox_cls* v = AddVolume(wxString::Format("S%d", k));
        v->mPath.SetValue(dir.Path(stem + "0000.df3"));
        volumes.push_back(v);
    }
    gTimeCtrl->mFrameMax.SetInt(kSteps);
    gPreference->mPrefetchLength.SetValue("10");
    testutil::ReadFinishedReceiver receiver;
    // A step on show and its texture.
    constexpr int64_t kShown = 2 * kStep;
    AccountLimit limit(3 * kShown + kStep / 2);
    ParentObj_cls& root = gSceneObjCtrl->mRoot;
    gTimeCtrl->mPlayDirection = 1;
    for (int cycle = 0; cycle < 2 * kSteps + 3; ++cycle) {
        const int frame = cycle % kSteps;
        SetFrame(frame);
        DrawScene(volumes);
        for (VolumeBox_cls* v : volumes) {
            EXPECT_EQ(ShownStep(*v), frame) << v->GetName() << ", cycle " << cycle;
        }
        // The idle steps: release, read ahead, and the reads it started.
        for (int idle = 0; idle < 3; ++idle) {
            int dataMB = 0;
            if (!root.KeepDataUnderLimit(gPreference->mMemoryLimitMB.GetInt(), dataMB)) root.PrefetchData();
            for (VolumeBox_cls* v : volumes)
                for (const auto& snap : v->GetSequence().snaps)
                    if (snap) snap->WaitForRead();
        }
        EXPECT_LE(MemoryAccount::PeakBytes(), limit.base + 3 * kShown + kStep / 2) << "cycle " << cycle;
    }
    gTimeCtrl->mPlayDirection = 0;
}

TEST_F(VolumeBoxTest, ObjectAndFormatRoundTripThroughTheProjectAlsoAfterRename) {
    VolumeBox_cls* v = AddVolume("V");
    v->mPath.SetValue("/data/run/v_0000.df3");
    v->mQuality.SetValue("64");
    v->mShader.SetValue("2");
    v->mInfoIndex.SetValue("1 2 3");
    VolumeFormat_cls& f = v->GetFormat();
    f.mDF3GZBitType.SetValue("1");
    f.mVDBGridName.SetValue("temperature");
    f.mVDBBoxSize.SetValue("64 32 16");
    f.mVDBUseInactive.SetValue("1");
    v->AddModifier("SequenceRemap_cls", "SequenceRemap");
    v->AddModifier("NestedVolume_cls", "NestedVolume");
    v->FindAttributeByName("NestedVolume", 0)->FindItem("Target=")->SetValue("Inner");
    v->AddDataProc("VolumeDownsize_cls", "VolumeDownsize");
    v->FindDataProcByName("VolumeDownsize")->FindItem("DownsizeY=")->SetValue("3");

    for (const char* name : {"V", "Renamed"}) {
        SCOPED_TRACE(name);
        if (wxString(name) != "V") v->SetName(name);
        EXPECT_EQ(v->GetFormat().GetListName(), wxString("SceneObj::") + name + "::Format");
        const wxString text = Project(*v);
        EXPECT_NE(text.Find("VDBGridName=temperature"), wxNOT_FOUND) << text;
        gSceneObjCtrl->mRoot.DeleteChildren();
        ProjectReader_cls::ParseText(text);
        auto* read = static_cast<VolumeBox_cls*>(gSceneObjCtrl->mRoot.FindByName(name));
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->GetClassName(), "VolumeBox_cls");
        EXPECT_EQ(read->GetFormat().mVDBGridName.GetValue(), "temperature");
        EXPECT_EQ(read->GetFormat().mVDBBoxSize.GetValue(), "64 32 16");
        EXPECT_EQ(read->GetFormat().mDF3GZBitType.GetValue(), "1");
        EXPECT_EQ(read->GetFormat().mVDBUseInactive.GetValue(), "1");
        EXPECT_EQ(AttributeNames(*read), "Material,ColorCurve,SequenceRemap,NestedVolume");
        ASSERT_NE(read->FindDataProcByName("VolumeDownsize"), nullptr);
        EXPECT_EQ(read->FindDataProcByName("VolumeDownsize")->FindItem("DownsizeY=")->GetValue(), "3");
        EXPECT_EQ(Project(*read), text);
        v = read;
    }
}

} // namespace

namespace {

// The coordinate entry's code holds tabs, line feeds and a backslash; its
// radius is animated; the mask and the trimming carry their own ranges.
TEST_F(VolumeBoxTest, CoordinateMaskAndTrimmingEntriesRoundTripAlsoAfterRename) {
    VolumeBox_cls* v = AddVolume("V");
    v->AddModifier("VolumeCoord_cls", "VolumeCoordinate");
    v->AddModifier("VolumeMask_cls", "VolumeMask");
    v->AddModifier("Trimming_cls", "Trimming");
    Attribute_cls* coord = v->FindAttributeByName("VolumeCoordinate", 0);
    Attribute_cls* mask = v->FindAttributeByName("VolumeMask", 0);
    Attribute_cls* trim = v->FindAttributeByName("Trimming", 0);
    ASSERT_NE(coord, nullptr);
    ASSERT_NE(mask, nullptr);
    ASSERT_NE(trim, nullptr);
    const wxString code = "vec3 GetDeformCoord(vec3 vecOrg){\n\treturn vecOrg * #p0#; // a\\b\n}\n";
    coord->FindItem("CoordType=")->SetValue("1");
    coord->FindItem("CustomCoord=")->SetValue(code);
    const double radius[10] = {0, 0.25, 1, 0, 0, 0.5, 0.5, 0.75, 0, 0};
    coord->FindParamGroup("R Min/Max")->LoadKeyTable(2, radius);
    coord->FindParamGroup("Custom")->SetInitialValues(2, 3, 4, 0);
    mask->FindItem("MaskType=")->SetValue("1");
    mask->FindItem("Validity=")->SetValue("0");
    mask->FindParamGroup("Y Min/Max")->SetInitialValues(0.125, 0.625, 0, 0);
    trim->FindParamGroup("X Min/Max")->SetInitialValues(0, 0.5, 0, 0);

    for (const char* name : {"V", "Renamed"}) {
        SCOPED_TRACE(name);
        if (wxString(name) != "V") v->SetName(name);
        EXPECT_EQ(v->FindAttributeByName("VolumeCoordinate", 0)->GetListName(),
                  wxString("SceneObj::") + name + "::VolumeCoordinate");
        const wxString text = Project(*v);
        gSceneObjCtrl->mRoot.DeleteChildren();
        // Read as the program reads what it wrote: with the marker line.
        ProjectReader_cls::ParseText(wxString(kConfTextMarker) + "\n" + text);
        auto* read = static_cast<VolumeBox_cls*>(gSceneObjCtrl->mRoot.FindByName(name));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(AttributeNames(*read), "Material,ColorCurve,VolumeCoordinate,VolumeMask,Trimming");
        Attribute_cls* c = read->FindAttributeByName("VolumeCoordinate", 0);
        Attribute_cls* m = read->FindAttributeByName("VolumeMask", 0);
        ASSERT_NE(c, nullptr);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(c->GetClassName(), "VolumeCoord_cls");
        EXPECT_EQ(c->FindItem("CustomCoord=")->GetValue(), code);
        EXPECT_EQ(c->FindParamGroup("R Min/Max")->Evaluate(0.5, true), (std::vector<double>{0.5, 0.75}));
        EXPECT_EQ(m->FindItem("MaskType=")->GetInt(), 1);
        EXPECT_FALSE(m->IsSwitchedOn());
        // The switched-off mask is no valid entry; the coordinates are.
        EXPECT_EQ(read->GetVolumeCoord(), c);
        EXPECT_EQ(read->GetVolumeMask(), nullptr);
        EXPECT_EQ(Project(*read), text);
        v = read;
    }
}

} // namespace
