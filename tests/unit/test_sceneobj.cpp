// Scene objects: the tree, the transforms, the attribute lists, the command
// language with its properties block, and the undoable edits.
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "app/clsrequestreceiver.h"
#include "common/globalsfixture.h"
#include "common/noticelog.h"
#include "common/testkinds.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"
#include "param/clsattributedispatch.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobjctrl.h"

namespace {

using testkinds::TestBox;
using testkinds::TestModifier;

using testutil::NoticeLog;

// Fixture for tests that build their own tree under gSceneObjCtrl->mRoot. It keeps the test
// classes registered through kinds, collects the program's notices in log, and owns the settings
// items that AddPlain hands to its objects. Objects added through the helpers belong to the tree,
// so the raw pointers returned are good until their parent deletes them.
class SceneObjTest : public testutil::GlobalsFixture {
protected:
    // The root is emptied before log is registered, so notices about objects removed here never
    // show up in a test's expected list.
    void SetUp() override {
        GlobalsFixture::SetUp();
        // These tests build their own scene.
        gSceneObjCtrl->mRoot.DeleteChildren();
        kinds = std::make_unique<testkinds::Scope>();
        controller->AddFrame(&log);
    }
    void TearDown() override {
        // The tree goes first, while log is still registered and the test classes are still in
        // place; kinds is reset last, after the base fixture has finished. A test object left in
        // the tree beyond this point would outlive the registration of its class.
        gSceneObjCtrl->mRoot.DeleteChildren();
        controller->RemoveFrame(&log);
        GlobalsFixture::TearDown();
        kinds.reset();
    }
    // A null parent means the scene root. The parent takes the box over, and the caller keeps a
    // plain pointer for further calls.
    TestBox* AddBox(const wxString& name, ParentObj_cls* parent = nullptr) {
        if (!parent) parent = &gSceneObjCtrl->mRoot;
        return parent->AppendChild(std::make_unique<TestBox>(parent, name));
    }
    // A plain object of a class the tree tests by name, with extra boolean items.
    SceneObj_cls* AddPlain(const wxString& className, const wxString& name, ParentObj_cls* parent,
                           std::vector<std::pair<const char*, const char*>> items = {}) {
        auto o = std::make_unique<SceneObj_cls>(parent);
        // The class name has to be known before the object is named: with an empty name the object
        // ends up named after its class.
        o->SetClassName(className);
        for (auto& kv : items) {
            auto* item = new ConfItem(ConfItemKind_Bool);
            // The fixture's list owns the item, while the object is given a plain pointer to it.
            // The list is destroyed with the fixture, which is after TearDown has emptied the
            // tree.
            owned.emplace_back(item);
            o->AddItem(item, kv.first, kv.second, "");
        }
        o->InitCommonSettings(name);
        return parent->AppendChild(std::move(o));
    }
    // The text serves as a snapshot of the whole object: the undo tests compare it before an edit
    // and after Undo, which covers keys, settings and list order in one comparison.
    static wxString Props(SceneObj_cls& o) {
        wxString s;
        o.WriteProperties(s);
        return s;
    }
    // Keeps the list order, so joining the result checks positions as well as names.
    static wxArrayString Names(const std::vector<std::unique_ptr<Attribute_cls>>& list) {
        wxArrayString a;
        for (auto& x : list)
            a.Add(x->GetName());
        return a;
    }
    // Reads a properties block into an object as the scene's reader does:
    // line by line after the opening line, up to "ReadProperties::End".
    static void ReadProps(SceneObj_cls& o, const wxString& text) {
        LineSource lines(text);
        wxString line;
        // Drops the opening "SceneObjCtrl::ReadProperties::<name>" line, which addresses the scene
        // and not the object.
        lines.ReadLine(line);
        while (lines.ReadLine(line)) {
            wxString rest = line;
            const wxString first = TakeFirstToken(rest, "::");
            // The source is passed along because a command that opens a block reads the following
            // lines itself; the loop then goes on behind that block.
            o.ExecuteCommand(lines, first, rest);
            // Tested after the call, so the object also receives the closing line. A text without
            // it ends the loop at the end of the source.
            if (first == "ReadProperties") break;
        }
    }
    // Keys in several groups of the object, its material, a modifier and a
    // data processor.
    static void Animate(TestBox& box) {
        // A key table has rows of five numbers: the time, three values and a last column that is 0
        // in the tables here. These 15 numbers are three keys; the second one puts the object at
        // (4, -1, 2.5) at time 0.5.
        const double pos[] = {0, 1, 2, 3, 0, 0.5, 4, -1, 2.5, 0, 1, 0, 0, 7, 0};
        box.FindParamGroup("Position", "")->LoadKeyTable(3, pos);
        const double rot[] = {0, 0, 90, 0, 0, 1, 45, 30, 15, 0};
        box.FindParamGroup("RotationEuler", "")->LoadKeyTable(2, rot);
        const double diffuse[] = {0.25, 0.1, 0.2, 0.3, 0, 0.75, 0.9, 0.8, 0.7, 0};
        box.FindParamGroup("Material", "Diffuse")->LoadKeyTable(2, diffuse);
    }

    std::unique_ptr<testkinds::Scope> kinds;
    NoticeLog log;
    // Must outlive the objects built by AddPlain, which refer to these items without owning them.
    std::vector<std::unique_ptr<ConfItem>> owned;
};

// ---------------------------------------------------------------- tree

TEST_F(SceneObjTest, TreeWalksVisitInTheirOrders) {
    ParentObj_cls& root = gSceneObjCtrl->mRoot;
    SceneObj_cls* a = AddPlain("X_cls", "A", &root);
    SceneObj_cls* a1 = AddPlain("X_cls", "A1", a);
    SceneObj_cls* b = AddPlain("X_cls", "B", &root);

    std::vector<SceneObj_cls*> flat;
    root.Flatten(flat);
    // Flatten puts children in front of their parent, so A1 comes before A. CollectNames below
    // follows the same order.
    EXPECT_EQ(flat, (std::vector<SceneObj_cls*>{a1, a, b}));
    // OrderByTree sorts the other way round, parent before child, and the order of the list passed
    // in does not matter.
    EXPECT_EQ(root.OrderByTree({b, a1, a}), (std::vector<SceneObj_cls*>{a, a1, b}));
    wxArrayString names;
    root.CollectNames(names);
    EXPECT_EQ(wxJoin(names, ','), "A1,A,B");

    EXPECT_EQ(root.FindByName("A1"), a1);
    EXPECT_EQ(root.FindByName("a1"), nullptr); // whole names, case included
    // The second argument is the object to leave out: A1 does not clash with itself, but with
    // nullptr its own name counts as taken.
    EXPECT_FALSE(root.IsNameUsed("A1", a1));
    EXPECT_TRUE(root.IsNameUsed("A1", nullptr));
    EXPECT_FALSE(root.IsSelfOrAncestorNamed("A"));
    // The search runs upwards from the object and includes it; the next line shows that a
    // descendant's name is not found.
    EXPECT_TRUE(a1->IsSelfOrAncestorNamed("A"));
    EXPECT_FALSE(a->IsSelfOrAncestorNamed("A1"));
}

TEST_F(SceneObjTest, LightsAndWorldsAreFoundByClassAndSettings) {
    ParentObj_cls& root = gSceneObjCtrl->mRoot;
    // Without a light object the plain count is 1, not 0. This is a fallback and no addition: with
    // two valid lights in the tree the count below is 2.
    EXPECT_EQ(root.CountValidLights(false), 1);
    EXPECT_EQ(root.CountValidLights(true), 0);
    AddPlain("LightSource_cls", "Off", &root, {{"Valid=", "0"}, {"CastShadow=", "1"}});
    SceneObj_cls* lit = AddPlain("LightSource_cls", "Lit", &root, {{"Valid=", "1"}, {"CastShadow=", "0"}});
    // Placed under another light, so that the counts and FindShadowLight have to descend into
    // children.
    SceneObj_cls* shadow =
        AddPlain("LightSource_cls", "Shadow", lit, {{"Valid=", "1"}, {"CastShadow=", "1"}});
    EXPECT_EQ(root.CountValidLights(false), 2);
    // "Off" casts a shadow but is not valid, and "Lit" is valid but casts none, which leaves
    // "Shadow".
    EXPECT_EQ(root.CountValidLights(true), 1);
    EXPECT_EQ(root.FindShadowLight(0), shadow);
    // The index counts shadow lights from 0; one past the last gives nullptr.
    EXPECT_EQ(root.FindShadowLight(1), nullptr);

    SceneObj_cls* hidden = AddPlain("World_cls", "W1", &root);
    hidden->mVisible.SetValue("0");
    SceneObj_cls* shown = AddPlain("World_cls", "W2", &root);
    // W1 comes first in the tree but is hidden, so the search passes on to W2.
    EXPECT_EQ(root.FindActiveWorld(), shown);
}

// An object with simulation data: it counts the calls of the data walks.
struct DataCounts {
    int prefetched = 0, released = 0, reset = 0, linked = 0;
};

// The counters are held by reference, so several objects add to one DataCounts and a test can read
// the total over the tree.
class TestData : public SceneObj_cls {
public:
    TestData(ParentObj_cls* parent, const wxString& name, DataCounts& counts)
        : SceneObj_cls(parent), mCounts(counts) {
        mClassName = "TestData_cls";
        InitCommonSettings(name);
    }
    int64_t DataBytes() override { return 3 * 1048576; }
    void PrefetchOwnData() override { ++mCounts.prefetched; }
    void ReleaseOwnData() override { ++mCounts.released; }
    void ResetOwnDrawFlags() override {
        // Differs from the 2 that a box has after the same walk, which lets the test see that the
        // override took the place of the base method.
        mDrawPriority = 1;
        ++mCounts.reset;
    }
    void FlagOwnLinkedTargets() override { ++mCounts.linked; }

private:
    DataCounts& mCounts;
};

TEST_F(SceneObjTest, DataWalksAskTheClassAndPrefetchOnlyVisibleObjects) {
    DataCounts counts;
    ParentObj_cls& root = gSceneObjCtrl->mRoot;
    SceneObj_cls* shown = root.AppendChild(std::make_unique<TestData>(&root, "Shown", counts));
    SceneObj_cls* hidden = shown->AppendChild(std::make_unique<TestData>(shown, "Hidden", counts));
    hidden->mVisible.SetValue("0");
    // A box without data of its own, placed below the others: it adds nothing to the byte sum and
    // goes through the base class versions of the hooks.
    AddBox("Other", shown);
    const int64_t bytes = root.SumDataBytes();
    root.PrefetchData();
    root.ReleaseData();
    root.ResetDrawFlags();
    root.FlagLinkedTargets();
    // Two TestData objects of 3 MiB each; the box contributes 0.
    EXPECT_EQ(bytes, 6 * 1048576); // hidden objects count their memory
    // Prefetching skips the hidden object, while the other walks reach both, as the counts of 2
    // below show.
    EXPECT_EQ(counts.prefetched, 1);
    EXPECT_EQ(counts.released, 2);
    EXPECT_EQ(counts.reset, 2);
    EXPECT_EQ(counts.linked, 2);
    EXPECT_EQ(hidden->mDrawPriority, 1);
    EXPECT_EQ(root.FindByName("Other")->mDrawPriority, 2);
}

// B2 is announced before B1 and the parent last, so at the time of a child's notice its parent has
// not been announced yet.
TEST_F(SceneObjTest, DeletingAnObjectAnnouncesChildrenLastFirst) {
    SceneObj_cls* b = AddBox("B");
    AddBox("B1", b);
    AddBox("B2", b);
    gSceneObjCtrl->mRoot.DeleteChildren();
    EXPECT_EQ(log.notes, (std::vector<wxString>{"DeleteObject|B2", "DeleteObject|B1", "DeleteObject|B"}));
}

TEST_F(SceneObjTest, ObjectsWithoutNameAreNamedAfterTheirClass) {
    ParentObj_cls& root = gSceneObjCtrl->mRoot;
    SceneObj_cls* first = AddPlain("Camera_cls", "", &root);
    SceneObj_cls* second = AddPlain("Camera_cls", "", &root);
    EXPECT_EQ(first->GetName(), "Camera_cls");
    EXPECT_EQ(second->GetName(), "Camera_cls.001");
    // Without a class name, too, the object gets a default class.
    EXPECT_EQ(AddPlain("", "", &root)->GetClassName(), "BaseSceneObj");

    wxString block;
    // The qualified call picks the settings list's own WriteBlock, so the text holds the settings
    // without the rest of the object. "Camera_cls" in its first line is the object's name, which
    // here equals its class.
    first->ConfListContainer_cls::WriteBlock(block);
    EXPECT_EQ(block, "ConfItemList::Begin::SceneObj::Camera_cls\nVisible=1\nShy=0\nUseImageInterp=1\n"
                     "UseQuaternion=0\nConfItemList::End\n");
}

// A suffix of exactly three digits behind the last dot is counted up and may grow, as from 999 to
// 1000. Any other ending gets ".001" appended: "Box.1000" has four digits and becomes
// "Box.1000.001", and the empty suffix of "Box." gives "Box..001".
TEST(MakeUniqueNameTest, NumbersNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"Box", "Box.001"},         {"Box.001", "Box.002"},       {"Box.009", "Box.010"},
        {"Box.999", "Box.1000"},    {"Box.1000", "Box.1000.001"}, {"Box.", "Box..001"},
        {"Box.abc", "Box.abc.001"}, {"a.b.007", "a.b.008"},
    };
    for (auto& c : cases)
        EXPECT_EQ(MakeUniqueName(c.first), c.second) << c.first;
}

// ---------------------------------------------------------------- transforms

void ExpectMatrix(const Matrix44d_cls& m, const double (&want)[16], double tol) {
    // Elements are compared in storage order, row by row. Points are row vectors, so the
    // translation sits in elements 12 to 14.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(m.m[i], want[i], tol) << "element " << i;
}

TEST_F(SceneObjTest, WorldMatrixOfParentAndChildWithEulerRotation) {
    TestBox* parent = AddBox("P");
    TestBox* child = AddBox("C", parent);
    // The flag forces a write even when the values are unchanged; the last argument is the number
    // of values.
    parent->SetGroupValuesNow("Position", {1, 2, 3}, false, 3);
    parent->SetGroupValuesNow("RotationEuler", {90, 0, 0}, false, 3);
    parent->SetGroupValuesNow("Scale", {2, 2, 2}, false, 3);
    child->SetGroupValuesNow("Position", {0, 1, 0}, false, 3);

    // By hand: rows of S x Rx x T with the stored constant for pi.
    const double a = 90 * 3.14159 / 180, c = std::cos(a), s = std::sin(a);
    const double parentWant[16] = {2, 0, 0, 0, 0, 2 * c, 2 * s, 0, 0, -2 * s, 2 * c, 0, 1, 2, 3, 1};
    ExpectMatrix(parent->GetWorldMatrix(0), parentWant, 1e-12);
    // The child adds its translation (0, 1, 0) carried by the parent.
    const double childWant[16] = {2, 0,      0,     0, 0, 2 * c,     2 * s,     0,
                                  0, -2 * s, 2 * c, 0, 1, 2 + 2 * c, 3 + 2 * s, 1};
    // The child's last row is (0, 1, 0, 1) times the parent matrix: the parent's second row (0,
    // 2c, 2s) plus its translation (1, 2, 3). The upper rows stay the parent's, because the child
    // has no rotation or scale of its own.
    ExpectMatrix(child->GetWorldMatrix(0), childWant, 1e-12);
    double p[3];
    child->GetWorldPosition(0, p);
    EXPECT_NEAR(p[0], 1, 1e-12);
    EXPECT_NEAR(p[1], 2.0000026536, 1e-9); // 2 + 2 cos(a): the constant leaves about 2.65e-6
    EXPECT_NEAR(p[2], 5, 1e-9);

    // The point (0, 1, 0) of an object turned (90, 0, 0) lands on (0, 0, 1).
    double v[4] = {0, 1, 0, 0};
    Matrix44d_cls rotation;
    parent->ApplyRotation(rotation, 0);
    // With 0 as its fourth component the vector ignores any translation. The result is the second
    // row of the rotation, (0, c, s), with c about 1.33e-6.
    rotation.TransformVector(v);
    EXPECT_DOUBLE_EQ(v[0], 0);
    EXPECT_NEAR(v[1], 1.3e-6, 1e-7);
    EXPECT_NEAR(v[2], 1, 1e-12);
}

TEST_F(SceneObjTest, WorldMatrixOfParentAndChildWithQuaternion) {
    TestBox* parent = AddBox("P");
    TestBox* child = AddBox("C", parent);
    parent->mUseQuaternion.SetValue("1");
    // 90 degrees about Z, given at twice unit length; the Euler angles are ignored.
    const double h = std::sqrt(0.5);
    // The order is w, x, y, z. The length is 2, so normalising gives (h, 0, 0, h), which is the
    // cosine and sine of 45 degrees, half the turn. Without normalising, the matrix would not be a
    // pure rotation.
    parent->SetGroupValuesNow("Quaternion", {2 * h, 0, 0, 2 * h}, false, 4);
    parent->SetGroupValuesNow("RotationEuler", {30, 40, 50}, false, 3);
    parent->SetGroupValuesNow("Position", {0, 0, 5}, false, 3);
    child->SetGroupValuesNow("Position", {1, 0, 0}, false, 3);

    const double parentWant[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1};
    ExpectMatrix(parent->GetWorldMatrix(0), parentWant, 1e-12);
    // The parent turns the child's (1, 0, 0) into (0, 1, 0) and then adds its own (0, 0, 5), which
    // gives the last row (0, 1, 5).
    const double childWant[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 5, 1};
    ExpectMatrix(child->GetWorldMatrix(0), childWant, 1e-12);

    // A quaternion along w alone is no rotation at any length; the division by its length 2 leaves
    // the identity.
    parent->SetGroupValuesNow("Quaternion", {2, 0, 0, 0}, false, 4);
    const double identityAt5[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1};
    ExpectMatrix(parent->GetWorldMatrix(0), identityAt5, 1e-12);
}

TEST_F(SceneObjTest, ScaledParentCarriesChildPosition) {
    TestBox* parent = AddBox("P");
    TestBox* child = AddBox("C", parent);
    parent->SetGroupValuesNow("Position", {1, 0, 0}, false, 3);
    parent->SetGroupValuesNow("Scale", {2, 2, 2}, false, 3);
    child->SetGroupValuesNow("Position", {1, 0, 0}, false, 3);
    double p[3];
    child->GetWorldPosition(0, p);
    // The parent's scale applies to the child's position: 1 * 2 + 1 = 3.
    EXPECT_DOUBLE_EQ(p[0], 3);
    const double offset[3] = {0, 0, 1};
    parent->GetWorldPosition(0, p, offset);
    // The offset is not scaled: z becomes 1, where the parent's scale would have made it 2.
    EXPECT_DOUBLE_EQ(p[2], 1);
}

TEST_F(SceneObjTest, CopyTransformHoldsOnlyWhileItsCopyIsDrawn) {
    TestBox* box = AddBox("Box");
    box->SetGroupValuesNow("Position", {1, 0, 0}, false, 3);
    box->AddModifier("TestCopies_cls", "Copies");
    std::vector<DrawItem> items = box->BuildDrawItems();
    // Two copies and the object itself. The copies come first, and the object is last with index
    // 0.
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].mCopyIndex, 1); // the position of the array copy behind the material
    EXPECT_EQ(items[2].mCopyIndex, 0);
    EXPECT_DOUBLE_EQ(items[2].mCopyTransform.m[12], 0);

    double p[3];
    // From here until EndCopyDraw the world position includes the copy's transform: this copy is
    // shifted by 20, so x is 1 + 20 = 21. The two calls belong together; without the second, later
    // queries would still answer for the copy.
    box->BeginCopyDraw(items[1]);
    box->GetWorldPosition(0, p);
    EXPECT_DOUBLE_EQ(p[0], 21);
    box->EndCopyDraw();
    // After the draw, queries see the object itself, not its last copy.
    box->GetWorldPosition(0, p);
    EXPECT_DOUBLE_EQ(p[0], 1);

    box->mVisible.SetValue("0");
    EXPECT_TRUE(box->BuildDrawItems().empty());
    SceneObj_cls* light = AddPlain("LightSource_cls", "L", &gSceneObjCtrl->mRoot);
    light->mVisible.SetValue("0");
    // Hiding takes a box out of drawing altogether, but a hidden light still delivers its item.
    EXPECT_EQ(light->BuildDrawItems().size(), 1u);
}

// ---------------------------------------------------------------- attribute lists

TEST_F(SceneObjTest, GroupLookupsReachOwnAttributeAndDataProcGroups) {
    TestBox* box = AddBox("Box");
    box->AddModifier("TestShift_cls", "Shift");
    box->AddDataProc("TestThin_cls", "Thin");
    box->AttachAttribute(std::make_unique<testkinds::TestCurve>("Heat", "Box"));
    EXPECT_EQ(box->FindParamGroup("Position", "")->GetName(), "Position");
    // The path may stand in one string or be split over both arguments. In the second argument,
    // segments behind the group name are ignored, as "v::Key" on the next line shows.
    EXPECT_EQ(box->FindParamGroup("Shift::Offset", "")->GetName(), "Offset");
    EXPECT_EQ(box->FindParamGroup("Shift", "Amount::v::Key")->GetName(), "Amount");
    EXPECT_EQ(box->FindParamGroup("Thin", "Offset")->GetName(), "Offset");
    EXPECT_EQ(box->FindParamGroup("Thin", "Nothing"), nullptr);
    // A curve has one channel group, so the lookup returns it with an empty path as well as with a
    // channel path.
    EXPECT_EQ(box->FindParamGroup("Heat", ""), box->GetAttributeAt(2)->GetOwnChannelGroup());
    EXPECT_EQ(box->FindParamGroup("Heat", "R::Key::0"), box->GetAttributeAt(2)->GetOwnChannelGroup());
    EXPECT_EQ(box->FindParamGroup("Nothing", ""), nullptr);
    // The material takes index 0 of the attribute list, so modifiers start at 1 at the earliest.
    EXPECT_EQ(box->GetFirstModifierIndex(), 1);
    EXPECT_EQ(box->GetMaterial(), box->mMaterial);

    wxArrayString paths;
    box->CollectParamPaths(paths);
    // A path is object, group and dimension; for a modifier's group the modifier's name stands
    // between object and group.
    EXPECT_EQ(paths[0], "Box::Position::x");
    EXPECT_NE(paths.Index("Box::Shift::Offset::z"), wxNOT_FOUND);
    EXPECT_EQ(paths.Index("Box::Thin::Amount::v"), wxNOT_FOUND); // data processors add nothing
}

TEST_F(SceneObjTest, NamesAreMadeUniqueOverBothLists) {
    TestBox* box = AddBox("Box");
    box->AddModifier("TestShift_cls", "Trim");
    box->AddDataProc("TestThin_cls", "Trim.001");
    // "Trim" is taken by the modifier and "Trim.001" by the data processor, so a search through
    // one list alone would hand out a name already in use.
    EXPECT_EQ(box->MakeUniqueAttributeName("Trim"), "Trim.002");
    box->AddModifier("TestShift_cls", "Trim");
    EXPECT_EQ(box->GetAttributeAt(2)->GetName(), "Trim.002");
    // Takes back the last AddModifier alone; the first "Trim" stays.
    gUndoHistory->Undo();
    EXPECT_EQ(wxJoin(Names(box->mAttributes), ','), "Material,Trim");
}

TEST_F(SceneObjTest, EnabledLookupSkipsDisabledAttributes) {
    TestBox* box = AddBox("Box");
    // AttachAttribute keeps the names as they are, so the box now holds two attributes called
    // SequenceRemap at indices 1 and 2.
    for (int i = 0; i < 2; ++i)
        box->AttachAttribute(std::make_unique<TestModifier>("TestShift_cls", "SequenceRemap", "Box"));
    box->GetAttributeAt(1)->FindItem("Validity=")->SetValue("0");
    EXPECT_EQ(box->FindEnabledAttribute("SequenceRemap"), box->GetAttributeAt(2));
    box->GetAttributeAt(2)->FindItem("Validity=")->SetValue("0");
    EXPECT_EQ(box->FindEnabledAttribute("SequenceRemap"), nullptr);
}

// The position refers to the list before the item is taken out. D1 to 3 lands in front of D4, the
// item at index 3, and so ends up at index 2. D2 to 2 means in front of D3, where it already is. A
// position outside the list, such as 9 or -1, puts the item at the end.
TEST_F(SceneObjTest, MoveSubCommandPutsTheItemInFrontOfTheOneAtThePosition) {
    const struct {
        const char* name;
        int to;
        const char* order;
    } cases[] = {{"D1", 3, "D2,D3,D1,D4"}, {"D4", 1, "D1,D4,D2,D3"}, {"D2", 2, "D1,D2,D3,D4"},
                 {"D2", 1, "D1,D2,D3,D4"}, {"D2", 9, "D1,D3,D4,D2"}, {"D2", -1, "D1,D3,D4,D2"}};
    for (auto& c : cases) {
        TestBox box(&gSceneObjCtrl->mRoot, "Free");
        for (const char* n : {"D1", "D2", "D3", "D4"})
            box.NewAttribute("DataProc", wxString("TestThin_cls::") + n);
        EXPECT_TRUE(box.MoveAttribute("DataProc", wxString::Format("%s::To::%d", c.name, c.to)));
        EXPECT_EQ(wxJoin(Names(box.mDataProcs), ','), c.order) << c.name << " to " << c.to;
    }
    TestBox box(&gSceneObjCtrl->mRoot, "Free");
    EXPECT_FALSE(box.MoveAttribute("DataProc", "Missing::To::0"));
    EXPECT_FALSE(box.MoveAttribute("ColorCurve", "Material::To::0"));
}

TEST_F(SceneObjTest, NewAndDeleteFollowKindAndClass) {
    TestBox* box = AddBox("Box");
    EXPECT_FALSE(box->NewAttribute("DataProc", "TestShift_cls::S")); // a modifier class under the wrong kind
    EXPECT_FALSE(box->NewAttribute("Modifier", "Unknown_cls::S"));
    EXPECT_FALSE(box->NewAttribute("Whatever", "S"));
    // The refused calls left nothing behind: the 1 is the material.
    EXPECT_EQ(box->GetAttributeCount(), 1);
    EXPECT_EQ(box->GetDataProcCount(), 0);
    EXPECT_TRUE(box->NewAttribute("ColorCurve", "Heat"));
    // Names are shared between kinds, so a modifier cannot take the name of an existing curve.
    EXPECT_FALSE(box->NewAttribute("Modifier", "ColorCurve::Heat")); // the name exists

    EXPECT_TRUE(box->NewAttribute("Modifier", "TestShift_cls::Shift"));
    log.notes.clear();
    // The counter runs on over the whole program, so the difference is what can be checked.
    const int destroyed = testkinds::DestroyedCount();
    // The kind selects the notices, the name the attribute.
    EXPECT_TRUE(box->RemoveAttribute("ColorCurve", "Shift"));
    EXPECT_EQ(testkinds::DestroyedCount(), destroyed + 1);
    EXPECT_EQ(log.notes, (std::vector<wxString>{"DeleteColorCurve|Box::Shift", "ColorCurveChange|Box"}));
    log.notes.clear();
    EXPECT_TRUE(box->NewAttribute("Modifier", "TestShift_cls::Shift"));
    EXPECT_TRUE(box->RemoveAttribute("Modifier", "Shift"));
    // The first notice comes from NewAttribute; the removal sends its own two, the deletion and
    // then the change of the list.
    EXPECT_EQ(log.notes, (std::vector<wxString>{"ModifierChange|Box", "DeleteModifier|Box::Shift",
                                                "ModifierChange|Box"}));
    EXPECT_FALSE(box->RemoveAttribute("Modifier", "Shift"));
    // An unknown kind is refused even though an attribute called Heat exists.
    EXPECT_FALSE(box->RemoveAttribute("Other", "Heat"));
}

// ---------------------------------------------------------------- blocks

TEST_F(SceneObjTest, PropertiesBlockReadIntoAFreshObjectIsWrittenIdentically) {
    TestBox* box = AddBox("Box");
    box->mVisible.SetValue("0");
    box->mMaterial->mShininess.SetValue("55");
    box->AddModifier("TestShift_cls", "Shift");
    box->AddDataProc("TestThin_cls", "Thin");
    box->NewAttribute("ColorCurve", "Heat");
    Animate(*box);
    const double offset[] = {0, 4, 5, 6, 0, 1, -4, -5, -6, 0};
    box->FindParamGroup("Shift", "Offset")->LoadKeyTable(2, offset);
    box->FindParamGroup("Thin", "Amount")->LoadKeyTable(2, offset);
    // The block is read line by line, so a raw line break in a value would cut its line in two.
    // Together with the backslash it checks that both survive writing and reading.
    box->GetAttributeAt(1)->FindItem("Level=")->SetValue("line\nbreak \\ kept");
    const wxString written = Props(*box);

    // The text holds the parts in their order.
    const size_t material = written.find("ReadMaterial::Begin");
    const size_t modifier =
        written.find("New::Modifier::TestShift_cls::Shift\nReadAttribute::TestShift_cls::Shift::Begin");
    const size_t curve = written.find("New::ColorCurve::Heat\nReadColorCurve::Heat::Begin");
    const size_t dataProc = written.find("New::DataProc::TestThin_cls::Thin\n");
    const size_t position = written.find("ReadParamGroup::Position\n");
    ASSERT_NE(material, wxString::npos);
    EXPECT_LT(material, modifier);
    EXPECT_LT(modifier, curve);
    EXPECT_LT(curve, dataProc);
    EXPECT_LT(dataProc, position);
    // The object comes with its material, so the block fills the existing one through
    // ReadMaterial. A New line for it would give the reader a second material.
    EXPECT_EQ(written.find("New::Modifier::TestMaterial_cls"), wxString::npos);
    EXPECT_TRUE(
        written.StartsWith("SceneObjCtrl::ReadProperties::Box\nConfItemList::Begin::SceneObj::Box\n"));
    EXPECT_TRUE(written.EndsWith("ReadParamGroup::End\nReadProperties::End"));

    // A fresh object of the same name, outside the tree.
    TestBox fresh(&gSceneObjCtrl->mRoot, "Box");
    ReadProps(fresh, written);
    // Material, modifier and curve: reading reused the material that the fresh object already had.
    EXPECT_EQ(fresh.GetAttributeCount(), 3);
    EXPECT_EQ(fresh.GetDataProcCount(), 1);
    EXPECT_EQ(Props(fresh), written);
}

TEST_F(SceneObjTest, ProjectTextWritesChildrenAfterTheirParent) {
    TestBox* a = AddBox("A");
    AddBox("B", a);
    wxString text;
    a->WriteProject(text);
    const size_t blockA =
        text.find("SceneObjCtrl::New::TestBox_cls::ANY::A\nSceneObjCtrl::ReadProperties::A\n");
    const size_t blockB =
        text.find("SceneObjCtrl::New::TestBox_cls::ANY::B\nSceneObjCtrl::ReadProperties::B\n");
    EXPECT_EQ(blockA, 0u);
    EXPECT_LT(blockA, blockB);
    // The link to the parent is written last, because both objects have to exist by then.
    EXPECT_TRUE(text.EndsWith("ReadProperties::End\nSceneObjCtrl::SetToChild::B::To::A\n"));
}

TEST_F(SceneObjTest, CommandLinesReachGroupsAttributesAndChannels) {
    TestBox* box = AddBox("Box");
    box->AddModifier("TestShift_cls", "Shift");
    // An empty source will do for commands that fit on one line, as they read nothing further.
    LineSource none;
    EXPECT_TRUE(box->ExecuteCommand(none, "Position", "y::Key::0::SetValue::7"));
    // Dimensions are addressed by name in the text and by index in the group: y is 1.
    EXPECT_DOUBLE_EQ(box->FindParamGroup("Position", "")->mDims[1].ValueAt(0), 7);
    EXPECT_TRUE(box->ExecuteCommand(none, "Shift", "Offset::z::Key::0::SetValue::9"));
    EXPECT_DOUBLE_EQ(box->FindParamGroup("Shift", "Offset")->mDims[2].ValueAt(0), 9);
    EXPECT_FALSE(box->ExecuteCommand(none, "Skip", ""));
    EXPECT_FALSE(box->ExecuteCommand(none, "Nothing", "x::Key::0::SetValue::1"));
    LineSource unknownGroup("ConfItemList::Begin::Nothing\nReadParamGroup::End\n");
    EXPECT_FALSE(box->ExecuteCommand(unknownGroup, "ReadParamGroup", "Nothing"));
    EXPECT_FALSE(unknownGroup.AtEnd()); // its lines are left to the dispatcher

    // The same through the dispatcher, addressed by the object path.
    EXPECT_TRUE(
        ProjectReader_cls::DispatchLine(none, "SceneObjCtrl", "Obj::Box::Position::x::Key::0::SetValue::3"));
    EXPECT_DOUBLE_EQ(box->FindParamGroup("Position", "")->mDims[0].ValueAt(0), 3);
}

TEST_F(SceneObjTest, ScalingKeyTimesSkipsDataProcessors) {
    TestBox* box = AddBox("Box");
    TestBox* child = AddBox("Child", box);
    box->AddModifier("TestShift_cls", "Shift");
    box->AddDataProc("TestThin_cls", "Thin");
    const double rows[] = {0.25, 1, 1, 1, 0, 0.5, 2, 2, 2, 0};
    for (ParamGroup* g : {box->FindParamGroup("Position", ""), child->FindParamGroup("Position", ""),
                          box->FindParamGroup("Shift", "Offset"), box->FindParamGroup("Thin", "Offset")})
        g->LoadKeyTable(2, rows);
    // Also reaches children and the groups of modifiers. Times of 0.25 become 0.5, while the data
    // processor's key stays at 0.25.
    box->ScaleKeyTimes(2);
    EXPECT_DOUBLE_EQ(box->FindParamGroup("Position", "")->mDims[0].GetKey(0).mTime, 0.5);
    EXPECT_DOUBLE_EQ(child->FindParamGroup("Position", "")->mDims[0].GetKey(0).mTime, 0.5);
    EXPECT_DOUBLE_EQ(box->FindParamGroup("Shift", "Offset")->mDims[2].GetKey(0).mTime, 0.5);
    EXPECT_DOUBLE_EQ(box->FindParamGroup("Thin", "Offset")->mDims[2].GetKey(0).mTime, 0.25);
}

// ---------------------------------------------------------------- edits with undo

TEST_F(SceneObjTest, DeletingTheMiddleModifierAndUndoingRestoresTheText) {
    TestBox* box = AddBox("Box");
    for (const char* n : {"A", "B", "C"})
        box->AddModifier("TestShift_cls", n);
    Animate(*box);
    const double amount[] = {0, 0.1, 0, 0, 0, 1, 0.9, 0, 0, 0};
    box->FindParamGroup("B", "Amount")->LoadKeyTable(2, amount);
    // Index 2 is B, behind the material and A. The changed setting and the keys must come back
    // with Undo, as must its place between A and C.
    box->GetAttributeAt(2)->FindItem("Level=")->SetValue("8");
    const wxString before = Props(*box);

    box->DeleteModifier("B");
    EXPECT_EQ(wxJoin(Names(box->mAttributes), ','), "Material,A,C");
    // One Undo takes back the whole block of steps. Recreating alone would put B at the end, so
    // deleting from the middle also records a move.
    gUndoHistory->Undo();
    EXPECT_EQ(Props(*box), before);
    gUndoHistory->Redo();
    EXPECT_EQ(wxJoin(Names(box->mAttributes), ','), "Material,A,C");

    // The last one is deleted without a move.
    const int count = gUndoHistory->GetCount();
    box->DeleteModifier("C");
    EXPECT_EQ(gUndoHistory->GetCount(), count + 4); // block, attribute text, delete, end of block
    box->DeleteModifier("Missing");
    // An unknown name must not leave even an empty block in the history.
    EXPECT_EQ(gUndoHistory->GetCount(), count + 4);
}

TEST_F(SceneObjTest, MovingADataProcessorAndUndoingRestoresTheText) {
    TestBox* box = AddBox("Box");
    for (const char* n : {"D1", "D2", "D3"})
        box->AddDataProc("TestThin_cls", n);
    const double amount[] = {0, 0.1, 0, 0, 0, 1, 0.9, 0, 0, 0};
    box->FindParamGroup("D1", "Amount")->LoadKeyTable(2, amount);
    const wxString before = Props(*box);

    // Position 3 is one past the last of three items and means the end.
    box->MoveDataProcTo("D1", 3);
    EXPECT_EQ(wxJoin(Names(box->mDataProcs), ','), "D2,D3,D1");
    gUndoHistory->Undo();
    EXPECT_EQ(Props(*box), before);
    box->MoveDataProcTo("D3", 0);
    EXPECT_EQ(wxJoin(Names(box->mDataProcs), ','), "D3,D1,D2");
    gUndoHistory->Undo();
    EXPECT_EQ(Props(*box), before);

    const int count = gUndoHistory->GetCount();
    box->MoveDataProcTo("D2", 1); // its own position
    box->MoveDataProcTo("D2", 2); // the next one
    // Both targets would leave the order as it is, since the item goes in front of the one at the
    // position, so nothing is recorded.
    EXPECT_EQ(gUndoHistory->GetCount(), count);

    // Deleting the last data processor records no move, although modifiers follow.
    box->AddModifier("TestShift_cls", "M1");
    const wxString withModifier = Props(*box);
    const int n = gUndoHistory->GetCursor();
    box->DeleteDataProc("D3");
    // The same four steps as for deleting the last modifier. Data processors have a list of their
    // own, so the modifier added above does not make D3 any less the last one.
    EXPECT_EQ(gUndoHistory->GetCursor(), n + 4);
    gUndoHistory->Undo();
    EXPECT_EQ(Props(*box), withModifier);
}

TEST_F(SceneObjTest, MovingModifiersCountsFromTheFirstModifier) {
    TestBox* box = AddBox("Box");
    for (const char* n : {"A", "B", "C"})
        box->AddModifier("TestShift_cls", n);
    const wxString before = Props(*box);
    // Position 0 is the first place behind the material, index 1 of the attribute list, so the
    // material stays in front.
    box->MoveModifierTo("C", 0);
    EXPECT_EQ(wxJoin(Names(box->mAttributes), ','), "Material,C,A,B");
    gUndoHistory->Undo();
    EXPECT_EQ(Props(*box), before);
}

TEST_F(SceneObjTest, EnablingRecordsOnlyChanges) {
    TestBox* box = AddBox("Box");
    box->AddModifier("TestShift_cls", "A");
    const int count = gUndoHistory->GetCount();
    box->SetModifierEnabled("A", true);
    EXPECT_EQ(gUndoHistory->GetCount(), count);
    box->SetModifierEnabled("A", false);
    EXPECT_EQ(gUndoHistory->GetCount(), count + 1);
    // IsValidClass answers for class and enabled state together, so a disabled modifier fails it
    // despite the matching class.
    EXPECT_FALSE(box->GetAttributeAt(1)->IsValidClass("TestShift_cls"));
    gUndoHistory->Undo();
    EXPECT_TRUE(box->GetAttributeAt(1)->IsValidClass("TestShift_cls"));
}

TEST_F(SceneObjTest, GroupValuesAreWrittenOnlyWhenTheyChange) {
    TestBox* box = AddBox("Box");
    const int count = gUndoHistory->GetCount();
    // The scale starts at 1, and a difference of 5e-7 is too small to count as a change.
    box->SetGroupValuesNow("Scale", {1, 1 + 5e-7, 1}, false, 3);
    EXPECT_EQ(gUndoHistory->GetCount(), count);
    box->SetGroupValuesNow("Scale", {1 + 5e-7}, true, 1); // forced: written although within tolerance
    EXPECT_EQ(gUndoHistory->GetCount(), count + 1);
    // Values travel as text with six significant digits, so 1.0000005 is written as "1" and reads
    // back as exactly 1.
    EXPECT_DOUBLE_EQ(box->FindParamGroup("Scale", "")->mDims[0].ValueAt(0), 1.0); // "%g" text
    const double offsets[3] = {1, 2, 3};
    box->OffsetGroupValuesNow("Position", offsets);
    const std::vector<double> p = box->FindParamGroup("Position", "")->Evaluate(0, true);
    EXPECT_EQ(p, (std::vector<double>{1, 2, 3}));
    // A group that does not exist must be passed over quietly, even when forced.
    box->SetGroupValuesNow("Missing", {1}, true, 1);
}

TEST_F(SceneObjTest, KeyOperationsWalkChildrenGroupsAndAttributes) {
    TestBox* box = AddBox("Box");
    TestBox* other = AddBox("Other");
    box->AddModifier("TestShift_cls", "Shift");
    wxString clip;
    // With nothing selected the returned time is 1 and the clip text stays empty.
    EXPECT_DOUBLE_EQ(box->CopySelectedKeys(clip), 1.0);
    EXPECT_TRUE(clip.empty());
    EXPECT_FALSE(box->HasSelectedKeys());

    box->FindParamGroup("Shift", "Offset")->mDims[1].SetKeySelected(0, true);
    box->FindParamGroup("Position", "")->mDims[0].SetKeySelected(0, true);
    other->FindParamGroup("Scale", "")->mDims[0].SetKeySelected(0, true);
    // The object's own groups are searched before those of its attributes, so Position is found
    // although the key in Shift was selected first.
    EXPECT_EQ(box->FindGroupWithSelectedKeys(), box->FindParamGroup("Position", ""));
    box->DeselectKeysExcept("Box::Shift::Offset");
    EXPECT_EQ(box->FindGroupWithSelectedKeys(), box->FindParamGroup("Shift", "Offset"));
    // The path names another object, so nothing in this box matches and its whole selection is
    // cleared.
    box->DeselectKeysExcept("Other::Scale");
    EXPECT_FALSE(box->HasSelectedKeys());
    other->DeselectKeysExcept("Other::Scale");
    EXPECT_TRUE(other->HasSelectedKeys());
}

TEST_F(SceneObjTest, AttributesAreDestroyedThroughTheirOwnDestructors) {
    const int destroyed = testkinds::DestroyedCount();
    {
        // A local object in a scope of its own, so that its destructor has run before the count is
        // compared.
        TestBox box(&gSceneObjCtrl->mRoot, "Gone");
        box.AddModifier("TestShift_cls", "Shift"); // not in the tree: the command reaches nobody
        box.NewAttribute("Modifier", "TestShift_cls::Shift");
        box.NewAttribute("DataProc", "TestThin_cls::Thin");
        box.AttachAttribute(std::make_unique<Attribute_cls>("FromAnotherVersion_cls", "Old"));
        // Material, Shift and Old: had AddModifier reached this box, there would be a second Shift
        // or a refused one, depending on the order. Old is a plain Attribute_cls and is not part
        // of the count below.
        EXPECT_EQ(box.GetAttributeCount(), 3);
    }
    EXPECT_EQ(testkinds::DestroyedCount(), destroyed + 4); // material, modifier, data processor, box
}

} // namespace
