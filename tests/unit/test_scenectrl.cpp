// The scene controller: naming, selection, path lookups, the scene verbs,
// the undoable structure edits and the scene-wide switches.
#include <memory>

#include <gtest/gtest.h>

#include "app/clsrequestreceiver.h"
#include "common/wxstringprint.h"
#include "common/globalsfixture.h"
#include "common/noticelog.h"
#include "common/logcapture.h"
#include "common/testkinds.h"
#include "core/clslinesource.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"
#include "param/clsparamgroup.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"

namespace {

using testutil::NoticeLog;

// Gives each test an empty scene, an empty undo history and the test kinds. Tests change the scene
// through project text or controller calls, then compare short texts of the tree, the selection
// and the notices collected in log.
class SceneCtrlTest : public testutil::GlobalsFixture {
protected:
    // The order matters: gSceneObjCtrl is read after the base class has set up the globals, and
    // the log joins last, so that notices from clearing the scene are not counted in a test.
    void SetUp() override {
        GlobalsFixture::SetUp();
        kinds = std::make_unique<testkinds::Scope>();
        ctrl = gSceneObjCtrl;
        ctrl->Clear();
        gUndoHistory->Clear();
        controller->AddFrame(&log);
    }
    // The scene is emptied while the test kinds and the globals still exist, and the log leaves
    // the controller before the base class tears down. The kinds go last, after every object made
    // from them.
    void TearDown() override {
        ctrl->Clear();
        controller->RemoveFrame(&log);
        GlobalsFixture::TearDown();
        kinds.reset();
    }
    // Feeds text to the project reader, so a verb in a test is read the way a project line is.
    // Several lines can be given at once, separated by line feeds.
    static void Run(const wxString& text) { ProjectReader_cls::ParseText(text); }
    // Creates boxes through the New verb, each at the end of the top level.
    void Boxes(std::initializer_list<const char*> names) {
        for (const char* n : names)
            Run(wxString("SceneObjCtrl::New::TestBox_cls::ANY::") + n);
    }
    // Gives nullptr for a name nobody carries, so a test that follows the result directly must
    // have created the object first.
    SceneObj_cls* Find(const wxString& name) const { return ctrl->mRoot.FindByName(name); }
    // The tree as text: "A(B,C),D".
    static wxString Shape(const ParentObj_cls& node) {
        wxString s;
        // Commas stand between siblings and brackets follow an object that has children, so a leaf
        // is its bare name and an empty scene is empty text. The node passed in is not named
        // itself.
        for (int i = 0; i < node.GetChildCount(); ++i) {
            if (i) s << ",";
            SceneObj_cls* c = node.GetChild(i);
            s << c->GetName();
            if (c->GetChildCount()) s << "(" << Shape(*c) << ")";
        }
        return s;
    }
    wxString Shape() const { return Shape(ctrl->mRoot); }
    // Joins the names in the order the controller keeps them, without sorting, so a comparison
    // checks the order of the selection as well as its members.
    wxString Selection() const {
        wxString s;
        for (SceneObj_cls* o : ctrl->GetSelection())
            s << (s.empty() ? "" : ",") << o->GetName();
        return s;
    }
    // A dash stands for no active object.
    wxString Active() const {
        return ctrl->GetActiveObject() ? ctrl->GetActiveObject()->GetName() : wxString("-");
    }
    // Compares the whole note, written as name, bar and argument, so a longer object name with the
    // same beginning is not counted.
    int Count(const wxString& note) const {
        return static_cast<int>(std::count(log.notes.begin(), log.notes.end(), note));
    }

    // Held by pointer so that TearDown decides when the kinds go, after the base class has
    // finished.
    std::unique_ptr<testkinds::Scope> kinds;
    SceneObjCtrl* ctrl = nullptr;
    NoticeLog log;
};

// The free function looks at the text alone and not at the scene. Exactly three digits after the
// last dot are counted up; anything else gets ".001" added. So Box.999 grows to Box.1000, whose
// four digits no longer count as a number, and the next form is Box.1000.001.
TEST(SceneNaming, NextNumberedForm) {
    const std::pair<const char*, const char*> cases[] = {
        {"Box", "Box.001"},         {"Box.001", "Box.002"},       {"Box.009", "Box.010"},
        {"Box.999", "Box.1000"},    {"Box.1000", "Box.1000.001"}, {"Box.", "Box..001"},
        {"Box.ab1", "Box.ab1.001"}, {"a.b.007", "a.b.008"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeUniqueName(c.first), c.second) << c.first;
}

// Starting from Box, the numbered forms are tried until one is free: Box and Box.001 are taken,
// which leaves Box.002. A free name comes back unchanged, and ROOT counts as taken although no
// object in the tree carries it.
TEST_F(SceneCtrlTest, UniqueNamesSkipTakenNamesAndTheTopLevelName) {
    Boxes({"Box", "Box.001"});
    EXPECT_EQ(ctrl->MakeUniqueName("Box"), "Box.002");
    EXPECT_EQ(ctrl->MakeUniqueName("Free"), "Free");
    EXPECT_EQ(ctrl->MakeUniqueName("ROOT"), "ROOT.001");
    // An empty name in a New line takes the class name, made unique.
    Run("SceneObjCtrl::New::TestBox_cls::ANY::\nSceneObjCtrl::New::TestBox_cls::ANY::");
    EXPECT_EQ(Shape(), "Box,Box.001,TestBox_cls,TestBox_cls.001");
}

TEST_F(SceneCtrlTest, SelectionRules) {
    Boxes({"A", "B", "C"});
    // Plain click, add, toggle off the active one.
    ctrl->SelectObject("A", false, false, false);
    ctrl->SelectObject("B", true, false, false);
    ctrl->SelectObject("B", true, false, true);
    // Toggling off the active object leaves nothing active: A stays selected but does not move up
    // to active.
    EXPECT_EQ(Active(), "-");
    EXPECT_EQ(Selection(), "A");

    // Toggle on another object makes it active and keeps both, with no new notice.
    ctrl->SelectObject("B", true, false, false);
    // Emptied after B is added again, so that the check below sees just the notices of the toggle.
    log.notes.clear();
    ctrl->SelectObject("A", true, false, true);
    EXPECT_EQ(Active(), "A");
    EXPECT_EQ(Selection(), "A,B");
    EXPECT_TRUE(log.notes.empty());

    // Selecting the active object again without add keeps a multi-selection.
    ctrl->SelectObject("A", false, false, false);
    EXPECT_EQ(Selection(), "A,B");

    // Deselect keeps the active object; an empty name without add clears both.
    ctrl->DeselectObject("A", false);
    EXPECT_EQ(Active(), "A");
    EXPECT_EQ(Selection(), "B");
    ctrl->SelectObject("", false, false, false);
    EXPECT_EQ(Active(), "-");
    EXPECT_EQ(Selection(), "");

    // A name nobody carries: nothing active, selection as add says.
    ctrl->SelectObject("C", false, false, false);
    // The failed lookup clears the active object, but with add set the selection of C survives.
    ctrl->SelectObject("Nobody", true, false, true);
    EXPECT_EQ(Active(), "-");
    EXPECT_EQ(Selection(), "C");

    ctrl->SelectObject("B", false, false, false);
    // The log was emptied further up, after B's earlier selections, so this counts the last click
    // alone.
    EXPECT_EQ(Count("SelectObject|SceneObjCtrl::Obj::B"), 1);
}

// The tree is P(Child),Q and the objects are selected as Q, Child, P. Sorting follows the tree
// from the top, each parent ahead of its children, whatever the order of the clicks.
TEST_F(SceneCtrlTest, SortSelectionByTreePutsParentsFirst) {
    Boxes({"P", "Q", "Child"});
    Run("SceneObjCtrl::SetToChild::Child::To::P");
    for (const char* n : {"Q", "Child", "P"})
        ctrl->SelectObject(n, true, false, false);
    ctrl->SortSelectionByTree();
    EXPECT_EQ(Selection(), "P,Child,Q");
}

TEST_F(SceneCtrlTest, PathLookups) {
    Boxes({"Box"});
    ConfItem* visible = Find("Box")->FindItem("Visible=");
    // The item lookup takes the full prefix, the short "SceneObj::" or none, and the closing "="
    // of the key may be left out.
    for (const char* path : {"SceneObjCtrl::Obj::Box::Visible=", "Box::Visible", "SceneObj::Box::Visible="})
        EXPECT_EQ(ctrl->FindConfItemByPath(path), visible) << path;
    EXPECT_NE(ctrl->FindConfItemByPath("Box::Material::Shininess"), nullptr);
    for (const char* path : {"Nobody::Visible=", "Box::NoSuchKey", "Box::NoAttribute::Shininess"})
        EXPECT_EQ(ctrl->FindConfItemByPath(path), nullptr) << path;

    ParamGroup* position = ctrl->FindParamGroupByPath("SceneObjCtrl::Obj::Box::Position");
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(ctrl->FindParamGroupByPath("Box::Position"), position);
    // Unlike the item lookup above, the group lookup does not take the short "SceneObj::" prefix.
    EXPECT_EQ(ctrl->FindParamGroupByPath("SceneObj::Box::Position"), nullptr);
    ParamGroup* diffuse = ctrl->FindParamGroupByPath("Box::Material::Diffuse");
    ASSERT_NE(diffuse, nullptr);

    // A parameter path is a group path with one more field, so the result must be the very object
    // the group itself returns.
    EXPECT_EQ(ctrl->FindParamByPath("Box::Position::y"), position->FindParam("y"));
    EXPECT_EQ(ctrl->FindParamByPath("Box::Material::Diffuse::G"), diffuse->FindParam("G"));
    EXPECT_EQ(ctrl->FindParamByPath("Box::Position::w"), nullptr);
    wxString path = "SceneObjCtrl::Obj::Box::Position::x";
    // Changes the string passed in, so it needs a variable and not a literal.
    StripSceneObjCtrlPrefix(path);
    EXPECT_EQ(path, "Box::Position::x");
}

// The index counts the children as they stand before the move, the moved object included. For X in
// X,Y,Z, index 1 means before Y, where X already is, and index 2 means before Z, giving Y,X,Z. An
// index past the end or below zero puts it last, and an unknown parent leaves the tree alone.
TEST_F(SceneCtrlTest, MoveVerbPlacesBeforeTheChildAtTheIndex) {
    const std::pair<const char*, const char*> cases[] = {
        {"X::To::ROOT::0", "X,Y,Z"},   {"X::To::ROOT::1", "X,Y,Z"},  {"X::To::ROOT::2", "Y,X,Z"},
        {"X::To::ROOT::3", "Y,Z,X"},   {"X::To::ROOT::99", "Y,Z,X"}, {"Z::To::ROOT::0", "Z,X,Y"},
        {"X::To::Nobody::0", "X,Y,Z"}, {"X::To::Y::0", "Y(X),Z"},    {"X::To::ROOT::-4", "Y,Z,X"},
    };
    for (const auto& c : cases) {
        // Each case needs the fresh order X,Y,Z, as the moves would otherwise build on each other.
        ctrl->Clear();
        Boxes({"X", "Y", "Z"});
        Run(wxString("SceneObjCtrl::Move::") + c.first);
        EXPECT_EQ(Shape(), c.second) << c.first;
    }
}

TEST_F(SceneCtrlTest, VerbsRefuseCyclesAndIgnoreMissingNames) {
    Boxes({"A", "B"});
    Run("SceneObjCtrl::SetToChild::B::To::A");
    // With B already under A, the first line would close a circle and the other two would put A
    // inside itself. Each must leave A(B) as it was.
    Run("SceneObjCtrl::SetToChild::A::To::B\nSceneObjCtrl::Move::A::To::A::0\nSceneObjCtrl::SetToChild::A::"
        "To::A");
    EXPECT_EQ(Shape(), "A(B)");
    // Lines for objects nobody carries are taken and change nothing.
    testutil::LogCapture logs;
    Run("SceneObjCtrl::Obj::Nobody::Visible=0\nSceneObjCtrl::Delete::Nobody\nSceneObjCtrl::Rename::Nobody::"
        "To::X\n"
        "SceneObjCtrl::Frobnicate::A");
    EXPECT_EQ(Shape(), "A(B)");
    // The last line names an existing object but an unknown verb; it too passes without this
    // message.
    EXPECT_FALSE(logs.Contains("not understood"));
    // An unknown class creates nothing.
    Run("SceneObjCtrl::New::NoSuchClass_cls::ANY::Ghost");
    EXPECT_EQ(Find("Ghost"), nullptr);
}

TEST_F(SceneCtrlTest, DeleteVerbLeavesChildrenInPlaceAndAnnouncesEachDeletion) {
    Boxes({"A", "P", "C1", "C2", "Z", "G"});
    Run("SceneObjCtrl::SetToChild::C1::To::P\nSceneObjCtrl::SetToChild::C2::To::P\n"
        "SceneObjCtrl::SetToChild::G::To::C1");
    ctrl->SelectObject("P", false, false, false);
    Run("SceneObjCtrl::Delete::P");
    // P stood between A and Z with C1(G) and C2 below it. Its children take its place in their old
    // order, and G stays under C1.
    EXPECT_EQ(Shape(), "A,C1(G),C2,Z");
    EXPECT_EQ(Count("DeleteObject|P"), 1);
    EXPECT_EQ(Active(), "-");
    EXPECT_EQ(Selection(), "");

    log.notes.clear();
    // Clear works backwards from the end of the top level and empties an object before deleting
    // it: A,C1(G),C2,Z goes as Z, C2, G, C1, A.
    ctrl->Clear();
    std::vector<wxString> deleted;
    for (const wxString& n : log.notes)
        if (n.StartsWith("DeleteObject|")) deleted.push_back(n.AfterFirst('|'));
    // Every object once, each child before its parent.
    EXPECT_EQ(deleted, (std::vector<wxString>{"Z", "C2", "G", "C1", "A"}));
}

TEST_F(SceneCtrlTest, ObjectsNamedLikeVerbsAreOrdinaryObjects) {
    Boxes({"Delete", "New", "Move"});
    // The verb is known by its place in the line, so the same word further on is an object name.
    // The steps give New,Move,Delete, then New(Move),Delete, then Fresh(Move),Delete.
    Run("SceneObjCtrl::Move::Delete::To::ROOT::3\nSceneObjCtrl::SetToChild::Move::To::New\n"
        "SceneObjCtrl::Rename::New::To::Fresh");
    EXPECT_EQ(Shape(), "Fresh(Move),Delete");
    Run("SceneObjCtrl::Delete::Delete");
    EXPECT_EQ(Shape(), "Fresh(Move)");
}

TEST_F(SceneCtrlTest, TopLevelNameIsReserved) {
    testutil::LogCapture logs;
    Boxes({"A", "B"});
    Run("SceneObjCtrl::New::TestBox_cls::ANY::ROOT\nSceneObjCtrl::Rename::B::To::ROOT");
    // The new object asks for ROOT and gets ROOT.001; B, renamed afterwards, finds that taken as
    // well and becomes ROOT.002 in its old place.
    EXPECT_EQ(Shape(), "A,ROOT.002,ROOT.001");
    EXPECT_TRUE(logs.Contains("reserved"));
    // "ROOT" always means the top level, so a child moves back out.
    Run("SceneObjCtrl::SetToChild::A::To::ROOT.001");
    EXPECT_EQ(Shape(), "ROOT.002,ROOT.001(A)");
    Run("SceneObjCtrl::Move::A::To::ROOT::0");
    EXPECT_EQ(Shape(), "A,ROOT.002,ROOT.001");
    // The undoable rename keeps the same rule as the verb: ROOT.001 and ROOT.002 are in use, so A
    // becomes ROOT.003.
    ctrl->RenameObject("A", "ROOT");
    EXPECT_EQ(Shape(), "ROOT.003,ROOT.002,ROOT.001");
}

TEST_F(SceneCtrlTest, ActiveObjectBlockSelectsTheNamedObject) {
    Boxes({"A", "B"});
    ctrl->SelectObject("A", false, false, false);
    // What follows DUMMY on the line is the name of the object to select; with nothing after it,
    // the block clears both the active object and the selection.
    Run("ConfItemList::Begin::SceneObjCtrl\nDUMMYB\nConfItemList::End");
    EXPECT_EQ(Active(), "B");
    EXPECT_EQ(Selection(), "B");
    Run("ConfItemList::Begin::SceneObjCtrl\nDUMMY\nConfItemList::End");
    EXPECT_EQ(Active(), "-");
    EXPECT_EQ(Selection(), "");
}

TEST_F(SceneCtrlTest, ReadPropertiesFeedsOneObjectUpToItsEndLine) {
    Boxes({"A", "B"});
    // The inner ConfItemList::End closes the item list and not the block. Reading goes back to
    // scene verbs after ReadProperties::End, which is why the rename of B still takes effect.
    Run("SceneObjCtrl::ReadProperties::A\nConfItemList::Begin::SceneObj::A\nVisible=0\nConfItemList::End\n"
        "ReadProperties::End\nSceneObjCtrl::Rename::B::To::C");
    EXPECT_EQ(Find("A")->FindItem("Visible=")->GetInt(), 0);
    EXPECT_EQ(Shape(), "A,C");
    // Without its end line the block takes every remaining line.
    Run("SceneObjCtrl::ReadProperties::A\nSceneObjCtrl::Rename::C::To::D");
    // The rename was taken as part of A's block, so C keeps its name.
    EXPECT_EQ(Shape(), "A,C");
}

// ---------------------------------------------------------------- undoable edits

TEST_F(SceneCtrlTest, NewObjectsAreUndoableAndTakeFreeNames) {
    Boxes({"TestBox"});
    // An empty name falls back to the name of the kind, made unique; TestBox is taken by the first
    // box, so the new one is TestBox.001.
    const wxString name = ctrl->NewObject("TestBox", "");
    EXPECT_EQ(name, "TestBox.001");
    EXPECT_EQ(Active(), "TestBox.001");
    EXPECT_EQ(Selection(), "TestBox.001");
    EXPECT_EQ(ctrl->NewObject("TestBox", "Mine"), "Mine");
    EXPECT_EQ(Shape(), "TestBox,TestBox.001,Mine");
    gUndoHistory->Undo();
    gUndoHistory->Undo();
    EXPECT_EQ(Shape(), "TestBox");
    // Undo took back Mine first and TestBox.001 second, so one redo brings back TestBox.001 under
    // the same name.
    gUndoHistory->Redo();
    EXPECT_EQ(Shape(), "TestBox,TestBox.001");
    // The "no object" index records nothing.
    const int count = gUndoHistory->GetCount();
    EXPECT_EQ(ctrl->NewPrimitive(9999, "X"), "");
    EXPECT_EQ(gUndoHistory->GetCount(), count);
}

TEST_F(SceneCtrlTest, MoveActiveToRecordsOnlyRealMovesAndUndoes) {
    struct Case {
        const char* active;
        const char* target;
        bool after;
        const char* shape;
    };
    // With after false the object goes before the target, and End means behind the last one. X
    // before Y, X after itself and Z to the end are already so, and an unknown target has no
    // place; none of these may leave an undo step.
    const Case cases[] = {
        {"X", "Z", true, "Y,Z,X"},       {"Z", "X", false, "Z,X,Y"},   {"X", "End", false, "Y,Z,X"},
        {"Y", "X", false, "Y,X,Z"},      {"X", "Y", false, "X,Y,Z"},   {"X", "X", true, "X,Y,Z"},
        {"X", "Nobody", false, "X,Y,Z"}, {"Z", "End", false, "X,Y,Z"},
    };
    for (const Case& c : cases) {
        ctrl->Clear();
        gUndoHistory->Clear();
        Boxes({"X", "Y", "Z"});
        ctrl->SelectObject(c.active, false, false, false);
        const int before = gUndoHistory->GetCount();
        ctrl->MoveActiveTo(c.target, c.after);
        EXPECT_EQ(Shape(), c.shape) << c.active << " to " << c.target;
        // A case counts as a move when its expected shape differs from the starting order.
        const bool moved = wxString(c.shape) != "X,Y,Z";
        EXPECT_EQ(gUndoHistory->GetCount(), before + (moved ? 1 : 0)) << c.active << " to " << c.target;
        // Where nothing moved, there is no move to take back, and the undo must leave the three
        // boxes standing.
        gUndoHistory->Undo();
        EXPECT_EQ(Shape(), "X,Y,Z");
    }
}

TEST_F(SceneCtrlTest, MultiObjectMovesAndReparentingAreOneUndoStep) {
    Boxes({"A", "B", "C", "D", "T"});
    // Selected against the tree order on purpose of the check below: the moved objects must land
    // as A,C, in tree order, and not as C,A.
    for (const char* n : {"C", "A"})
        ctrl->SelectObject(n, true, false, false);
    ctrl->MoveActiveTo("T", true);
    EXPECT_EQ(Shape(), "B,D,T,A,C");
    gUndoHistory->Undo();
    EXPECT_EQ(Shape(), "A,B,C,D,T");

    ctrl->SetActiveToChild("T");
    EXPECT_EQ(Shape(), "B,D,T(A,C)");
    // Into its own subtree: nothing.
    const int count = gUndoHistory->GetCount();
    ctrl->SelectObject("T", false, false, false);
    ctrl->SetActiveToChild("A");
    EXPECT_EQ(gUndoHistory->GetCount(), count);
    // The refused move left no step, so this undo reaches the reparenting and returns both A and C
    // at once.
    gUndoHistory->Undo();
    EXPECT_EQ(Shape(), "A,B,C,D,T");
    gUndoHistory->Redo();
    EXPECT_EQ(Shape(), "B,D,T(A,C)");
}

TEST_F(SceneCtrlTest, RenameTakesTheNextFreeName) {
    Boxes({"A", "B", "B.001"});
    ctrl->RenameObject("A", "B");
    EXPECT_EQ(Shape(), "B.002,B,B.001");
    // The notice carries the old name and the name really given, not the one asked for.
    EXPECT_EQ(Count("RenameObject|A::B.002"), 1);
    const int count = gUndoHistory->GetCount();
    // Refused are the object's own present name, a name containing the "::" that separates the
    // fields of a line, and an empty one.
    for (const char* refused : {"B.002", "x::y", ""})
        ctrl->RenameObject("B.002", refused);
    EXPECT_EQ(gUndoHistory->GetCount(), count);
    gUndoHistory->Undo();
    EXPECT_EQ(Shape(), "A,B,B.001");
}

TEST_F(SceneCtrlTest, DuplicateParentWithChildGivesCopiedParentWithCopiedChild) {
    Boxes({"P", "C", "Other"});
    Run("SceneObjCtrl::SetToChild::C::To::P\nSceneObjCtrl::Obj::C::Position::x::InsertKey::1::0.5::0::7::1");
    Find("C")->FindItem("Shy=")->SetValue("1");
    // Parent and child are both selected. C must be copied once, below the copy of P, and not a
    // second time below the original P.
    ctrl->SelectObject("P", false, false, false);
    ctrl->SelectObject("C", true, false, false);
    ctrl->DuplicateSelected();
    EXPECT_EQ(Shape(), "P(C),P.001(C.001),Other");
    wxString a, b;
    Find("C")->WriteProperties(a);
    Find("C.001")->WriteProperties(b);
    // The property text names its object at the end of a line or in the middle of a path, so both
    // forms are rewritten before the texts, with the key and the Shy value, can be compared.
    a.Replace("::C\n", "::C.001\n");
    a.Replace("::C::", "::C.001::");
    EXPECT_EQ(a, b);
    gUndoHistory->Undo();
    EXPECT_EQ(Shape(), "P(C),Other");
    gUndoHistory->Redo();
    EXPECT_EQ(Shape(), "P(C),P.001(C.001),Other");
}

TEST_F(SceneCtrlTest, DeleteSelectedUndoRestoresPlaceChildrenOrderAndProperties) {
    Boxes({"A", "P", "C1", "C2", "C3", "Z"});
    Run("SceneObjCtrl::SetToChild::C1::To::P\nSceneObjCtrl::SetToChild::C2::To::P\n"
        "SceneObjCtrl::SetToChild::C3::To::P");
    Find("P")->FindItem("Shy=")->SetValue("1");
    // Both project texts are written with nothing selected, so that a difference in selection
    // cannot show up as a difference in the scene.
    ctrl->SelectObject("", false, false, false);
    wxString before;
    ctrl->WriteProject(before);
    ctrl->SelectObject("P", false, false, false);
    ctrl->SelectObject("Z", true, false, false);
    ctrl->DeleteSelected();
    EXPECT_EQ(Shape(), "A,C1,C2,C3");
    gUndoHistory->Undo();
    // Undo has to gather the three children from the top level, put them back under P in their
    // order, and set P between A and Z again.
    EXPECT_EQ(Shape(), "A,P(C1,C2,C3),Z");
    EXPECT_EQ(Find("P")->FindItem("Shy=")->GetInt(), 1);
    ctrl->SelectObject("", false, false, false);
    wxString after;
    ctrl->WriteProject(after);
    EXPECT_TRUE(after == before);
}

TEST_F(SceneCtrlTest, VisibilitySwitchesFollowTheSelectionInOneStep) {
    Boxes({"A", "B", "C", "D"});
    Run("ConfItemList::Begin::SceneObj::B\nVisible=0\nConfItemList::End");
    auto visible = [this](const char* n) { return Find(n)->FindItem("Visible=")->GetInt(); };
    // Already visible selected objects record an empty block, which is dropped.
    ctrl->SelectObject("A", false, false, false);
    const int count = gUndoHistory->GetCount();
    ctrl->SetSelectedVisible(true);
    EXPECT_EQ(gUndoHistory->GetCount(), count);

    for (const char* n : {"B", "C"})
        ctrl->SelectObject(n, true, false, false);
    ctrl->ToggleVisible("B"); // B is hidden: the selection takes its opposite
    for (const char* n : {"A", "B", "C"})
        EXPECT_EQ(visible(n), 1) << n;
    // A is visible by now, so the whole selection is hidden, again as one step.
    ctrl->ToggleVisible("A");
    for (const char* n : {"A", "B", "C"})
        EXPECT_EQ(visible(n), 0) << n;
    // An object outside the selection switches alone.
    ctrl->ToggleVisible("D");
    EXPECT_EQ(visible("D"), 0);
    // The first undo brings back D, the second A, B and C together.
    gUndoHistory->Undo();
    gUndoHistory->Undo();
    for (const char* n : {"A", "B", "C", "D"})
        EXPECT_EQ(visible(n), 1) << n;
    // Takes back the step that showed the selection. B was the one hidden before it, so B alone
    // changes back.
    gUndoHistory->Undo();
    EXPECT_EQ(visible("B"), 0);
    EXPECT_EQ(visible("A"), 1);

    // Light switches pass non-lights over and record nothing.
    const int steps = gUndoHistory->GetCount();
    ctrl->ToggleLightValid("A");
    ctrl->ToggleLightValid("Nobody");
    EXPECT_EQ(gUndoHistory->GetCount(), steps);
}

TEST_F(SceneCtrlTest, SelectedKeysTextStartsWithTheEarliestTime) {
    Boxes({"A", "B"});
    // With no key selected there is no earliest time, and the offset is 1.
    EXPECT_EQ(ctrl->BuildSelectedKeysText(), "CopySelectedKeys::Offset::1\n");
    Run("SceneObjCtrl::Obj::A::Position::x::InsertKey::1::0.6::0::1::1\n"
        "SceneObjCtrl::Obj::B::Position::y::InsertKey::1::0.25::0::2::1");
    ASSERT_TRUE(ctrl->SelectKey("SceneObjCtrl::Obj::A::Position::x", 1, true, true, -1));
    ASSERT_TRUE(ctrl->SelectKey("B::Position::y", 1, true, true, -1));
    EXPECT_FALSE(ctrl->SelectKey("B::Position::w", 0, true, true, -1));
    // The selected keys lie at 0.6 and 0.25, so the offset is 0.25. It comes from B, yet A's keys
    // are still written first.
    const wxString text = ctrl->BuildSelectedKeysText();
    EXPECT_TRUE(text.StartsWith("CopySelectedKeys::Offset::0.25\n")) << text;
    EXPECT_LT(text.Find("SceneObjCtrl::Obj::A::"), text.Find("SceneObjCtrl::Obj::B::")) << text;
    EXPECT_FALSE(ctrl->SetKeyTypeFromClick("A::Position::x", 1, false, false, false));

    // Keeps the selected key whose path begins with B's, at 0.25; an empty text keeps none, and
    // the offset falls back to 1.
    ctrl->DeselectKeysExcept("SceneObjCtrl::Obj::B");
    EXPECT_EQ(ctrl->BuildSelectedKeysText().BeforeFirst('\n'), "CopySelectedKeys::Offset::0.25");
    ctrl->DeselectKeysExcept("");
    EXPECT_EQ(ctrl->BuildSelectedKeysText(), "CopySelectedKeys::Offset::1\n");
}

} // namespace
