// The particle object: its parts and settings, materials and colour curves
// with their undoable commands, step selection with and without a remap,
// frame preparation over a generated series, read-ahead and release at idle,
// the background preparation of the next frame, and the project text.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/clspreference.h"
#include "common/globalsfixture.h"
#include "common/logcapture.h"
#include "common/particlefiles.h"
#include "common/particlereads.h"
#include "common/tempdir.h"
#include "common/usermessages.h"
#include "core/clsfsbase.h"
#include "core/clsmemoryaccount.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"
#include "modifier/clsparticletweak.h"
#include "modifier/clsparticletweakpanel.h"
#include "modifier/clssequenceremappanel.h"
#include "modifier/clssequenceremap.h"
#include "param/clsattributesnapshot.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "sceneobj/object/clscolorcurve.h"
#include "sceneobj/object/clsmaterialparticle.h"
#include "simdata/clsobjectstatecopy.h"
#include "simdata/clsparticlearraypool.h"
#include "simdata/clsparticleformat.h"
#include "simdata/clsparticleformatdesc.h"
#include "simdata/clsparticleforrender.h"
#include "simdata/clsparticlesequence.h"
#include "simdata/clsparticlesnap.h"

namespace {

using testutil::ParticleData;

// Length of every series that WriteSeries makes, and the frame count set in SetUp. One frame is
// therefore 1/5 of the time range: frame 2 lies at time 0.4 and frame 4 at 0.8, which the key
// tables below rely on.
constexpr int kSteps = 5;

// Gives each test an empty scene at frame 0, with one subframe per frame and a prefetch of one
// step. The helpers write particle files, keep the same particles in memory, and drive an object
// through the preparation of a draw, so a test can compare the prepared frame with the particles
// that went into the file.
class ParticleObjectTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        gSceneObjCtrl->mRoot.DeleteChildren();
        // The handler does nothing with the reports. The recorder has to stay alive for the whole
        // test, since several tests read paths or steps that have no file; TearDown lets go of it.
        openFailures = testutil::RecordOpenFailures([](const wxString&, const wxString&) {});
        // Frame maximum equal to the series length, so frame n asks for step n when no remap is
        // on. Tests that need another time scale overwrite it after SetUp.
        gTimeCtrl->mFrameMax.SetValue(wxString::Format("%d", kSteps));
        gTimeCtrl->mSubFrameMax.SetValue("1");
        gTimeCtrl->mFrameCurrent.SetValue("0");
        gPreference->mPrefetchLength.SetValue("1");
    }
    // A series of steps of 100000 random particles (1.9 MB a step in the
    // default layout), "<prefix>_0000.dat" on, read by a new object under a
    // memory limit with two steps of prefetch; null when a file could not be
    // written.
    Particle_cls* AddLimitedSeries(const char* prefix, int steps, int limitMB) {
        // Files are written before any setting is touched, so a failed write returns null with the
        // limit, prefetch and frame count as they were. Callers must assert on the pointer before
        // using it.
        if (!testutil::WriteRandomDefaultSeries(dir.Path(prefix), steps, 100000)) return nullptr;
        // Replaces the kSteps maximum of SetUp; without it, frame n of a series of another length
        // would no longer fall on step n.
        gTimeCtrl->mFrameMax.SetInt(steps);
        gPreference->mPrefetchLength.SetValue("2");
        gPreference->mMemoryLimitMB.SetInt(limitMB);
        Particle_cls* p = AddParticle("P");
        // The first file names the whole series. It is set once the limit and the prefetch length
        // are in place, so that the first read already runs under them.
        p->mPath.SetValue(dir.Path(std::string(prefix) + "_0000.dat"));
        return p;
    }
    // Playback is stopped first so that no new background preparation is asked for, then the
    // objects go. The temporary directory is a member and outlives this method, so files still
    // exist while objects are being deleted.
    void TearDown() override {
        gTimeCtrl->mPlayDirection = 0;
        gSceneObjCtrl->mRoot.DeleteChildren();
        openFailures.reset();
        GlobalsFixture::TearDown();
    }
    // A particle object made by its class name, as "New Particle" lines and
    // the ribbon make it, placed under the scene root.
    Particle_cls* AddParticle(const wxString& name) {
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        // The factory gets the parent and the name but hands the object back unattached;
        // AppendChild below then takes over ownership.
        std::unique_ptr<SceneObj_cls> made = SceneObjFactory::Create("Particle_cls", root, "ANY", name);
        if (!made) return nullptr;
        EXPECT_EQ(made->GetClassName(), "Particle_cls");
        // The returned pointer does not own the object. It dangles once the root's children or the
        // object itself are deleted, so tests fetch the object again after that.
        return static_cast<Particle_cls*>(root->AppendChild(std::move(made)));
    }
    // kSteps binary files "<stem>0000.dat" ... in the object's default
    // format, particle count n, one seed per step; returns the first path.
    std::string WriteSeries(const std::string& stem, size_t n, unsigned seedBase,
                            const ParticleFormat_cls* layout = nullptr) {
        // Built even when a layout is passed, because it supplies the default fields when the
        // layout is null.
        ParticleFormat_cls format(nullptr, "F");
        ParticleFormatDesc_cls desc;
        desc.Assign(layout ? *layout : format, false);
        for (int s = 0; s < kSteps; ++s) {
            char name[64];
            // Four digits with leading zeros: stem "s_" and step 3 give "s_0003.dat".
            std::snprintf(name, sizeof name, "%s%04d.dat", stem.c_str(), s);
            // Keeps what is written for later comparison. Each step has its own seed, so showing
            // the wrong step fails the position check; with seedBase 100, step 3 uses seed 103.
            series.push_back(testutil::RandomParticles(n, seedBase + s, static_cast<float>(s)));
            // EXPECT and not ASSERT, because a fatal assertion can only return from a function
            // without a result, and this one returns the path.
            EXPECT_TRUE(
                testutil::WriteFile(dir.Path(name), testutil::BinaryParticleFile(desc, series.back())));
        }
        return dir.Path(stem + "0000.dat");
    }
    // Only the frame number changes; nothing is read or prepared until the next DrawOnce.
    static void SetFrame(int frame) { gTimeCtrl->mFrameCurrent.SetValue(wxString::Format("%d", frame)); }
    // The scene's per-drawing flags, then the object's first draw of it.
    static void DrawOnce(Particle_cls& p, int composite = 0) {
        // The flags of the previous draw must go first, otherwise the object still counts as drawn
        // when the next frame is prepared.
        gSceneObjCtrl->mRoot.ClearDrawnFlags();
        gSceneObjCtrl->mRoot.ResetDrawFlags();
        gSceneObjCtrl->mRoot.FlagLinkedTargets();
        // Sample 0 is the one that reads steps and builds the frame; a test below passes sample 1
        // to show that it does neither. The composite number picks the first or second image under
        // image interpolation.
        p.PrepareDraw(0, composite, 1);
        // Nothing is rendered here, so the mark that the object has been drawn is set by hand
        // after the preparation.
        p.mDrawn = 1;
    }
    // The frame holds the particles of the step, in file order.
    static void ExpectFrameShows(const ParticleForRender_cls& frame, const ParticleData& d,
                                 const char* what) {
        // The count is checked first because the loop below indexes mpXYZ by the expected count. A
        // fatal failure leaves only this helper, and the calling test goes on.
        ASSERT_EQ(frame.mNum, static_cast<int64_t>(d.Count())) << what;
        for (size_t i = 0; i < d.Count(); ++i)
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(frame.mpXYZ[3 * i + c], d.xyz[3 * i + c], 1e-3) << what << " particle " << i;
    }
    // Adds a remap that answers the same step at every time. It is meant for an object without a
    // remap: a second one gets another name, and the lookup by name would then return the first.
    static SequenceRemap_cls* AddRemap(Particle_cls& p, double value, bool repeat, bool clamp) {
        p.AddModifier("SequenceRemap_cls", "SequenceRemap");
        auto* remap = static_cast<SequenceRemap_cls*>(p.FindAttributeByName("SequenceRemap", 0));
        if (!remap) return nullptr;
        // Sets the value without keys, so it holds at all times. A value of 7.25 means step 7 and
        // a quarter of the way to step 8.
        remap->FindParamGroup("Remap")->SetInitialValues(value, 0, 0, 0);
        remap->mRepeat.SetValue(repeat ? "1" : "0");
        remap->mClamp.SetValue(clamp ? "1" : "0");
        return remap;
    }
    // All properties as one text, which lets a test compare the whole state of an object before
    // and after undo or a project round trip.
    static wxString Props(SceneObj_cls& o) {
        wxString s;
        o.WriteProperties(s);
        return s;
    }
    // Attribute names in list order, joined by commas, so one comparison covers which parts exist
    // as well as their order.
    static wxString AttributeNames(const SceneObj_cls& o) {
        wxString s;
        for (int i = 0; i < o.GetAttributeCount(); ++i)
            s << (i ? "," : "") << o.GetAttributeAt(i)->GetName();
        return s;
    }

    testutil::TempDir dir;
    // Particles in the order they were written, over all calls of WriteSeries in a test. A second
    // call appends, so its step s is at series[kSteps + s]; series[6] is step 1 of the second
    // series.
    std::vector<ParticleData> series;
    // Held as a pointer so that it can start in SetUp and end in TearDown, inside the life of the
    // base fixture's set-up.
    std::unique_ptr<testutil::UserMessages> openFailures;
};

// ---------------------------------------------------------------- parts and settings

TEST_F(ParticleObjectTest, NewObjectHasItsSettingsMaterialAndCurve) {
    Particle_cls* p = AddParticle("P");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mDrawPriority, 1);
    const wxArrayString keys = p->GetKeys();
    // Fatal, because the entries are indexed right below and a short list would be read past its
    // end.
    ASSERT_GE(keys.size(), 8u);
    // The data-file items come first, then the common items, then the class's.
    EXPECT_EQ(keys[0], "Path=");
    EXPECT_EQ(keys[1], "DataSequence=");
    EXPECT_EQ(keys[2], "SeqOffset=");
    EXPECT_EQ(keys[3], "Visible=");
    const struct {
        const char* key;
        const char* value;
    } defaults[] = {{"Path=", "None"},         {"DataSequence=", "1"},
                    {"Link=", "None"},         {"SortFrequency=", "0.999"},
                    {"Classify=", "return 0"}, {"PathExporter=", "None"},
                    {"ExportDir=", "1"},       {"InterpType=", "1"},
                    {"VanishSizeType=", "2"},  {"TexturePath2=", "None"},
                    {"TextureNum=", "1"},      {"UseImageInterp=", "1"},
                    {"Static=", "0"}};
    for (const auto& d : defaults) {
        // Items are looked up by their key with the equals sign, as it stands in the property
        // text.
        const ConfItem* item = p->FindItem(d.key);
        ASSERT_NE(item, nullptr) << d.key;
        EXPECT_EQ(item->GetValue(), d.value) << d.key;
    }
    // The two items differ in this mark although both keys begin with "Path": only the data path
    // is flagged as a file path.
    EXPECT_TRUE(p->FindItem("Path=")->mFilePath);
    EXPECT_FALSE(p->FindItem("PathExporter=")->mFilePath);

    ASSERT_EQ(p->GetAttributeCount(), 2);
    EXPECT_EQ(p->GetAttributeAt(0)->GetClassName(), "MaterialParticle_cls");
    EXPECT_EQ(p->GetAttributeAt(0)->GetName(), "Material.0");
    EXPECT_EQ(p->GetAttributeAt(1)->GetName(), "ColorCurve.0");
    ColorCurve_cls* curve = p->GetColorCurve(0);
    ASSERT_NE(curve, nullptr);
    // Both ends of the default curve, channels in the order red, green, blue, alpha: green with
    // alpha 0 at x 0, red with alpha 1 at x 1.
    const struct {
        double x;
        double rgba[4];
    } keysAt[] = {{0.0, {0, 1, 0, 0}}, {1.0, {1, 0, 0, 1}}};
    for (const auto& k : keysAt) {
        const std::vector<double> v = curve->Evaluate(k.x, true);
        ASSERT_EQ(v.size(), 4u);
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(v[c], k.rgba[c], 1e-9) << "x " << k.x << " channel " << c;
    }
    // An index past the last curve gives null, not the nearest curve, so callers have to test the
    // result.
    EXPECT_EQ(p->GetColorCurve(1), nullptr);
    // The format's list name is built from the object's name, so two objects in a scene have
    // separate format lists.
    EXPECT_EQ(p->GetFormat().GetListName(), "SceneObj::P::Format");
}

TEST_F(ParticleObjectTest, MaterialsAndCurvesGoToTheirPlacesAndNamesStayUnique) {
    Particle_cls* p = AddParticle("P");
    // The modifier is added first, so the insertions below show that new materials and curves go
    // in front of it and not to the end of the list.
    p->AddModifier("ParticleTweak_cls", "ParticleTweak");
    EXPECT_TRUE(p->AddMaterialParticle("M2"));
    EXPECT_EQ(AttributeNames(*p), "Material.0,M2,ColorCurve.0,ParticleTweak");
    EXPECT_TRUE(p->AddColorCurve("C2"));
    EXPECT_EQ(AttributeNames(*p), "Material.0,M2,ColorCurve.0,C2,ParticleTweak");
    EXPECT_EQ(p->GetColorCurve(1)->GetName(), "C2");
    // The attribute list holds materials, then curves, then modifiers. With Material.0 and M2 at 0
    // and 1, the first curve is at index 2.
    EXPECT_EQ(p->IndexOfFirstColorCurve(), 2);
    // Names are unique across all kinds of parts: a curve can take neither a material's name nor a
    // modifier's. A refused add returns false and leaves the list alone, as the comparison after
    // the loop confirms.
    for (const char* taken : {"M2", "C2", "ParticleTweak", "Material.0"}) {
        EXPECT_FALSE(p->AddMaterialParticle(taken)) << taken;
        EXPECT_FALSE(p->AddColorCurve(taken)) << taken;
    }
    EXPECT_EQ(AttributeNames(*p), "Material.0,M2,ColorCurve.0,C2,ParticleTweak");
}

TEST_F(ParticleObjectTest, LinkedObjectLendsItsMaterialsButNotItsTypes) {
    Particle_cls* p = AddParticle("P");
    Particle_cls* q = AddParticle("Q");
    q->AddMaterialParticle("Q2");
    // Index 1 is Q2, behind the Material.0 that a new object has. Its base type 2 occurs on no
    // material of P, which the type checks at the end need.
    static_cast<MaterialParticle_cls*>(q->GetAttributeAt(1))->mBaseType.SetValue("2");
    const struct {
        const char* link;
        int count;
        const char* second;
    } cases[] = {
        {"None", 1, nullptr},    // own materials
        {"Q", 2, "Q2"},          // a particle object: its materials
        {"Missing", 1, nullptr}, // no such object: own
        {"P", 1, nullptr},       // itself
    };
    for (const auto& c : cases) {
        p->mLink.SetValue(c.link);
        EXPECT_EQ(p->CountMaterials(), c.count) << c.link;
        // Index 1 tells whose materials are used: P has a single one, so a second can only come
        // from the linked object.
        MaterialParticle_cls* m = p->GetMaterial(1);
        if (c.second) {
            // Tests the pointer before the name, so a missing material fails the assertion without
            // being dereferenced.
            ASSERT_TRUE(m && m->GetName() == c.second) << c.link;
        } else {
            EXPECT_EQ(m, nullptr) << c.link;
        }
    }
    p->mLink.SetValue("Q");
    // The material count follows the link, but the type question looks at the object's own
    // materials: P answers no while it borrows from Q, whose Q2 has the type.
    EXPECT_FALSE(p->UsesMaterialType(2));
    EXPECT_TRUE(q->UsesMaterialType(2));
}

TEST_F(ParticleObjectTest, MaterialCommandsAndTextureSlotsUndo) {
    Particle_cls* p = AddParticle("P");
    p->CommandNewMaterial();
    EXPECT_EQ(AttributeNames(*p), "Material.0,Material.1,ColorCurve.0");
    // The settings are changed directly, which records no undo step. Deletion then has to save
    // them itself, since a rebuilt default material would not match the text taken below.
    auto* m1 = static_cast<MaterialParticle_cls*>(p->GetAttributeAt(1));
    m1->mBaseType.SetValue("2");
    m1->mBlendType.SetValue("1");
    const wxString before = Props(*p);

    p->CommandDeleteMaterial(1);
    EXPECT_EQ(AttributeNames(*p), "Material.0,ColorCurve.0");
    gUndoHistory->Undo();
    EXPECT_EQ(AttributeNames(*p), "Material.0,Material.1,ColorCurve.0");
    // The material is fetched again by index: m1 pointed at the one that was deleted.
    EXPECT_EQ(static_cast<MaterialParticle_cls*>(p->GetAttributeAt(1))->mBaseType.GetValue(), "2");
    EXPECT_EQ(Props(*p), before);
    gUndoHistory->Redo();
    EXPECT_EQ(AttributeNames(*p), "Material.0,ColorCurve.0");
    // Takes back the redone deletion, so that the next undo reaches the step that created
    // Material.1.
    gUndoHistory->Undo();
    gUndoHistory->Undo(); // the new material
    EXPECT_EQ(AttributeNames(*p), "Material.0,ColorCurve.0");
    p->CommandDeleteMaterial(5); // none such: nothing recorded
    EXPECT_EQ(AttributeNames(*p), "Material.0,ColorCurve.0");

    // The slot count stays within 1 to 3. Adding at 3 and removing at 1 leave the value alone and
    // must not leave an empty step in the history.
    const struct {
        const char* start;
        bool add;
        const char* after;
    } slots[] = {{"1", true, "2"}, {"2", true, "3"}, {"3", true, "3"}, {"3", false, "2"}, {"1", false, "1"}};
    for (const auto& s : slots) {
        p->mTextureNum.SetValue(s.start);
        // The cursor is read after the start value is set, so the difference below counts only
        // what the slot command recorded.
        const int cursor = gUndoHistory->GetCursor();
        s.add ? p->AddTextureSlot() : p->RemoveTextureSlot();
        EXPECT_EQ(p->mTextureNum.GetValue(), s.after) << s.start << (s.add ? " add" : " remove");
        const bool changed = wxString(s.start) != s.after;
        // Recorded and stepped over, not replayed.
        EXPECT_EQ(gUndoHistory->GetCursor(), cursor + (changed ? 1 : 0));
        if (!changed) continue;
        gUndoHistory->Undo();
        EXPECT_EQ(p->mTextureNum.GetValue(), s.start);
        gUndoHistory->Redo();
        EXPECT_EQ(p->mTextureNum.GetValue(), s.after);
    }
}

// Format fields move one row at a time as single undo steps; a move past
// either end records nothing. The body list is the one of the data type.
TEST_F(ParticleObjectTest, FormatFieldsMoveUpAndDownWithUndo) {
    Particle_cls* p = AddParticle("P");
    ParticleFormat_cls& f = p->GetFormat();
    // Joins a list as it is at the moment of the call; the loop calls it again after each move,
    // undo and redo.
    auto joined = [](const wxArrayString& list) { return wxJoin(list, ','); };
    const struct {
        bool header;
        const char* dataType;
        int row, delta;
        const char* after; // empty: nothing moves
    } cases[] = {
        {true, "1", 0, +1, "Time,ParticleNumber"},
        {true, "1", 1, -1, "Time,ParticleNumber"},
        {true, "1", 0, -1, ""},
        {true, "1", 1, +1, ""},
        {false, "1", 1, +1, "XYZ(float),Size(float),Type(int)"},
        {false, "0", 2, -1, "XYZ,Size,Type"},
        {false, "0", 5, -1, ""},
    };
    // Every case that moves something ends with an undo, so each starts from the default order.
    // Header row 0 moved down and row 1 moved up are the same swap and give the same result.
    for (const auto& c : cases) {
        f.mDataType.SetValue(c.dataType);
        // References, not copies, so the joined text below follows the object's live lists. Data
        // type "1" selects the binary body list, otherwise the ASCII one is moved.
        const wxArrayString& list =
            c.header ? f.mHeaderList : (wxString(c.dataType) == "1" ? f.mBodyBinaryList : f.mBodyAsciiList);
        const wxString before = joined(list);
        // The list of the data type not in use must stay as it was, or a move would silently
        // reorder the layout of the other kind of file.
        const wxArrayString& other = wxString(c.dataType) == "1" ? f.mBodyAsciiList : f.mBodyBinaryList;
        const wxString otherBefore = joined(other);
        const int cursor = gUndoHistory->GetCursor();
        // The row counts from 0 and the delta is one row up or down. Row 5 of the ASCII case lies
        // beyond the list and must be ignored, not clamped to the last row.
        c.header ? p->MoveFormatHeaderItem(c.row, c.delta) : p->MoveFormatBodyItem(c.row, c.delta);
        const bool moved = *c.after != 0;
        EXPECT_EQ(joined(list), moved ? wxString(c.after) : before) << c.row << " " << c.delta;
        EXPECT_EQ(joined(other), otherBefore);
        EXPECT_EQ(gUndoHistory->GetCursor(), cursor + (moved ? 1 : 0));
        if (!moved) continue;
        gUndoHistory->Undo();
        EXPECT_EQ(joined(list), before);
        gUndoHistory->Redo();
        EXPECT_EQ(joined(list), c.after);
        gUndoHistory->Undo();
    }
}

// ---------------------------------------------------------------- steps

TEST_F(ParticleObjectTest, StepIndicesClampOrWrapAtTheEnds) {
    Particle_cls* p = AddParticle("P");
    // Twenty frames over ten steps, so that a frame can lie past the end of the series; the loop
    // turns frames into time by dividing by 20.
    gTimeCtrl->mFrameMax.SetValue("20");
    // Without repeat, each neighbour is clamped by itself: frame 15 of 10 steps has 14 before it,
    // and both become 9, so prev equals current. With repeat the indices wrap: a remap to 12 gives
    // 2, with 1 before it and 3 and 4 after it.
    const struct {
        const char* what;
        int count;
        int frame;
        double remap; // < -100: no remap
        bool repeat;
        int prev, current, next, next2;
    } cases[] = {
        {"last step without remap", 10, 9, -1000, false, 8, 9, 9, 9},
        {"past the end without remap", 10, 15, -1000, false, 9, 9, 9, 9},
        {"first step", 10, 0, -1000, false, 0, 0, 1, 2},
        {"no steps", 0, 3, -1000, false, 0, 0, 0, 0},
        {"remap to 9 with repeat", 10, 2, 9.0, true, 8, 9, 0, 1},
        {"remap to 0 with repeat", 10, 2, 0.0, true, 9, 0, 1, 2},
        {"remap to 9 without repeat", 10, 2, 9.0, false, 8, 9, 9, 9},
        {"remap past the end with repeat", 10, 2, 12.0, true, 1, 2, 3, 4},
    };
    for (const auto& c : cases) {
        // The file count is set by hand on the base class member, so step selection is tested
        // without any files.
        p->GetSequence().FileSequence_cls::mFileCount = c.count;
        if (c.remap > -100) {
            SequenceRemap_cls* remap = AddRemap(*p, c.remap, c.repeat, true);
            ASSERT_NE(remap, nullptr);
        }
        // Started at -1, which no case expects, so an output that is left unset shows up as a
        // failure.
        int prev = -1, current = -1, next = -1, next2 = -1, sub = -1;
        const double f = p->GetStepIndices(prev, current, next, next2, sub, c.frame / 20.0);
        EXPECT_EQ(f, 0.0) << c.what;
        EXPECT_EQ(prev, c.prev) << c.what;
        EXPECT_EQ(current, c.current) << c.what;
        EXPECT_EQ(next, c.next) << c.what;
        EXPECT_EQ(next2, c.next2) << c.what;
        // Removed before the next case, since later cases may expect no remap and AddRemap relies
        // on the plain name being free.
        if (c.remap > -100) p->DeleteModifier("SequenceRemap");
    }
}

TEST_F(ParticleObjectTest, RemapIsFoundByNameAndOnlyWhileOn) {
    Particle_cls* p = AddParticle("P");
    p->GetSequence().FileSequence_cls::mFileCount = 10;
    gTimeCtrl->mFrameMax.SetValue("10");
    SetFrame(3);
    SequenceRemap_cls* remap = AddRemap(*p, 7.25, false, true);
    ASSERT_NE(remap, nullptr);
    int prev, current, next, next2, sub;
    // Time 0.3 of 10 frames would be step 3. The remap answers 7.25 instead: the whole part
    // becomes the current step and 0.25 comes back as the fraction.
    EXPECT_NEAR(p->GetStepIndices(prev, current, next, next2, sub, 0.3), 0.25, 1e-9);
    EXPECT_EQ(current, 7);
    EXPECT_EQ(p->GetCurrentStep(), 7);

    // Switched off: the step selection ignores it, and so does the current
    // step, whose remap answers with the frame.
    p->SetModifierEnabled("SequenceRemap", false);
    EXPECT_EQ(p->GetStepIndices(prev, current, next, next2, sub, 0.3), 0.0);
    EXPECT_EQ(current, 3);
    EXPECT_EQ(p->GetCurrentStep(), 3);
    // Switching a modifier on or off is itself an undo step, so one undo brings step 7 back.
    gUndoHistory->Undo();
    EXPECT_EQ(p->GetCurrentStep(), 7);

    // A second remap gets another name and changes nothing.
    p->AddModifier("SequenceRemap_cls", "SequenceRemap");
    ASSERT_EQ(p->GetAttributeCount(), 4);
    // Index 3 follows the material, the curve and the first remap. The value 1 makes a mix-up
    // visible: if this remap counted, the current step would be 1 and not 7.
    static_cast<SequenceRemap_cls*>(p->GetAttributeAt(3))
        ->FindParamGroup("Remap")
        ->SetInitialValues(1, 0, 0, 0);
    EXPECT_NE(p->GetAttributeAt(3)->GetName(), "SequenceRemap");
    EXPECT_EQ(p->GetCurrentStep(), 7);
}

// ---------------------------------------------------------------- frames over a series

TEST_F(ParticleObjectTest, PlayingTheSeriesReadsEachStepOncePrefetchesAndReleases) {
    Particle_cls* p = AddParticle("P");
    const std::string first = WriteSeries("s_", 40, 100);
    p->mPath.SetValue(first);
    // A prefetch of three steps, so idle calls read beyond the two steps that drawing a frame
    // needs.
    gPreference->mPrefetchLength.SetValue("3");

    for (int frame = 0; frame < kSteps; ++frame) {
        SetFrame(frame);
        DrawOnce(*p);
        ASSERT_EQ(p->GetSequence().GetStepCount(), kSteps);
        ExpectFrameShows(p->GetCurrentFrame(), series[static_cast<size_t>(frame)], "played frame");
        EXPECT_EQ(p->GetCurrentFrame().mFrame, frame);
        // Idle, one read per call: the read-ahead brings in the steps after
        // the two the frame read itself.
        for (int i = 0; i < 3; ++i) {
            gSceneObjCtrl->mRoot.PrefetchData();
            // Each read must finish before the next idle call, so that the call finds the step
            // loaded and moves on to a further one.
            testutil::WaitForParticleReads(p->GetSequence());
        }
        // Frame n reads n and n + 1 itself, so step n + 2 is the first that only the read-ahead
        // can have brought in. For the last two frames no such step exists.
        if (frame + 2 < kSteps) {
            SnapHeader* ahead = p->GetSequence().PeekSnap(frame + 2);
            ASSERT_NE(ahead, nullptr) << frame;
            EXPECT_TRUE(ahead->IsLoaded()) << frame;
        }
        // A step shown once is never read again: its file is gone now, and a
        // second read would fill the step with stand-in particles.
        char name[32];
        // After frame 1 the file of step 0 goes, after frame 4 that of step 3. The name built for
        // frame 0 is not used.
        std::snprintf(name, sizeof name, "s_%04d.dat", frame > 0 ? frame - 1 : 0);
        if (frame > 0) std::remove(dir.Path(name).c_str());
    }
    // All five steps are still in memory here. The count and the validity mark show that none was
    // read again after its file had been removed.
    for (int s = 0; s < kSteps; ++s) {
        auto* snap = static_cast<ParticleSnap_cls*>(p->GetSequence().PeekSnap(s));
        ASSERT_NE(snap, nullptr);
        EXPECT_EQ(snap->count, 40) << s;
        EXPECT_EQ(snap->fileValid, 1) << s;
    }
    // The application remembers the path that was opened, not the file of the step last shown.
    EXPECT_EQ(controller->mLastFilePARTICLE.GetValue(), first);
    EXPECT_GT(p->GetInfoText().Find("PNum(current):40\n"), 0);

    // Memory short at frame 4: each release frees one step outside the
    // window (frames 3 to 7), never one inside it.
    for (int i = 0; i < 5; ++i)
        gSceneObjCtrl->mRoot.ReleaseData();
    // Five releases are asked for but only steps 0, 1 and 2 may go; the two spare calls must leave
    // steps 3 and 4 alone.
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(p->GetSequence().PeekSnap(s), nullptr) << s;
    for (int s = 3; s < kSteps; ++s)
        EXPECT_NE(p->GetSequence().PeekSnap(s), nullptr) << s;
}

// Playback under the memory limit, twice round a small series: the wrap to
// the first step needs two steps at once and the worker that prepares the
// next frame runs as in playback. After each draw the data lie within the
// limit and one step; after each idle step one more step fits under the limit.
// The account, which holds the frames besides the steps, reaches the limit
// and never passes it.
TEST_F(ParticleObjectTest, PlaybackKeepsTheDataWithinTheLimitAndOneStep) {
    // Twelve steps of about 1.9 MB come to some 23 MB, more than the limit of 20, so steps have to
    // be released and read again on every round.
    constexpr int kSeriesSteps = 12;
    constexpr int kLimitMB = 20;
    Particle_cls* p = AddLimitedSeries("m", kSeriesSteps, kLimitMB);
    ASSERT_NE(p, nullptr);
    ParticleSequence_cls& seq = p->GetSequence();
    ParentObj_cls& root = gSceneObjCtrl->mRoot;
    // A play direction other than 0 lets a draw start the worker for the next frame.
    gTimeCtrl->mPlayDirection = 1;
    // The peak is kept for the whole process, so it is reset before the first draw to leave out
    // whatever was held earlier.
    MemoryAccount::ResetPeak();
    int64_t mostHeld = 0;
    // Two rounds and three frames, 27 cycles, so the wrap to step 0 happens at cycles 12 and 24
    // and playback goes on a little after the second.
    for (int cycle = 0; cycle < 2 * kSeriesSteps + 3; ++cycle) {
        SetFrame(cycle % kSeriesSteps);
        DrawOnce(*p);
        // Reads and the worker are both waited for, since either could still change the held
        // memory while it is being measured.
        testutil::WaitForParticleReads(seq);
        p->WaitForPrepareNext();
        const int dataMB = seq.CalcMemoryMB();
        // About 1.9 MB counts as 2 in whole megabytes. The bounds below are built from it: up to
        // 22 MB after a draw, and at most 18 after the idle step so that one more step fits.
        ASSERT_EQ(seq.stepMB, 2);
        mostHeld = std::max(mostHeld, MemoryAccount::HeldBytes());
        EXPECT_LE(dataMB, kLimitMB + seq.stepMB) << "after the draw of cycle " << cycle;
        int idleMB = 0;
        // Frees steps as needed and returns the megabytes still held through idleMB, which must
        // agree with the sequence's own count.
        root.KeepDataUnderLimit(gPreference->mMemoryLimitMB.GetInt(), idleMB);
        EXPECT_EQ(idleMB, seq.CalcMemoryMB()) << cycle;
        EXPECT_LE(idleMB + seq.stepMB, kLimitMB) << "after the idle step of cycle " << cycle;
    }
    constexpr int64_t kMB = 1048576;
    // Lower bound of 16 MB, the limit less two steps. Without it the test would also pass if
    // playback held almost nothing.
    EXPECT_GT(mostHeld, (kLimitMB - 2 * 2) * kMB) << "the limit was reached";
    EXPECT_LE(MemoryAccount::PeakBytes(), kLimitMB * kMB) << "the account never passed the limit";
}

// Arrays of the steps that playback releases under the memory limit are kept
// for the next reads only within the room the limit leaves; a limit that
// leaves none gives them back to the system.
TEST_F(ParticleObjectTest, ReleasedArraysAreKeptOnlyWithinTheRoomUnderTheLimit) {
    constexpr int kSeriesSteps = 12;
    constexpr int kLimitMB = 20;
    Particle_cls* p = AddLimitedSeries("k", kSeriesSteps, kLimitMB);
    ASSERT_NE(p, nullptr);
    ParticleSequence_cls& seq = p->GetSequence();
    ParentObj_cls& root = gSceneObjCtrl->mRoot;
    gTimeCtrl->mPlayDirection = 1;
    // The pool's counters are static and carry over from earlier use, so only the growth since
    // this point says something about this playback.
    const int64_t reusedBefore = ParticleArrayPool::ReuseCount();
    for (int cycle = 0; cycle < 2 * kSeriesSteps; ++cycle) {
        SetFrame(cycle % kSeriesSteps);
        DrawOnce(*p);
        testutil::WaitForParticleReads(seq);
        p->WaitForPrepareNext();
        int idleMB = 0;
        root.KeepDataUnderLimit(kLimitMB, idleMB);
        // Steps and idle arrays are added up in bytes and share the one limit. The casts come
        // before the multiplication so that the product is formed in 64 bits.
        EXPECT_LE(int64_t(idleMB) * 1048576 + ParticleArrayPool::IdleBytes(), int64_t(kLimitMB) * 1048576)
            << "kept arrays count under the limit, cycle " << cycle;
    }
    EXPECT_GT(ParticleArrayPool::ReuseCount(), reusedBefore) << "later steps read into released arrays";
    int idleMB = 0;
    // A limit of 0 leaves no room, so this call must also empty the pool of arrays waiting for
    // reuse.
    root.KeepDataUnderLimit(0, idleMB);
    EXPECT_EQ(ParticleArrayPool::IdleBytes(), 0);
    // The pool's limit is static and outlives this object, so it is put back to zero for whatever
    // runs next.
    ParticleArrayPool::SetIdleLimit(0);
}

TEST_F(ParticleObjectTest, RemappedStepsFollowTheRemapTable) {
    Particle_cls* p = AddParticle("P");
    p->mPath.SetValue(WriteSeries("r_", 20, 300));
    p->AddModifier("SequenceRemap_cls", "SequenceRemap");
    // Remap keys: frame 0 -> step 4, frame 4 -> step 0 (the series backwards).
    const double keys[] = {0.0, 4.0, 0, 0, 0, 0.8, 0.0, 0, 0, 0};
    p->FindParamGroup("SequenceRemap", "Remap")->LoadKeyTable(2, keys);
    for (int frame = 0; frame < kSteps; ++frame) {
        SetFrame(frame);
        DrawOnce(*p);
        const int step = kSteps - 1 - frame;
        // Both must follow the remap: the step selected for the current time and the step the
        // prepared frame says it was made from.
        EXPECT_EQ(p->GetCurrentStep(), step);
        EXPECT_EQ(p->GetCurrentFrame().mFrame, step);
        ExpectFrameShows(p->GetCurrentFrame(), series[static_cast<size_t>(step)], "remapped frame");
    }
}

TEST_F(ParticleObjectTest, HalfwayFramesBlendNeighbouringSnapshots) {
    Particle_cls* p = AddParticle("P");
    p->mPath.SetValue(WriteSeries("h_", 10, 500));
    gTimeCtrl->mSubFrameMax.SetValue("2");
    gTimeCtrl->mFrameCurrent.SetValue("1");
    gTimeCtrl->mSubFrameCurrent.SetValue("1"); // time 1.5 steps
    DrawOnce(*p);
    // Taken after the draw, because a draw may swap in another frame object and an earlier
    // reference would then show the old one.
    const ParticleForRender_cls& frame = p->GetCurrentFrame();
    ASSERT_EQ(frame.mNum, 10);
    EXPECT_NEAR(frame.mFraction, 0.5f, 1e-6);
    // The default interpolation is linear between steps 1 and 2, so at fraction 0.5 each
    // coordinate is the mean of the two written ones.
    for (size_t i = 0; i < 10; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(frame.mpXYZ[3 * i + c], 0.5f * (series[1].xyz[3 * i + c] + series[2].xyz[3 * i + c]),
                        1e-3)
                << i;
}

// "Image" interpolation: the two images of a composite show the two
// neighbouring steps whole, and the second publishes how far the time lies
// towards it, by which the renderer blends them.
TEST_F(ParticleObjectTest, ImageInterpolationShowsBothStepsAndPublishesTheFraction) {
    Particle_cls* p = AddParticle("P");
    p->mPath.SetValue(WriteSeries("c_", 10, 700));
    // With this on, the positions are not blended: each image must match the particles of one
    // written step.
    gTimeCtrl->mInterpolateComposite.SetValue("1");
    gTimeCtrl->mSubFrameMax.SetValue("4");
    gTimeCtrl->mFrameCurrent.SetValue("1");
    gTimeCtrl->mSubFrameCurrent.SetValue("1"); // time 1.25 steps
    // Cleared first, so the 0.25 found at the end must have been published by the draws in this
    // test.
    gTimeCtrl->mCompositeFraction = 0.0;
    // Composite 0 shows step 1 and composite 1 shows step 2, the steps on either side of 1.25.
    for (int composite : {0, 1}) {
        DrawOnce(*p, composite);
        ExpectFrameShows(p->GetCurrentFrame(), series[static_cast<size_t>(1 + composite)],
                         composite == 0 ? "first image" : "second image");
    }
    EXPECT_NEAR(gTimeCtrl->mCompositeFraction, 0.25, 1e-9);
    // Put back by the test itself, as SetUp gives this item no value and other tests expect
    // positions to be blended.
    gTimeCtrl->mInterpolateComposite.SetValue("0");
}

TEST_F(ParticleObjectTest, OtherSamplesAndMissingStepsKeepTheLastFrame) {
    Particle_cls* p = AddParticle("P");
    p->mPath.SetValue(WriteSeries("k_", 12, 700));
    SetFrame(2);
    DrawOnce(*p);
    ExpectFrameShows(p->GetCurrentFrame(), series[2], "frame 2");
    // A later sample (a shadow pass) of another time reads and prepares nothing.
    SetFrame(3);
    gSceneObjCtrl->mRoot.ClearDrawnFlags();
    p->PrepareDraw(1, 0, 1);
    // The draw of frame 2 already read steps 2 and 3, so step 4 is the one a preparation of frame
    // 3 would have added. A missing entry and an entry not loaded both count as unread.
    const SnapHeader* unread = p->GetSequence().PeekSnap(4);
    EXPECT_TRUE(!unread || !unread->IsLoaded());
    ExpectFrameShows(p->GetCurrentFrame(), series[2], "shadow sample");
    // "Bezier (Smooth)" past the last step: the after-next step is clamped,
    // so a frame is still made.
    p->mInterpType.SetValue("4");
    SetFrame(4);
    DrawOnce(*p);
    ExpectFrameShows(p->GetCurrentFrame(), series[4], "last step, four snapshots");
}

// A step of the series whose gzip file is cut short holds nothing and says
// so once; the steps before and after it show as ever.
TEST_F(ParticleObjectTest, AStepFoundDamagedHoldsNothingAndTheNextStepShows) {
    Particle_cls* p = AddParticle("P");
    p->mPath.SetValue(WriteSeries("z_", 500, 1200));
    const std::string plain = dir.Path("z_0001.dat");
    // Step 1 is replaced by a gzip file that starts correctly and ends 100 bytes early. The plain
    // file is removed so that the series has to take the compressed one.
    ASSERT_TRUE(testutil::WriteGzip(dir.Path("whole.gz"), testutil::ReadFile(plain)));
    const std::string whole = testutil::ReadFile(dir.Path("whole.gz"));
    ASSERT_TRUE(testutil::WriteFile(plain + ".gz", whole.substr(0, whole.size() - 100)));
    ASSERT_EQ(std::remove(plain.c_str()), 0);
    // Capture starts before the first draw, because drawing frame 0 also reads step 1 as its next
    // step and may already report the damage.
    testutil::LogCapture log;
    DrawOnce(*p);
    ExpectFrameShows(p->GetCurrentFrame(), series[0], "the step before");
    SetFrame(1);
    DrawOnce(*p);
    auto* damaged = static_cast<ParticleSnap_cls*>(p->GetSequence().PeekSnap(1));
    ASSERT_NE(damaged, nullptr);
    // The step took the compressed file's path, so the failure below comes from reading that file
    // and not from a missing one.
    EXPECT_EQ(damaged->path, wxString(plain + ".gz"));
    // Unlike a step whose file is missing, a damaged one must not be filled with made-up
    // particles: no count, no positions, and a tag other than the default one.
    EXPECT_EQ(damaged->count, 0);
    EXPECT_EQ(damaged->xyz, nullptr);
    EXPECT_NE(damaged->contentTag, ParticleSnap_cls::kDefaultTag);
    EXPECT_NE(p->GetInfoText().Find("PNum:0("), wxNOT_FOUND) << p->GetInfoText();
    SetFrame(2);
    DrawOnce(*p);
    ExpectFrameShows(p->GetCurrentFrame(), series[2], "the step after");
    // Going back to the damaged step must neither fill it nor report it a second time; the counts
    // at the end cover both visits.
    SetFrame(1);
    DrawOnce(*p);
    EXPECT_EQ(damaged->count, 0);
    // wxWidgets holds back messages logged on other threads until the main thread flushes, so the
    // counts are taken only after this.
    wxLog::FlushActive();
    EXPECT_EQ(log.Count("truncated gzip stream"), 1);
    EXPECT_EQ(log.Count("z_0001.dat.gz"), 1);
}

TEST_F(ParticleObjectTest, ChangingThePathDropsTheOldFrames) {
    Particle_cls* p = AddParticle("P");
    p->mPath.SetValue(WriteSeries("a_", 8, 900));
    DrawOnce(*p);
    ExpectFrameShows(p->GetCurrentFrame(), series[0], "first series");
    // Appended to the same vector, so the first step of the new series is series[kSteps]. The
    // other particle count, 6 instead of 8, also gives away a frame left over from the old path.
    const std::string second = WriteSeries("b_", 6, 950);
    p->mPath.SetValue(second);
    DrawOnce(*p);
    ExpectFrameShows(p->GetCurrentFrame(), series[kSteps], "second series");
    // The change of path takes effect in the draw, which also records the path it applied.
    EXPECT_EQ(p->mAppliedPath, second);
    // A path that names no file: nothing to show, no frame from before.
    p->mPath.SetValue(dir.Path("none_0000.dat"));
    DrawOnce(*p);
    EXPECT_EQ(p->GetCurrentFrame().mNum, 0);
    // A path without files does not replace the remembered one, so the last path that opened is
    // kept.
    EXPECT_EQ(controller->mLastFilePARTICLE.GetValue(), second);
}

// ---------------------------------------------------------------- background preparation

TEST_F(ParticleObjectTest, NextFrameIsPreparedInTheBackgroundAndSwappedIn) {
    Particle_cls* p = AddParticle("P");
    p->mPath.SetValue(WriteSeries("n_", 3000, 1100));
    gTimeCtrl->mPlayDirection = 1;
    // Address of the frame shown before. It is only compared, never read through.
    const ParticleForRender_cls* shown = nullptr;
    for (int frame = 0; frame < kSteps; ++frame) {
        SetFrame(frame);
        DrawOnce(*p);
        ExpectFrameShows(p->GetCurrentFrame(), series[static_cast<size_t>(frame)], "played forward");
        // From the second frame on, the frame the worker made is the one shown.
        if (frame > 0) {
            // A new address means that another frame object was swapped in; a frame rebuilt in
            // place would keep the old one.
            EXPECT_NE(&p->GetCurrentFrame(), shown) << frame;
        }
        shown = &p->GetCurrentFrame();
    }
    // The worker may still be busy with a further frame, so it is waited for before playback is
    // switched off and the draw below checks that none is running.
    p->WaitForPrepareNext();
    // Stopped: no worker starts.
    gTimeCtrl->mPlayDirection = 0;
    SetFrame(1);
    DrawOnce(*p);
    EXPECT_FALSE(p->IsPreparingNext());
    ExpectFrameShows(p->GetCurrentFrame(), series[1], "stopped");
}

// Release, reload, a path change and deletion while the worker may still be
// writing the next frame: each waits for it (run under ThreadSanitizer too).
TEST_F(ParticleObjectTest, WorkerIsWaitedForByReleaseReloadAndDeletion) {
    // Series a is large, 60000 particles a step, so the worker is likely still busy when the next
    // call comes. It fills series[0] to series[4], and the small series b follows from series[5].
    const std::string a = WriteSeries("w_", 60000, 1300);
    const std::string b = WriteSeries("v_", 50, 1400);
    gTimeCtrl->mPlayDirection = 1;
    // One way of interrupting the worker per round; round 3 falls to the default case and tests
    // deletion straight after the draw.
    for (int round = 0; round < 4; ++round) {
        Particle_cls* p = AddParticle("P");
        p->mPath.SetValue(a);
        SetFrame(0);
        DrawOnce(*p);
        switch (round) {
        case 0:
            gSceneObjCtrl->mRoot.ReleaseData();
            break;
        case 1:
            p->mPath.SetValue(b);
            SetFrame(1);
            DrawOnce(*p);
            // Step 1 of the second series, at series[6]. Data that the worker still wrote for the
            // old path would fail here.
            ExpectFrameShows(p->GetCurrentFrame(), series[kSteps + 1], "new file");
            break;
        case 2:
            p->ReleaseSnapshots(); // the page's reload: the same files again
            SetFrame(1);
            DrawOnce(*p);
            ExpectFrameShows(p->GetCurrentFrame(), series[1], "re-read");
            break;
        default:
            break;
        }
        // Every round ends by deleting the object, and the check below also makes sure the name
        // "P" is free for the next one.
        gSceneObjCtrl->DeleteByName("P", wxString());
        ASSERT_EQ(gSceneObjCtrl->mRoot.FindByName("P"), nullptr);
    }
}

// ---------------------------------------------------------------- modifiers and project text

TEST_F(ParticleObjectTest, TweakSwitchesCountOnlyWhileOnAndDrawingTakesTheFirst) {
    Particle_cls* p = AddParticle("P");
    p->AddModifier("ParticleTweak_cls", "ParticleTweak");
    p->AddModifier("ParticleTweak_cls", "ParticleTweak");
    // Indices 2 and 3 follow the default material and curve. Both were added under one name, so
    // they are told apart by position.
    auto* t1 = static_cast<ParticleTweak_cls*>(p->GetAttributeAt(2));
    auto* t2 = static_cast<ParticleTweak_cls*>(p->GetAttributeAt(3));
    ASSERT_EQ(t1->GetClassName(), "ParticleTweak_cls");
    ASSERT_EQ(t2->GetClassName(), "ParticleTweak_cls");
    const ParticleTweakDraw d = t1->GetDrawValues(0.0);
    EXPECT_EQ(d.focus[1], -60.0);
    EXPECT_EQ(d.shadowClip, -1.0);
    // The atlas counts are used as divisors, so 0 and -3 must both come out as 1 in the draw
    // values while the items keep their text.
    t1->mTexAtrasX.SetValue("0"); // a divisor from a project
    t1->mTexAtrasY.SetValue("-3");
    EXPECT_EQ(t1->GetDrawValues(0.0).atlasX, 1);
    EXPECT_EQ(t1->GetDrawValues(0.0).atlasY, 1);

    // Frames keep values when any valid tweak asks; an off one counts nothing.
    p->GetFormat().mBodyBinaryList.Add("Value0(float)");
    p->mPath.SetValue(WriteSeries("t_", 5, 1500, &p->GetFormat()));
    t1->mStoreValue.SetValue("1");
    // The tweak asks for values but is switched off, so the first frame must be made without a
    // value array.
    t1->mValidity.SetValue("0");
    DrawOnce(*p);
    EXPECT_EQ(p->GetCurrentFrame().mpValue[0], nullptr);
    t2->mStoreValue.SetValue("1");
    // Moves to another step so that a new frame is prepared after the second tweak's switch has
    // changed.
    SetFrame(1);
    DrawOnce(*p);
    ASSERT_NE(p->GetCurrentFrame().mpValue[0], nullptr);
    EXPECT_NEAR(p->GetCurrentFrame().mpValue[0][3], series[1].value[0][3], 1e-3);
    EXPECT_NE(p->GetInfoText().Find("Value0(current): "), wxNOT_FOUND);
    p->mInfoIndex.SetValue("5"); // the particle count: no value lines
    EXPECT_EQ(p->GetInfoText().Find("Value0(current): "), wxNOT_FOUND);
}

TEST_F(ParticleObjectTest, StateCopyHoldsValuesAtItsTimeAndCurvesCountInOrder) {
    Particle_cls* p = AddParticle("P");
    auto* material = static_cast<MaterialParticle_cls*>(p->GetAttributeAt(0));
    // Two keys of five numbers: the time, three colour components and a closing 0. The first
    // component runs from 0.1 at time 0 to 0.9 at time 1.
    const double diffuse[] = {0.0, 0.1, 0.2, 0.3, 0, 1.0, 0.9, 0.8, 0.7, 0};
    material->FindParamGroup("Diffuse")->LoadKeyTable(2, diffuse);
    p->AddModifier("ParticleTweak_cls", "ParticleTweak");
    p->AddColorCurve("B");
    // The position counts among the modifiers only, so 0 puts the tweak behind the curves and not
    // at the front of the attribute list.
    p->MoveModifierTo("ParticleTweak", 0);
    // material, curve A, curve B, tweak: the second curve is B.
    ASSERT_NE(p->GetColorCurve(1), nullptr);
    EXPECT_EQ(p->GetColorCurve(1)->GetName(), "B");

    ObjectStateCopy_cls copy;
    // The copy is taken for time 1.0, so the diffuse colour read from it is that of the second
    // key, 0.9, 0.8 and 0.7.
    p->TakeSnapshot(copy, 1.0);
    EXPECT_EQ(copy.CountAttributes("ColorCurve_cls"), 2);
    EXPECT_EQ(copy.CountAttributes("ParticleTweak_cls"), 1);
    EXPECT_EQ(copy.GetText("Path="), "None");
    const AttributeSnapshot* m = copy.FindAttribute("MaterialParticle_cls", 0);
    ASSERT_NE(m, nullptr);
    const std::vector<double> v = m->FindParamGroup("Diffuse")->Evaluate(1.0, true);
    // Three components come back, without the time or the closing number of the key; the size is
    // checked before the first one is read.
    ASSERT_EQ(v.size(), 3u);
    EXPECT_NEAR(v[0], 0.9, 1e-9);
    ASSERT_NE(copy.FindParamGroup("B", ""), nullptr);
    EXPECT_EQ(copy.FindParamGroup("ParticleTweak", "BillboardFocus")->Evaluate(0.0, true)[1], -60.0);
}

TEST_F(ParticleObjectTest, ObjectMaterialsCurvesAndModifiersRoundTripThroughTheProject) {
    Particle_cls* p = AddParticle("P");
    // No such file is needed: nothing is drawn here, and the path only has to survive as text.
    p->mPath.SetValue("/data/run/p_0000.dat");
    p->mPointSizeFactor.SetValue("3.5");
    p->AddMaterialParticle("Dust");
    static_cast<MaterialParticle_cls*>(p->GetAttributeAt(1))->mBaseType.SetValue("1");
    p->AddColorCurve("Heat");
    SequenceRemap_cls* remap = AddRemap(*p, 0.0, true, false);
    // The remap runs from 0.5 at time 0 to 3.0 at time 1. Frame 4 is time 0.8, and 0.5 + 0.8 * 2.5
    // gives 2.5, hence step 2 at the end.
    const double keys[] = {0.0, 0.5, 0, 0, 0, 1.0, 3.0, 0, 0, 0};
    remap->FindParamGroup("Remap")->LoadKeyTable(2, keys);
    p->AddModifier("ParticleTweak_cls", "ParticleTweak");
    // Index 5, behind two materials, two curves and the remap. The move below puts the tweak in
    // front of the remap, so the project has to keep an order other than that of creation.
    p->GetAttributeAt(5)->FindItem("StoreValue=")->SetValue("1");
    p->GetFormat().mDataType.SetValue("0");
    p->MoveModifierTo("ParticleTweak", 0);
    wxString text;
    p->WriteProject(text);
    // Taken before the scene is emptied, since p and remap dangle after that and only texts can be
    // compared.
    const wxString props = Props(*p);

    gSceneObjCtrl->mRoot.DeleteChildren();
    ProjectReader_cls::ParseText(text);
    auto* read = static_cast<Particle_cls*>(gSceneObjCtrl->mRoot.FindByName("P"));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetClassName(), "Particle_cls");
    EXPECT_EQ(AttributeNames(*read), "Material.0,Dust,ColorCurve.0,Heat,ParticleTweak,SequenceRemap");
    EXPECT_EQ(Props(*read), props);
    EXPECT_EQ(read->GetFormat().mDataType.GetValue(), "0");
    // The saved path has no files, so a step count is set by hand to give the remap steps to
    // choose from.
    read->GetSequence().FileSequence_cls::mFileCount = 10;
    SetFrame(4); // time 0.8: remap 2.5
    EXPECT_EQ(read->GetCurrentStep(), 2);
}

TEST_F(ParticleObjectTest, ModifiersAreAddedMovedSwitchedAndDeletedWithUndo) {
    Particle_cls* p = AddParticle("P");
    const wxString start = Props(*p);
    p->AddModifier("SequenceRemap_cls", "SequenceRemap");
    p->AddModifier("ParticleTweak_cls", "ParticleTweak");
    EXPECT_EQ(AttributeNames(*p), "Material.0,ColorCurve.0,SequenceRemap,ParticleTweak");
    p->MoveModifierTo("ParticleTweak", 0);
    EXPECT_EQ(AttributeNames(*p), "Material.0,ColorCurve.0,ParticleTweak,SequenceRemap");
    p->SetModifierEnabled("SequenceRemap", false);
    EXPECT_EQ(p->FindAttributeByName("SequenceRemap", 0)->FindItem("Validity=")->GetValue(), "0");
    // State after four recorded commands: two adds, a move and a switch. The first undo below
    // takes back the deletion alone and must restore the tweak at its place.
    const wxString full = Props(*p);
    p->DeleteModifier("ParticleTweak");
    EXPECT_EQ(AttributeNames(*p), "Material.0,ColorCurve.0,SequenceRemap");
    gUndoHistory->Undo();
    EXPECT_EQ(Props(*p), full);
    // Four undos for those four commands, which brings the object back to the text it started
    // with.
    for (int i = 0; i < 4; ++i)
        gUndoHistory->Undo();
    EXPECT_EQ(Props(*p), start);
    // An unknown class, or a modifier asked for as a data processor, makes nothing.
    wxString rest = "NoSuch_cls::X";
    EXPECT_FALSE(p->NewAttribute("Modifier", rest));
    // The class exists, but the kind it is asked for under does not fit. The string is set anew
    // because the call before may have consumed it.
    rest = "SequenceRemap_cls::Y";
    EXPECT_FALSE(p->NewAttribute("DataProc", rest));
    EXPECT_EQ(AttributeNames(*p), "Material.0,ColorCurve.0");
}

} // namespace

namespace {

// The property page's copies of the two kinds: refresh shows the entry now,
// apply writes changed items and the numbers at the current time, undoably.
TEST_F(ParticleObjectTest, PageCopiesShowAndWriteBackTheEntries) {
    Particle_cls* p = AddParticle("P");
    SetFrame(2);
    SequenceRemap_cls* remap = AddRemap(*p, 0.0, false, true);
    const double keys[] = {0.0, 0.0, 0, 0, 0, 1.0, 5.0, 0, 0, 0};
    remap->FindParamGroup("Remap")->LoadKeyTable(2, keys);
    // The page works on its own copy of the remap: edits to it reach the modifier only through
    // ApplyPanelCopy.
    SequenceRemapPanel_cls remapPage(*remap);
    EXPECT_EQ(remapPage.GetListName(), remap->GetListName());
    EXPECT_EQ(remapPage.mClamp.GetValue(), "1");
    // The page shows the value at the current time and not the keys: at 0.4 the line from 0 to 5
    // gives 2.0.
    EXPECT_NEAR(remapPage.mRemap.GetDouble(), 2.0, 1e-9); // time 0.4
    remapPage.mRepeat.SetValue("1");
    remapPage.mRemap.SetValue("3.25");
    const int before = gUndoHistory->GetCount();
    remapPage.ApplyPanelCopy(*p);
    EXPECT_GT(gUndoHistory->GetCount(), before);
    EXPECT_EQ(remap->mRepeat.GetValue(), "1");
    EXPECT_NEAR(remap->FindParamGroup("Remap")->Evaluate(0.4, true)[0], 3.25, 1e-6);
    // Two undos, one for the changed repeat item and one for the number written at the current
    // time.
    gUndoHistory->Undo();
    gUndoHistory->Undo();
    EXPECT_EQ(remap->mRepeat.GetValue(), "0");
    EXPECT_NEAR(remap->FindParamGroup("Remap")->Evaluate(0.4, true)[0], 2.0, 1e-6);

    p->AddModifier("ParticleTweak_cls", "ParticleTweak");
    auto* tweak = static_cast<ParticleTweak_cls*>(p->FindAttributeByName("ParticleTweak", 0));
    ParticleTweakPanel_cls tweakPage(*tweak);
    EXPECT_EQ(tweakPage.mFocus[1].GetDouble(), -60.0);
    EXPECT_EQ(tweakPage.mShadowClipMax.GetDouble(), -1.0);
    tweakPage.mStoreIDLongLong.SetValue("1");
    tweakPage.mFocus[0].SetValue("15");
    tweakPage.ApplyPanelCopy(*p);
    EXPECT_TRUE(tweak->StoresId64());
    // The edited component has the new value at time 0.4, while its neighbour, untouched on the
    // page, still holds its default.
    EXPECT_NEAR(tweak->GetDrawValues(0.4).focus[0], 15.0, 1e-6);
    EXPECT_NEAR(tweak->GetDrawValues(0.4).focus[1], -60.0, 1e-6);
    // Changed on the modifier behind the page's back; the page shows the 4 once RefreshValues has
    // copied it over.
    tweak->mTexAtrasX.SetValue("4");
    tweakPage.RefreshValues();
    EXPECT_EQ(tweakPage.mTexAtrasX.GetValue(), "4");
}

} // namespace
