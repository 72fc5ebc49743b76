// The outliner in the real main window: the scene's tree, selection,
// visibility switches, drag and drop, and in-place renaming, driven by real
// pointer moves, clicks and key presses.
#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/splitter.h>
#include <wx/uiaction.h>

#include "common/mainwindowfixture.h"
#include "common/guitestutil.h"
#include "common/outlinerpaint.h"
#include "common/userhands.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"
#include "misc/clsframemain.h"
#include "paneltestsupport.h"
#include "panel/clssplittablewindow.h"
#include "property/clsoutliner.h"
#include "property/clsoutlinermain.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "timeline/clstimeline.h"
#include "timeline/clstimelineparam.h"

namespace {

// Starts the main window with a known scene and gives the tests real input on the outliner's tree.
// The tests find a row by name, take its rectangle from the tree and click the centre in screen
// coordinates. After a change to the scene they call Paint() before asking for rows or rectangles
// again, so that both match what is on screen.
class OutlinerTest : public testutil::MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        StartFrame();
        outliner = FindPanel<Outliner_cls>("OUTLINER");
        ASSERT_NE(outliner, nullptr);
        tree = outliner->GetTree();
        // Room for the outliner's buttons and the timeline's rows.
        MoveSash(outliner->GetParentSplitter(), 2, 700);
        auto* timeline = FindPanel<Timeline_cls>("TIMELINE");
        ASSERT_NE(timeline, nullptr);
        MoveSash(timeline->GetParentSplitter(), 1, 60);
        frame->Raise();
        // The new sash positions reach the panels through events, so the sizes are waited for. If
        // they never come, the failed assertion keeps the test body from running with targets out
        // of reach.
        ASSERT_TRUE(testutil::PumpUntil(
            [&] { return outliner->GetSize().x > 400 && timeline->mChannels->GetClientSize().y > 300; }));
        // Three levels: Top > Mid > Leaf.
        SceneObjCtrl& scene = *gSceneObjCtrl;
        testutil::MakeThreeLevels(scene);
        scene.SelectObject("", false, false, false);
        // Cleared after the objects are made, so that the first Undo() in a test takes back the
        // test's own action and not part of this setup.
        gUndoHistory->Clear();
        Paint();
    }
    void Paint() {
        testutil::PaintOutliner(tree);
        testutil::PumpEvents(20);
    }
    // FindRow() gives -1 for a name without a row. That is recorded as a failure and turned into
    // 0, since -1 cast to size_t would be a huge index into the rectangle lists.
    size_t Row(const wxString& name) {
        const int i = tree->FindRow(name);
        EXPECT_GE(i, 0) << name;
        return static_cast<size_t>(std::max(i, 0));
    }
    // The rectangles are in client coordinates while the simulated pointer needs screen ones. A
    // rectangle at x 10 with width 20 gives client x 20 before the conversion.
    wxPoint At(const wxRect& r) {
        return tree->ClientToScreen(wxPoint(r.x + r.width / 2, r.y + r.height / 2));
    }
    wxPoint NameOf(const wxString& name) { return At(tree->mNameRects[Row(name)]); }
    void Drag(const wxPoint& a, const wxPoint& b, int modifierKey = 0) {
        hands.DragFromTo(a, b, 4, modifierKey);
    }
    // Types a new name into the open rename box.
    void TypeName(const char* text) {
        // Keys go to the window with the focus, so the box must both exist and have the focus
        // before typing starts.
        ASSERT_TRUE(testutil::PumpUntil([&] { return tree->editor.get() != nullptr; }));
        ASSERT_TRUE(testutil::PumpUntil([&] { return wxWindow::FindFocus() == tree->editor.get(); }));
        hands.Type(text);
        ASSERT_TRUE(testutil::UserHands::Shows(tree->editor.get(), text));
    }

    Outliner_cls* outliner = nullptr;
    OutlinerMain_cls* tree = nullptr;
    testutil::UserHands hands;
};

TEST_F(OutlinerTest, ShowsTheTreeInThreeLevels) {
    EXPECT_EQ(tree->mDepths[Row("Top")], 0);
    EXPECT_EQ(tree->mDepths[Row("Mid")], 1);
    EXPECT_EQ(tree->mDepths[Row("Leaf")], 2);
    EXPECT_EQ(Row("Mid"), Row("Top") + 1);
    // The path list ends with an extra entry after the last object.
    EXPECT_EQ(tree->mRowPaths.Last(), "End");
    // Collapsing hides the subtree; clicking again shows it.
    hands.ClickAt(At(tree->mGroupRects[Row("Top")]));
    Paint();
    // The rows of a collapsed subtree are left out of the tree's list, not just hidden, so the
    // lookup gives -1.
    EXPECT_EQ(tree->FindRow("Mid"), -1);
    hands.ClickAt(NameOf("Box")); // no double click with the next press
    hands.ClickAt(At(tree->mGroupRects[Row("Top")]));
    Paint();
    EXPECT_GE(tree->FindRow("Leaf"), 0);
}

TEST_F(OutlinerTest, ClicksSelectAndSwitchVisibilityAsUndoSteps) {
    hands.ClickAt(NameOf("Mid"));
    EXPECT_EQ(gSceneObjCtrl->GetActiveObject(), Object("Mid"));
    const struct {
        const char* name;
        const char* object;
        bool light;
        const char* key;
    } cases[] = {{"visibility", "Box", false, "Visible="},
                 {"light on or off", "Initial Light", true, "Valid="}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Paint();
        ConfItem* item = Object(c.object)->FindItem(c.key);
        ASSERT_NE(item, nullptr);
        const long long was = item->GetInt();
        const wxRect& button =
            c.light ? tree->mLightRects[Row(c.object)] : tree->mVisibleRects[Row(c.object)];
        hands.ClickAt(At(button));
        // The click must flip the value, 1 to 0 or 0 to 1. The single undo that follows must
        // restore it, which also gives the next case an unchanged scene.
        EXPECT_EQ(item->GetInt(), was ? 0 : 1);
        gUndoHistory->Undo();
        EXPECT_EQ(item->GetInt(), was);
    }
    // A press below the last row leaves no active object.
    Paint();
    // One row further down than the end row that takes drops. With 6 rows of height 20 the end row
    // starts at 120 and this point is at 142.
    const int below = (tree->mRowCount + 1) * tree->RowHeight() + 2;
    // A point beyond the client area would send the click to some other window.
    ASSERT_LT(below, tree->GetClientSize().y);
    hands.ClickAt(tree->ClientToScreen(wxPoint(80, below)));
    EXPECT_EQ(gSceneObjCtrl->GetActiveObject(), nullptr);
}

TEST_F(OutlinerTest, DragAndDropMovesAndReparentsAsOneStep) {
    // Ctrl+drag makes the dragged object a child of the target.
    Drag(NameOf("Box"), NameOf("Camera"), WXK_CONTROL);
    ASSERT_NE(Object("Box"), nullptr);
    EXPECT_EQ(Object("Camera")->GetChildCount(), 1);
    // One undo has to empty the camera's child list again, so taking the box from its old parent
    // and adding it to the new one must be a single step.
    gUndoHistory->Undo();
    EXPECT_EQ(Object("Camera")->GetChildCount(), 0);
    // A plain drop on the row after the last object moves to the end.
    Paint();
    // Rows count from 0, so mRowCount times the height is the top of the row after the last
    // object; 3 pixels more puts the pointer inside it.
    const wxPoint end = tree->ClientToScreen(wxPoint(80, tree->mRowCount * tree->RowHeight() + 3));
    Drag(NameOf("World"), end);
    const ParentObj_cls& root = gSceneObjCtrl->mRoot;
    EXPECT_EQ(root.GetChild(root.GetChildCount() - 1)->GetName(), "World");
    gUndoHistory->Undo();
    EXPECT_EQ(root.GetChild(0)->GetName(), "World");
}

TEST_F(OutlinerTest, DoubleClickRenamesTheObjectItWasOpenedFor) {
    hands.sim.MouseMove(NameOf("Box"));
    // The double click has no position of its own and lands where the pointer is, so the move is
    // processed first.
    testutil::PumpEvents(20);
    hands.sim.MouseDblClick();
    TypeName("Crate");
    hands.Press(WXK_RETURN);
    ASSERT_TRUE(testutil::PumpUntil([&] { return Object("Crate") != nullptr; }));
    // Brings back the name "Box", which the second half of the test starts from.
    gUndoHistory->Undo();
    EXPECT_NE(Object("Box"), nullptr);

    // Ending a rename by clicking another object in another list renames
    // only the first.
    Paint();
    hands.ClickAt(NameOf("Camera")); // no double click with the last press
    hands.sim.MouseMove(NameOf("Box"));
    testutil::PumpEvents(20);
    hands.sim.MouseDblClick();
    TypeName("Crate");
    auto* timeline = dynamic_cast<Timeline_cls*>(wxWindow::FindWindowByName("TIMELINE", frame));
    ASSERT_NE(timeline, nullptr);
    TimelineParam_cls* list = timeline->mChannels;
    list->Refresh();
    list->Update();
    const wxSize size = list->GetClientSize();
    // A bitmap needs at least one pixel each way, hence the lower limit of 1.
    wxBitmap bitmap(std::max(1, size.x), std::max(1, size.y));
    {
        wxMemoryDC dc(bitmap);
        // Drawing into a bitmap runs the list's drawing code at once, without waiting for a paint
        // event, before its rows and name rectangles are read below.
        list->Draw(dc);
    }
    const int cameraRow = list->FindRow("Camera");
    ASSERT_GE(cameraRow, 0);
    const wxRect r = list->mNameRects[static_cast<size_t>(cameraRow)];
    ASSERT_LT(r.y + r.height / 2, size.y) << "the camera's row is in sight";
    hands.ClickAt(list->ClientToScreen(wxPoint(r.x + r.width / 2, r.y + r.height / 2)));
    // No Return is pressed here: the click in the timeline alone has to close the box and apply
    // the name. The new name must go to the box object, though the camera is the one just clicked.
    ASSERT_TRUE(testutil::PumpUntil([&] { return tree->editor.get() == nullptr; }));
    EXPECT_NE(Object("Crate"), nullptr);
    EXPECT_NE(Object("Camera"), nullptr) << "the clicked object keeps its name";
    EXPECT_EQ(Object("Box"), nullptr);
}

// An isosurface linked to a volume box keeps its link when the box is
// renamed in the outliner's rename box, and one undo (the ribbon's Undo)
// restores the name and the link together.
TEST_F(OutlinerTest, RenameInTheBoxCarriesTheLinkThatNamesTheObject) {
    gSceneObjCtrl->NewObject("VolumeBox", "VolumeBox");
    gSceneObjCtrl->NewObject("Isosurface", "Iso");
    ProjectReader_cls::ParseText("SceneObjCtrl::Obj::Iso::ConfItemList::Begin::SceneObj::Iso\nVolumeLink="
                                 "VolumeBox\nConfItemList::End");
    // Looks the object and its item up afresh on each call, so no pointer is kept across the
    // rename and the undo.
    auto link = [&] { return Object("Iso")->FindItem("VolumeLink=")->GetValue(); };
    ASSERT_EQ(link(), "VolumeBox");
    // Making the objects and reading the link come before this, so the history's cursor starts at
    // 0 and must be back there after one undo.
    gUndoHistory->Clear();
    Paint();
    hands.sim.MouseMove(NameOf("VolumeBox"));
    testutil::PumpEvents(20);
    hands.sim.MouseDblClick();
    TypeName("Density");
    hands.Press(WXK_RETURN);
    ASSERT_TRUE(testutil::PumpUntil([&] { return Object("Density") != nullptr; }));
    EXPECT_EQ(link(), "Density");

    hands.ClickTool(frame, 5010);
    ASSERT_TRUE(testutil::PumpUntil([&] { return Object("VolumeBox") != nullptr; }));
    EXPECT_EQ(Object("Density"), nullptr);
    EXPECT_EQ(link(), "VolumeBox");
    EXPECT_EQ(gUndoHistory->GetCursor(), 0) << "one undo took both back";
}

TEST_F(OutlinerTest, OutOfRangeFontSizeInALayoutDrawsAtTheLargestSize) {
    auto* other = new testpanels::TestFrame(wxSize(500, 400));
    other->ReadLayoutText("SplittableWindow::Panel\nwxPanelEX::OUTLINER\nConfItemList::Begin::\nFontSize=99\n"
                          "ConfItemList::End\nSplittableWindow::Close\n");
    auto* read = dynamic_cast<Outliner_cls*>(wxWindow::FindWindowByName("OUTLINER", other));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->mFontSize.GetInt(), 99);
    // Points the fixture at the second frame's tree, so that Paint() draws that one. Nothing may
    // use it after Destroy() below.
    tree = read->GetTree();
    // The item keeps 99 as read; only the index used for drawing is limited, to 6.
    EXPECT_EQ(tree->FontIndex(), 6);
    Paint();
    EXPECT_GE(tree->FindRow("Leaf"), 0);
    EXPECT_TRUE(other->WriteLayoutText().Contains("FontSize=99\n")) << "the layout keeps what it said";
    other->Destroy();
    // Destroy() only marks a top-level window for deletion, so events are run here to let it go
    // before TearDown().
    testutil::PumpEvents(20);
}

} // namespace
