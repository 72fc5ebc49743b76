// The modifiers that act on whole scene objects: array copies, tracking and
// the texture space, on generated boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "common/globalsfixture.h"
#include "common/logcapture.h"
#include "common/particlefiles.h"
#include "common/tempdir.h"
#include "common/testkinds.h"
#include "core/clsmatrix44d.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"
#include "modifier/clsarraycopy.h"
#include "modifier/clsarraycopypanel.h"
#include "modifier/clsmodifierscene.h"
#include "modifier/clstexspacemod.h"
#include "modifier/clstexspacemodpanel.h"
#include "modifier/clstracking.h"
#include "modifier/clstrackingpanel.h"
#include "param/clsdrawitem.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "simdata/clsparticleformat.h"
#include "simdata/clsparticleformatdesc.h"

namespace {

using testkinds::TestBox;

// Puts generated boxes and particle objects under the global scene root, gives them modifiers by
// class name and checks the matrices or draw records that come out. Array copies are read from the
// records they add, tracking from the rows of the object's world matrix, and texture space from a
// coordinate sent through the combined transform. Scene, clock, undo history and scene access are
// global, so the tests clear or restore what they change. The last test takes all three modifiers
// through project text, their panels and undo.
class ObjectModifierTest : public testutil::GlobalsFixture {
protected:
    // The base class goes first because the next line already uses gSceneObjCtrl.
    void SetUp() override {
        GlobalsFixture::SetUp();
        gSceneObjCtrl->mRoot.DeleteChildren();
        kinds = std::make_unique<testkinds::Scope>();
    }
    // The objects are deleted while the globals and the test kinds still exist; kinds is released
    // last.
    void TearDown() override {
        gSceneObjCtrl->mRoot.DeleteChildren();
        GlobalsFixture::TearDown();
        kinds.reset();
    }
    // The root owns the box. The name matters, since tracking finds its target by it and project
    // reading finds the object again by it.
    TestBox* AddBox(const wxString& name, double x = 0, double y = 0, double z = 0) {
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        TestBox* box = root->AppendChild(std::make_unique<TestBox>(root, name));
        box->FindParamGroup("Position", "")->SetInitialValues(x, y, z, 0);
        return box;
    }
    // The modifier is looked up again by name, so the name must be unique within the object. The
    // cast is unchecked: className has to name the class T.
    template <class T> static T* Add(SceneObj_cls& o, const char* className, const char* name) {
        o.AddModifier(className, name);
        return static_cast<T*>(o.FindAttributeByName(name, 0));
    }
    // Returns the object's properties as text, so that two states can be compared as a whole.
    static wxString Props(SceneObj_cls& o) {
        wxString s;
        o.WriteProperties(s);
        return s;
    }

    std::unique_ptr<testkinds::Scope> kinds;
};

struct Offset {
    float x, y, z;
};

// Takes the translation of each draw record, which sits in elements 12 to 14 of the matrix.
std::vector<Offset> Offsets(const std::vector<DrawItem>& items) {
    std::vector<Offset> v;
    for (const DrawItem& d : items)
        v.push_back(
            {float(d.mCopyTransform.m[12]), float(d.mCopyTransform.m[13]), float(d.mCopyTransform.m[14])});
    return v;
}

// ---------------------------------------------------------------- array copy

TEST_F(ObjectModifierTest, ArrayCopyRecordsFollowTheRanges) {
    struct Case {
        const char* name;
        double xMin, xMax;
        // 0 steps along the object's own axes, 1 along those of its parent.
        int coord;
        double turnZ;
        bool valid;
        std::vector<Offset> offsets;
    };
    // The maximum is exclusive and the default step along X' is 2. A range of 0 to 3 covers cells
    // 0, 1 and 2; cell 0 is the object itself, which leaves copies at 2 and 4. Limits are rounded
    // first: 0.5 and 2.49 become 1 and 2, so cell 1 alone remains, at 2. Y and Z keep their
    // default range of one cell.
    const Case cases[] = {
        {"defaults: no copy", 0, 1, 1, 0, true, {}},
        {"two copies along X'", 0, 3, 1, 0, true, {{2, 0, 0}, {4, 0, 0}}},
        {"the cell (0, 0, 0) is never a copy", -1, 2, 1, 0, true, {{-2, 0, 0}, {2, 0, 0}}},
        {"min 0.5 is 1, max 2.49 is 2", 0.5, 2.49, 1, 0, true, {{2, 0, 0}}},
        {"local axes turn with the object", 0, 2, 0, 90, true, {{0, 2, 0}}},
        {"parent axes do not", 0, 2, 1, 90, true, {{2, 0, 0}}},
        {"switched off", 0, 3, 1, 0, false, {}},
        {"NaN maximum", 0, std::nan(""), 1, 0, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestBox* box = AddBox("Box");
        box->FindParamGroup("RotationEuler", "")->SetInitialValues(0, 0, c.turnZ, 0);
        auto* copy = Add<ArrayCopy_cls>(*box, "ArrayCopy_cls", "ArrayCopy");
        ASSERT_NE(copy, nullptr);
        copy->FindParamGroup("X Min/Max")->SetInitialValues(c.xMin, c.xMax, 0, 0);
        copy->mCoord.SetInt(c.coord);
        copy->mValidity.SetValue(c.valid ? "1" : "0");
        std::vector<DrawItem> items;
        // The 7 is an arbitrary marker that has to come back as mCopyIndex in the records.
        copy->GetCopyOffsets(*box, items, 7);
        const std::vector<Offset> got = Offsets(items);
        // The sizes must agree before the loop, which uses one index for both lists.
        ASSERT_EQ(got.size(), c.offsets.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, c.offsets[i].x, 1e-4);
            EXPECT_NEAR(got[i].y, c.offsets[i].y, 1e-4);
            EXPECT_NEAR(got[i].z, c.offsets[i].z, 1e-4);
            // Copy numbers run without a gap although the middle cell is skipped: with the range
            // -1 to 2 the copies at -2 and 2 are numbers 0 and 1.
            EXPECT_EQ(items[i].mCopyNumber, int(i));
            EXPECT_EQ(items[i].mCopyIndex, 7);
            EXPECT_EQ(items[i].mObject, box);
        }
        // The next round adds another box under the same name, so this one has to go first.
        gSceneObjCtrl->mRoot.DeleteChildren();
    }
}

TEST_F(ObjectModifierTest, ArrayCopyRangesAreBoundedAndCapped) {
    testutil::LogCapture log;
    TestBox* box = AddBox("Box");
    auto* copy = Add<ArrayCopy_cls>(*box, "ArrayCopy_cls", "ArrayCopy");
    copy->mCoord.SetInt(1);
    // A minimum of -100 is taken as -30.
    copy->FindParamGroup("X Min/Max")->SetInitialValues(-100, 1, 0, 0);
    std::vector<DrawItem> items;
    copy->GetCopyOffsets(*box, items, 1);
    // Cells -30 to 0 without cell 0 make 30 copies, and the first lies at -30 * 2 = -60.
    ASSERT_EQ(items.size(), 30u);
    EXPECT_NEAR(items[0].mCopyTransform.m[12], -60.0, 1e-6);
    // A maximum of 1e9 makes at most the cap, told once.
    copy->FindParamGroup("X Min/Max")->SetInitialValues(0, 1e9, 0, 0);
    copy->FindParamGroup("Y Min/Max")->SetInitialValues(0, 1e9, 0, 0);
    // The second round repeats the capped request to show that the message is not given again. The
    // list is emptied first, so that the size is that of one call.
    for (int round = 0; round < 2; ++round) {
        items.clear();
        copy->GetCopyOffsets(*box, items, 1);
        EXPECT_EQ(items.size(), size_t(ArrayCopy_cls::kMaxCopies));
    }
    EXPECT_EQ(log.Count("more than"), 1);
}

// Each modifier has one copy cell beside the object, and the two do not multiply: the result is
// three records, not four, and no copy at 1 + 10 + 20 = 31.
TEST_F(ObjectModifierTest, TwoArrayCopiesEachDisplaceByTheirOwnOffset) {
    TestBox* box = AddBox("Box", 1, 0, 0);
    for (const char* name : {"A", "B"}) {
        auto* copy = Add<ArrayCopy_cls>(*box, "ArrayCopy_cls", name);
        copy->mCoord.SetInt(1);
        copy->FindParamGroup("X Min/Max")->SetInitialValues(0, 2, 0, 0);
        copy->FindParamGroup("X' Axis")->SetInitialValues(name[0] == 'A' ? 10 : 20, 0, 0, 0);
    }
    const std::vector<DrawItem> items = box->BuildDrawItems();
    ASSERT_EQ(items.size(), 3u);
    std::vector<double> x;
    for (const DrawItem& d : items) {
        // The world matrix includes a copy's offset between BeginCopyDraw and EndCopyDraw. The
        // calls must be paired, or the offset would still be there when the next record is
        // measured.
        box->BeginCopyDraw(d);
        x.push_back(box->GetWorldMatrix(0).At(3, 0));
        box->EndCopyDraw();
    }
    // The copies come in the order of their modifiers, 1 + 10 and 1 + 20, and the object itself
    // comes last at 1.
    EXPECT_EQ(x, (std::vector<double>{11, 21, 1}));
}

// ---------------------------------------------------------------- tracking

double Dot(const Matrix44d_cls& m, int row, const double v[3]) {
    // Rows 0 to 2 of a world matrix are the object's axes. With unit vectors the result is the
    // cosine of the angle: 1 means pointing at v, -1 means pointing away.
    return m.At(row, 0) * v[0] + m.At(row, 1) * v[1] + m.At(row, 2) * v[2];
}

TEST_F(ObjectModifierTest, TrackingPointsTheChosenAxisAtTheTarget) {
    // The difference (3, 4, 0) has length 5, which gives (0.6, 0.8, 0).
    const double to[3] = {0.6, 0.8, 0.0}; // from (1, 1, 0) to (4, 5, 0)
    struct Case {
        const char* name;
        int base;
        int row;     // the axis that must point at the target
        double sign; // +1 that axis, -1 its negative
    };
    // For X and Z the plus setting turns the axis itself toward the target. For Y the expected
    // sign is the other way round: setting 2, "+Y", leaves the Y axis pointing away, and setting 3
    // points it at the target.
    const Case cases[] = {
        {"+X", 0, 0, 1}, {"-X", 1, 0, -1}, {"+Y", 2, 1, -1},
        {"-Y", 3, 1, 1}, {"+Z", 4, 2, 1},  {"-Z", 5, 2, -1},
    };
    // The top direction settles the roll about the aimed axis and must not disturb the aim, so the
    // six directions are tried with all three settings, 18 combinations in total.
    for (int top = 0; top < 3; ++top)
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(top);
            TestBox* a = AddBox("A", 1, 1, 0);
            AddBox("B", 4, 5, 0);
            auto* track = Add<Tracking_cls>(*a, "Tracking_cls", "Tracking");
            track->mTarget.SetValue("B");
            track->mBaseDirection.SetInt(c.base);
            track->mBaseTopDirection.SetInt(top);
            const Matrix44d_cls w = a->GetWorldMatrix(0);
            EXPECT_NEAR(Dot(w, c.row, to), c.sign, 1e-6);
            // Row 3 is the position: tracking turns the object but must not move it.
            EXPECT_NEAR(w.At(3, 0), 1.0, 1e-12);
            gSceneObjCtrl->mRoot.DeleteChildren();
        }
}

TEST_F(ObjectModifierTest, TrackingEdgeCasesKeepAFiniteFrame) {
    struct Case {
        const char* name;
        // Runs after the common set-up of the round, so it can override a setting made there.
        std::function<void(TestBox& a, Tracking_cls& t)> setUp;
        double xAxis[3]; // the object's X axis afterwards
    };
    // B lies at (-5, 0, 0), straight behind A's X axis. Halfway between (1, 0, 0) and (-1, 0, 0)
    // is the zero vector, and with A moved onto B the difference is zero as well. Neither can be
    // normalised, so the object has to keep its own axes instead of filling the matrix with NaN.
    const Case cases[] = {
        {"switched off", [](TestBox&, Tracking_cls& t) { t.mValidity.SetValue("0"); }, {1, 0, 0}},
        {"no such target", [](TestBox&, Tracking_cls& t) { t.mTarget.SetValue("Nobody"); }, {1, 0, 0}},
        {"influence 0.5 between opposite directions",
         [](TestBox&, Tracking_cls& t) { t.FindParamGroup("Influence")->SetInitialValues(0.5, 0, 0, 0); },
         {1, 0, 0}},
        {"target at the object's position",
         [](TestBox& a, Tracking_cls&) { a.FindParamGroup("Position", "")->SetInitialValues(-5, 0, 0, 0); },
         {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestBox* a = AddBox("A");
        AddBox("B", -5, 0, 0);
        auto* track = Add<Tracking_cls>(*a, "Tracking_cls", "Tracking");
        track->mTarget.SetValue("B");
        track->mBaseDirection.SetInt(0);
        track->mBaseTopDirection.SetInt(0);
        c.setUp(*a, *track);
        const Matrix44d_cls w = a->GetWorldMatrix(0);
        for (double v : w.m)
            EXPECT_TRUE(std::isfinite(v));
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(w.At(0, k), c.xAxis[k], 1e-9);
        gSceneObjCtrl->mRoot.DeleteChildren();
    }
}

// A's matrix needs B's position and B's matrix needs A's, so without a stop the two would call
// each other forever.
TEST_F(ObjectModifierTest, MutualTrackingEndsAfterOneLevel) {
    TestBox* a = AddBox("A", 0, 0, 0);
    TestBox* b = AddBox("B", 2, 0, 0);
    auto* ta = Add<Tracking_cls>(*a, "Tracking_cls", "Tracking");
    auto* tb = Add<Tracking_cls>(*b, "Tracking_cls", "Tracking");
    ta->mTarget.SetValue("B");
    tb->mTarget.SetValue("A");
    for (Tracking_cls* t : {ta, tb}) {
        t->mBaseDirection.SetInt(0);
        t->mBaseTopDirection.SetInt(2);
    }
    // A at 0 looks along +X to B at 2, and B looks back along -X.
    EXPECT_NEAR(a->GetWorldMatrix(0).At(0, 0), 1.0, 1e-9);
    EXPECT_NEAR(b->GetWorldMatrix(0).At(0, 0), -1.0, 1e-9);
    // The busy counters must be back at 0 after use, or a later evaluation would find the modifier
    // still marked as running.
    EXPECT_EQ(ta->mBusy.load(), 0);
    EXPECT_EQ(tb->mBusy.load(), 0);
}

TEST_F(ObjectModifierTest, TrackingLeavesTheTargetsCopyOffsetAsItWas) {
    TestBox* a = AddBox("A");
    TestBox* b = AddBox("B", 0, 5, 0);
    auto* track = Add<Tracking_cls>(*a, "Tracking_cls", "Tracking");
    track->mTarget.SetValue("B");
    track->mBaseDirection.SetInt(0);
    // B is drawn as a copy 10 along X while A's matrix is computed.
    DrawItem copy;
    copy.mObject = b;
    copy.mCopyTransform.m[12] = 10.0;
    copy.mCopyIndex = b->GetFirstModifierIndex();
    b->BeginCopyDraw(copy);
    // Taken while the copy offset is active; evaluating A must give B back in exactly this state.
    const double before = b->GetWorldMatrix(0).At(3, 0);
    const Matrix44d_cls w = a->GetWorldMatrix(0);
    // A aims at B itself, not at the copy.
    EXPECT_NEAR(w.At(0, 1), 1.0, 1e-9);
    EXPECT_EQ(b->GetWorldMatrix(0).At(3, 0), before);
    EXPECT_EQ(b->mCopyTransform.m[12], 10.0);
    // Ends the copy drawing begun above, so that B's offset does not outlast the check.
    b->EndCopyDraw();
}

// A particle target seen through the scene access: particle k at (k, 0, 0),
// IDs 100 + k, ten particles.
bool gIsParticle(const SceneObj_cls&) {
    return true;
}
// ID 103 gives index 3, while ID 3 gives -97 and is refused. On refusal out is left untouched, so
// the caller must check the result.
bool gParticleAt(SceneObj_cls&, long long k, bool byId, double out[3]) {
    const long long index = byId ? k - 100 : k;
    if (index < 0 || index >= 10) return false;
    out[0] = double(index), out[1] = out[2] = 0.0;
    return true;
}

TEST_F(ObjectModifierTest, TrackingAimsAtAParticleByIndexOrId) {
    // The scene access is global. The old one is kept and put back at the end, and an early return
    // in between would leave the test functions installed for later tests.
    const ModifierSceneAccess saved = GetModifierSceneAccess();
    // Starting from a copy keeps the other access functions as they were; two of them are
    // replaced.
    ModifierSceneAccess access = saved;
    access.isParticle = gIsParticle;
    access.particlePosition = gParticleAt;
    SetModifierSceneAccess(access);
    struct Case {
        const char* name;
        int type;
        long long target;
        double aim[3]; // direction from A at (0, 4, 0)
    };
    // The particle object B sits at (2, 0, 0); particle 3 is at (5, 0, 0).
    const Case cases[] = {
        {"index", 1, 3, {0.7808688, -0.6246950, 0}},
        {"ID", 2, 103, {0.7808688, -0.6246950, 0}},
        {"index beyond the count: the object's origin", 1, 30, {0.4472136, -0.8944272, 0}},
        {"absent ID", 2, 3, {0.4472136, -0.8944272, 0}},
        {"as object", 0, 3, {0.4472136, -0.8944272, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestBox* a = AddBox("A", 0, 4, 0);
        AddBox("B", 2, 0, 0);
        auto* track = Add<Tracking_cls>(*a, "Tracking_cls", "Tracking");
        track->mTarget.SetValue("B");
        track->mBaseDirection.SetInt(0);
        track->mParticleTargetType.SetInt(c.type);
        track->mParticleTarget.SetInt(c.target);
        const Matrix44d_cls w = a->GetWorldMatrix(0);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(w.At(0, k), c.aim[k], 1e-6);
        gSceneObjCtrl->mRoot.DeleteChildren();
    }
    SetModifierSceneAccess(saved);
}

// A real particle object over a generated series of two steps: the tracking
// aims at the chosen particle of the step the current frame shows, through
// the scene access the program installs.
TEST_F(ObjectModifierTest, TrackingFollowsAParticleOfARealSeries) {
    testutil::TempDir dir;
    ParticleFormat_cls format(nullptr, "F");
    ParticleFormatDesc_cls desc;
    // The files are written with the layout of a default format, which a newly made particle
    // object is expected to read without further settings.
    desc.Assign(format, false);
    std::vector<testutil::ParticleData> series;
    for (int s = 0; s < 2; ++s) {
        // The second argument differs for the two steps, so aiming at the particle of the wrong
        // step would show. With 8 particles the last index is 7, which puts index 8 beyond the
        // count.
        series.push_back(testutil::RandomParticles(8, 40u + static_cast<unsigned>(s), static_cast<float>(s)));
        ASSERT_TRUE(testutil::WriteFile(dir.Path(s == 0 ? "t_0000.dat" : "t_0001.dat"),
                                        testutil::BinaryParticleFile(desc, series.back())));
    }
    // The clock is shared by the whole program, so its settings are saved here and written back
    // after the loop.
    const wxString savedFrameMax = gTimeCtrl->mFrameMax.GetValue();
    const wxString savedFrame = gTimeCtrl->mFrameCurrent.GetValue();
    const wxString savedSub = gTimeCtrl->mSubFrameMax.GetValue();
    gTimeCtrl->mFrameMax.SetValue("1");
    // With one sub-frame per step, frame 0 shows the first file and frame 1 the second.
    gTimeCtrl->mSubFrameMax.SetValue("1");
    struct Case {
        const char* name;
        int frame;
        int type; // 0 as an object, 1 by index
        long long target;
        int particle; // the particle aimed at; -1 the object's origin
    };
    const Case cases[] = {
        {"index at frame 0", 0, 1, 5, 5},
        {"index at frame 1", 1, 1, 5, 5},
        {"index beyond the count: the object's origin", 1, 1, 8, -1},
        {"as object", 0, 0, 5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        std::unique_ptr<SceneObj_cls> made = SceneObjFactory::Create("Particle_cls", root, "ANY", "P");
        ASSERT_TRUE(made);
        // The root takes ownership; the factory returns the base type, so the pointer is cast back
        // for access to mPath.
        auto* particles = static_cast<Particle_cls*>(root->AppendChild(std::move(made)));
        // The path names the first file in both frames: the object has to find t_0001.dat for
        // frame 1 by itself.
        particles->mPath.SetValue(dir.Path("t_0000.dat"));
        particles->FindParamGroup("Position", "")->SetInitialValues(1, -2, 3, 0);
        TestBox* a = AddBox("A", 20, 20, 20);
        auto* track = Add<Tracking_cls>(*a, "Tracking_cls", "Tracking");
        track->mTarget.SetValue("P");
        track->mBaseDirection.SetInt(0);
        track->mParticleTargetType.SetInt(c.type);
        track->mParticleTarget.SetInt(c.target);
        gTimeCtrl->mFrameCurrent.SetValue(wxString::Format("%d", c.frame));

        // Starts with the vector from A to the origin of P, (-19, -22, -17). P is neither turned
        // nor scaled, so a particle's file position can simply be added.
        double aim[3] = {1 - 20.0, -2 - 20.0, 3 - 20.0};
        if (c.particle >= 0)
            for (int k = 0; k < 3; ++k)
                aim[k] += series[static_cast<size_t>(c.frame)].xyz[3 * static_cast<size_t>(c.particle) + k];
        const double length = std::sqrt(aim[0] * aim[0] + aim[1] * aim[1] + aim[2] * aim[2]);
        const Matrix44d_cls w = a->GetWorldMatrix(0);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(w.At(0, k), aim[k] / length, 1e-5) << k;
        gSceneObjCtrl->mRoot.DeleteChildren();
    }
    gTimeCtrl->mFrameMax.SetValue(savedFrameMax);
    gTimeCtrl->mSubFrameMax.SetValue(savedSub);
    gTimeCtrl->mFrameCurrent.SetValue(savedFrame);
}

// Tracking by ID through a real particle object: a generated series whose
// IDs are not the indices, prepared through the data processors and the
// modifier pass, aims at the particle that carries the ID in the frame shown.
TEST_F(ObjectModifierTest, TrackingFollowsAParticleIdThroughTheModifierPass) {
    testutil::TempDir dir;
    struct Case {
        const char* name;
        int frame, subFrame; // of two sub-frames a step
        long long id;
        // Set to 2, it keeps the even IDs in the cases below.
        int downsize;       // by ID; 1 none
        const char* filter; // index filter; empty none
        int particle;       // index in the step of the particle aimed at; -1 the object's origin
    };
    // Particle k carries ID 3k + 1 and moves by (k, 1, 0) from one step to the next.
    const Case cases[] = {
        {"first ID", 0, 0, 1, 1, "", 0},
        {"an ID of the middle", 0, 0, 22, 1, "", 7},
        {"the last ID", 1, 0, 3 * 2999 + 1, 1, "", 2999},
        {"an ID beyond a skip of 1000 entries", 1, 0, 3 * 1500 + 1, 1, "", 1500},
        {"halfway between two steps", 0, 1, 22, 1, "", 7},
        {"an ID between two others: the object's origin", 0, 0, 23, 1, "", -1},
        {"kept by downsizing by ID", 0, 0, 3 * 2001 + 1, 2, "", 2001},
        {"dropped by downsizing by ID: the object's origin", 0, 0, 3 * 2000 + 1, 2, "", -1},
        {"an ID whose index a filter hides", 0, 0, 3 * 1200 + 1, 1, "1100-1300", 1200},
    };
    const int count = 3000;
    ParticleFormat_cls format(nullptr, "F");
    // Replaces the default body layout by positions followed by integer IDs. The same list is
    // given to the particle object further down, since file and reader must agree on it.
    format.mBodyBinaryList.Clear();
    format.mBodyBinaryList.Add("XYZ(float)");
    format.mBodyBinaryList.Add("ID(int)");
    ParticleFormatDesc_cls desc;
    desc.Assign(format, false);
    std::vector<testutil::ParticleData> series;
    for (int s = 0; s < 2; ++s) {
        testutil::ParticleData d = testutil::RandomParticles(count, 7u, static_cast<float>(s));
        for (int k = 0; k < count; ++k) {
            // Both steps start from the same arguments for count and seed. Step 1 then adds 0.001
            // * k to x and 1 to y, so particle 2000 is shifted by (2, 1, 0); step 0 adds nothing.
            d.xyz[3 * size_t(k)] += static_cast<float>(s * k) * 0.001f;
            d.xyz[3 * size_t(k) + 1] += static_cast<float>(s);
        }
        series.push_back(d);
        ASSERT_TRUE(testutil::WriteFile(dir.Path(s == 0 ? "i_0000.dat" : "i_0001.dat"),
                                        testutil::BinaryParticleFile(desc, d)));
    }
    const wxString savedFrameMax = gTimeCtrl->mFrameMax.GetValue();
    const wxString savedFrame = gTimeCtrl->mFrameCurrent.GetValue();
    const wxString savedSubMax = gTimeCtrl->mSubFrameMax.GetValue();
    const wxString savedSub = gTimeCtrl->mSubFrameCurrent.GetValue();
    gTimeCtrl->mFrameMax.SetValue("1");
    // Two sub-frames per step make sub-frame 1 of frame 0 the halfway point between the files.
    gTimeCtrl->mSubFrameMax.SetValue("2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        std::unique_ptr<SceneObj_cls> made = SceneObjFactory::Create("Particle_cls", root, "ANY", "P");
        ASSERT_TRUE(made);
        auto* particles = static_cast<Particle_cls*>(root->AppendChild(std::move(made)));
        // Set before anything reads the file, because the default layout has no reason to match
        // it.
        particles->GetFormat().mBodyBinaryList = format.mBodyBinaryList;
        particles->mPath.SetValue(dir.Path("i_0000.dat"));
        particles->FindParamGroup("Position", "")->SetInitialValues(1, -2, 3, 0);
        // A downsizing of 1 means no processor is added at all, so those cases read the series as
        // it is.
        if (c.downsize > 1) {
            particles->AddDataProc("ParticleDownsizing_cls", "ParticleDownsizing");
            // Type "1" selects downsizing by ID rather than by index.
            particles->GetDataProcAt(0)->FindItem("DownsizeType=")->SetValue("1");
            particles->GetDataProcAt(0)->FindItem("Downsize=")->SetValue(wxString::Format("%d", c.downsize));
        }
        if (*c.filter) {
            particles->AddModifier("ParticleFiltering_cls", "ParticleFiltering");
            particles->FindAttributeByName("ParticleFiltering", 0)
                ->FindItem("FilteringString=")
                ->SetValue(c.filter);
        }
        TestBox* a = AddBox("A", 20, 20, 20);
        auto* track = Add<Tracking_cls>(*a, "Tracking_cls", "Tracking");
        track->mTarget.SetValue("P");
        track->mBaseDirection.SetInt(0);
        // Type 2 takes the target number as an ID.
        track->mParticleTargetType.SetInt(2);
        track->mParticleTarget.SetInt(c.id);
        gTimeCtrl->mFrameCurrent.SetValue(wxString::Format("%d", c.frame));
        gTimeCtrl->mSubFrameCurrent.SetValue(wxString::Format("%d", c.subFrame));

        double aim[3] = {1 - 20.0, -2 - 20.0, 3 - 20.0};
        if (c.particle >= 0) {
            // Sub-frame 1 gives f = 0.5, so the expected point is the mean of the two steps. The
            // later step is always series[1], so a case with a sub-frame must use frame 0.
            const double f = 0.5 * c.subFrame;
            const size_t at = 3 * static_cast<size_t>(c.particle);
            for (int k = 0; k < 3; ++k) {
                const double from = series[static_cast<size_t>(c.frame)].xyz[at + size_t(k)];
                const double to = c.subFrame ? series[1].xyz[at + size_t(k)] : from;
                aim[k] += from + f * (to - from);
            }
        }
        const double length = std::sqrt(aim[0] * aim[0] + aim[1] * aim[1] + aim[2] * aim[2]);
        const Matrix44d_cls w = a->GetWorldMatrix(0);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(w.At(0, k), aim[k] / length, 1e-5) << k;
        gSceneObjCtrl->mRoot.DeleteChildren();
    }
    gTimeCtrl->mFrameMax.SetValue(savedFrameMax);
    gTimeCtrl->mSubFrameMax.SetValue(savedSubMax);
    gTimeCtrl->mSubFrameCurrent.SetValue(savedSub);
    gTimeCtrl->mFrameCurrent.SetValue(savedFrame);
}

// ---------------------------------------------------------------- texture space

// The texture coordinate p moved by the centred transform of the entries.
std::vector<double> MoveTexCoord(const std::vector<TexSpaceMod_cls*>& entries,
                                 const std::vector<double>& scale, const double p[3]) {
    // The matrix starts with the shift by +0.5 that ends the chain, and each entry works its own
    // transform into it. The shift by -0.5 is put in front afterwards, so a coordinate is first
    // moved to the centre, then transformed, then moved back.
    Matrix44d_cls m;
    m.m[12] = m.m[13] = m.m[14] = 0.5;
    for (TexSpaceMod_cls* e : entries)
        e->GetTransform(m, scale, 0.0);
    Matrix44d_cls back;
    back.m[12] = back.m[13] = back.m[14] = -0.5;
    Matrix44d_cls product = back;
    m.MultiplyInto(product);
    double v[4] = {p[0], p[1], p[2], 1.0};
    product.TransformVector(v);
    return {v[0], v[1], v[2]};
}

TEST_F(ObjectModifierTest, TextureSpaceTransformsAboutTheCentre) {
    struct Case {
        const char* name;
        // The scale of the object that carries the texture; it matters when adjust is on.
        std::vector<double> objectScale;
        bool adjust;
        double translate[3], rotate[3], scale[3];
        double from[3], to[3];
    };
    // The quarter turn takes (1, 0.5, 0.5) to (0.5, 0, 0) about the centre, turns it to (0, 0.5,
    // 0) and returns (0.5, 1, 0.5). With adjust on, a move of 0.25 on an object scaled by 2 counts
    // as 0.125, so 0.5 becomes 0.625; with adjust off it stays 0.25. An object scale of 0 cannot
    // be divided by and is treated as 1.
    const Case cases[] = {
        {"defaults are the identity",
         {2, 3, 4},
         true,
         {0, 0, 0},
         {0, 0, 0},
         {1, 1, 1},
         {0.2, 0.7, 0.1},
         {0.2, 0.7, 0.1}},
        {"90 degrees about z",
         {1, 1, 1},
         true,
         {0, 0, 0},
         {0, 0, 90},
         {1, 1, 1},
         {1, 0.5, 0.5},
         {0.5, 1, 0.5}},
        {"scale about the centre",
         {1, 1, 1},
         false,
         {0, 0, 0},
         {0, 0, 0},
         {2, 2, 2},
         {1, 1, 1},
         {1.5, 1.5, 1.5}},
        {"move in unscaled units",
         {2, 1, 1},
         true,
         {0.25, 0, 0},
         {0, 0, 0},
         {1, 1, 1},
         {0.5, 0.5, 0.5},
         {0.625, 0.5, 0.5}},
        {"move in scaled units",
         {2, 1, 1},
         false,
         {0.25, 0, 0},
         {0, 0, 0},
         {1, 1, 1},
         {0.5, 0.5, 0.5},
         {0.75, 0.5, 0.5}},
        {"object scale 0 stays unscaled",
         {0, 1, 1},
         true,
         {0.25, 0, 0},
         {0, 0, 0},
         {1, 1, 1},
         {0.5, 0.5, 0.5},
         {0.75, 0.5, 0.5}},
    };
    TestBox* box = AddBox("Box");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* tex = Add<TexSpaceMod_cls>(*box, "TexSpaceMod_cls", "TextureSpaceModifier");
        tex->mAdjustScale.SetInt(c.adjust);
        tex->FindParamGroup("translate")->SetInitialValues(c.translate[0], c.translate[1], c.translate[2], 0);
        tex->FindParamGroup("rotate")->SetInitialValues(c.rotate[0], c.rotate[1], c.rotate[2], 0);
        tex->FindParamGroup("scale")->SetInitialValues(c.scale[0], c.scale[1], c.scale[2], 0);
        const std::vector<double> to = MoveTexCoord({tex}, c.objectScale, c.from);
        for (int k = 0; k < 3; ++k) {
            EXPECT_TRUE(std::isfinite(to[size_t(k)]));
            EXPECT_NEAR(to[size_t(k)], c.to[k], 1e-6);
        }
        // Removed so that the lookup by name in the next round finds the new entry.
        box->DeleteModifier("TextureSpaceModifier");
    }
    // Two entries act in list order; an entry that is off adds nothing.
    auto* first = Add<TexSpaceMod_cls>(*box, "TexSpaceMod_cls", "First");
    auto* second = Add<TexSpaceMod_cls>(*box, "TexSpaceMod_cls", "Second");
    auto* off = Add<TexSpaceMod_cls>(*box, "TexSpaceMod_cls", "Off");
    // The later entry acts on the coordinate first. The opposite order would give 0.5 + 2 * 0.5 +
    // 0.1 = 1.6, so the expected 1.7 pins the order down.
    first->FindParamGroup("scale")->SetInitialValues(2, 2, 2, 0);
    second->FindParamGroup("translate")->SetInitialValues(0.1, 0, 0, 0);
    off->mValidity.SetValue("0");
    off->FindParamGroup("scale")->SetInitialValues(5, 5, 5, 0);
    const double p[3] = {1, 0.5, 0.5};
    // Scale after the move: x = 0.5 + 2 (1 + 0.1 - 0.5).
    EXPECT_NEAR(MoveTexCoord({first, second, off}, {1, 1, 1}, p)[0], 1.7, 1e-9);
}

// ---------------------------------------------------------------- settings

TEST_F(ObjectModifierTest, SettingsRoundTripAndPageEditsAreOneUndoStep) {
    TestBox* box = AddBox("Box");
    auto* copy = Add<ArrayCopy_cls>(*box, "ArrayCopy_cls", "ArrayCopy");
    auto* track = Add<Tracking_cls>(*box, "Tracking_cls", "Tracking");
    auto* tex = Add<TexSpaceMod_cls>(*box, "TexSpaceMod_cls", "TextureSpaceModifier");
    copy->mCoord.SetInt(1);
    copy->FindParamGroup("Y' Axis")->SetInitialValues(0, 3.5, 0, 0);
    track->mParticleTargetType.SetInt(2);
    track->FindParamGroup("Rotate")->SetInitialValues(45, 0, 0, 0);
    tex->mAdjustScale.SetInt(0);
    wxString text;
    box->WriteProject(text);
    const wxString props = Props(*box);
    // Deletes the box with its modifiers. The pointers box, copy, track and tex dangle until they
    // are looked up again in the object that is read back.
    gSceneObjCtrl->mRoot.DeleteChildren();
    ProjectReader_cls::ParseText(text);
    box = static_cast<TestBox*>(gSceneObjCtrl->mRoot.FindByName("Box"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Props(*box), props);
    copy = static_cast<ArrayCopy_cls*>(box->FindAttributeByName("ArrayCopy", 0));
    track = static_cast<Tracking_cls*>(box->FindAttributeByName("Tracking", 0));
    tex = static_cast<TexSpaceMod_cls*>(box->FindAttributeByName("TextureSpaceModifier", 0));

    // The pages are built on the modifiers that were read back, so their fields must show the
    // stored 3.5 and 45 rather than defaults.
    ArrayCopyPanel_cls copyPage(*copy);
    TrackingPanel_cls trackPage(*track);
    TexSpaceModPanel_cls texPage(*tex);
    EXPECT_EQ(copyPage.mAxisY.GetFloatVector(), (std::vector<float>{0, 3.5f, 0}));
    EXPECT_EQ(trackPage.mRotate.GetDouble(), 45.0);
    struct Edit {
        const char* name;
        ModifierBase_cls* page;
        std::function<void()> edit;
        std::function<wxString()> read;
    };
    // The functions capture the pages and modifiers by reference, so these must outlive the table.
    // The second edit changes two fields before a single apply, and one undo has to restore both.
    const Edit edits[] = {
        {"copy range", &copyPage, [&] { copyPage.mRange[0][1].SetValue("4"); },
         [&] { return copy->FindParamGroup("X Min/Max")->EvaluateText(0, true); }},
        {"copy axis and coord", &copyPage,
         [&] {
             copyPage.mAxisZ.SetValue("0 0 9");
             copyPage.mCoord.SetValue("0");
         },
         [&] { return copy->FindParamGroup("Z' Axis")->EvaluateText(0, true) + copy->mCoord.GetValue(); }},
        {"tracking influence", &trackPage, [&] { trackPage.mInfluence.SetValue("0.25"); },
         [&] { return track->FindParamGroup("Influence")->EvaluateText(0, true); }},
        {"tracking target", &trackPage, [&] { trackPage.mTarget.SetValue("Other"); },
         [&] { return track->mTarget.GetValue(); }},
        {"texture rotate", &texPage, [&] { texPage.mRotate.SetValue("0 0 30"); },
         [&] { return tex->FindParamGroup("rotate")->EvaluateText(0, true); }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        const wxString before = e.read();
        const int cursor = gUndoHistory->GetCursor();
        e.edit();
        // Copies the page's fields into the modifier and records the change for undo; setting a
        // field alone does not reach the modifier.
        e.page->ApplyPanelCopy(*box);
        EXPECT_NE(e.read(), before);
        gUndoHistory->Undo();
        // The cursor is back where it was after a single Undo, so the edit took exactly one step.
        EXPECT_EQ(gUndoHistory->GetCursor(), cursor);
        EXPECT_EQ(e.read(), before);
        // Undo restores the modifier while the page may still show the edited text. Without the
        // refresh, the next edit on the same page would apply the old one again.
        e.page->RefreshPanelCopy();
    }
    // Setting the target directly, without the page, must also be undoable in one step.
    track->SetTargetName("Picked");
    EXPECT_EQ(track->mTarget.GetValue(), "Picked");
    gUndoHistory->Undo();
    EXPECT_EQ(track->mTarget.GetValue(), "None");
}

} // namespace
