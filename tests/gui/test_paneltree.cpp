// The splittable panel tree: layout text, tree operations, minimum sizes,
// delivery of refresh words and notifications, kind changes.
#include <algorithm>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include <wx/menu.h>
#include <wx/weakref.h>

#include "app/clsmaincontroller.h"
#include "common/globalsfixture.h"
#include "common/guitestutil.h"
#include "common/logcapture.h"
#include "common/usermessages.h"
#include "gui/paneltestsupport.h"
#include "panel/clspanelbar.h"
#include "widgetctrl/clspostevent.h"

using namespace testpanels;

namespace {

// A vertical split at 400 whose left side is a horizontal split at 300 with VIEW3D above TIMELINE,
// and whose right side is OUTLINER. Each split and each panel has its own Close line. Font sizes
// 2, 5 and 3 and the one different note reveal settings that land in the wrong panel. The text is
// compared character by character with what the tree writes, so the order of the settings matters
// too.
const char* const kNestedLayout = "SplittableWindow::SeparatePanel::V::400\n"
                                  "PanelA\n"
                                  "SplittableWindow::SeparatePanel::H::300\n"
                                  "PanelA\n"
                                  "SplittableWindow::Panel\n"
                                  "wxPanelEX::VIEW3D\n"
                                  "ConfItemList::Begin::VIEW3DSettings\n"
                                  "FontSize=2\n"
                                  "Active=0\n"
                                  "Note=plain\n"
                                  "ConfItemList::End\n"
                                  "SplittableWindow::Close\n"
                                  "PanelB\n"
                                  "SplittableWindow::Panel\n"
                                  "wxPanelEX::TIMELINE\n"
                                  "ConfItemList::Begin::TIMELINESettings\n"
                                  "FontSize=5\n"
                                  "Active=0\n"
                                  "Note=hello world\n"
                                  "ConfItemList::End\n"
                                  "SplittableWindow::Close\n"
                                  "SplittableWindow::Close\n"
                                  "PanelB\n"
                                  "SplittableWindow::Panel\n"
                                  "wxPanelEX::OUTLINER\n"
                                  "ConfItemList::Begin::OUTLINERSettings\n"
                                  "FontSize=3\n"
                                  "Active=0\n"
                                  "Note=plain\n"
                                  "ConfItemList::End\n"
                                  "SplittableWindow::Close\n"
                                  "SplittableWindow::Close\n";

// Gives each test registered test kinds, an empty journal and frames that the controller knows.
// The journal collects what test panels receive, in order, and is shared by all of them, so tests
// clear it just before the action they want to observe.
class PanelTreeTest : public testutil::GlobalsFixture {
protected:
    // The base set-up runs first; the test kinds and the journal build on it, and TearDown undoes
    // the steps in the opposite order.
    void SetUp() override {
        GlobalsFixture::SetUp();
        RegisterTestKinds();
        Journal().clear();
    }
    void TearDown() override {
        // Deferred tree commands of destroyed panels must find nothing to do.
        testutil::PumpEvents(20);
        // A frame leaves the controller before it is deleted, so the controller isn't left with a
        // pointer to a destroyed frame. The kinds are unregistered after the frames are gone.
        for (TestFrame* f : frames) {
            controller->RemoveFrame(f);
            delete f;
        }
        frames.clear();
        UnregisterTestKinds();
        GlobalsFixture::TearDown();
    }
    // The vector owns the frame through a raw pointer until TearDown. A test that deletes a frame
    // itself must also take it out of the vector, or it would be deleted twice.
    TestFrame* NewFrame() {
        auto* f = new TestFrame();
        frames.push_back(f);
        controller->AddFrame(f);
        return f;
    }
    // Gives null for an empty leaf and also for a panel that isn't a TestPanel, such as the plain
    // wxPanelEX. The node itself must not be null.
    static TestPanel* PanelOf(SplittableWindow_cls* node) {
        return dynamic_cast<TestPanel*>(node->GetPanel());
    }
    static wxString FirstLine(const wxString& text) { return text.BeforeFirst('\n'); }

    std::vector<TestFrame*> frames;
};

// Checks the round trip twice: text to tree to text, and then the written text in a second frame.
// The settings, the sash positions 400 and 300 and the nesting all have to survive it unchanged.
TEST_F(PanelTreeTest, NestedLayoutReadsAndWritesBackIdentically) {
    TestFrame* f = NewFrame();
    f->ReadLayoutText(kNestedLayout);
    testutil::PumpEvents(50);
    SplittableWindow_cls* root = f->root;
    ASSERT_TRUE(root->IsSplit());
    EXPECT_EQ(root->GetSplitMode(), wxSPLIT_VERTICAL);
    ASSERT_TRUE(root->childA && root->childB);
    EXPECT_EQ(root->childA->GetSplitMode(), wxSPLIT_HORIZONTAL);
    EXPECT_EQ(root->GetMinimumPaneSize(), 80);
    TestPanel* timeline = PanelOf(root->childA->childB);
    ASSERT_NE(timeline, nullptr);
    EXPECT_EQ(timeline->note.GetValue(), "hello world");
    // The after-read step has to run once per panel; a second run would show up as 2.
    EXPECT_EQ(timeline->afterReadCount, 1);
    EXPECT_EQ(timeline->GetParentSplitter(), root->childA->childB);
    // Written after the events were pumped, so layout work done in between must not have moved the
    // recorded sash positions.
    EXPECT_EQ(f->WriteLayoutText(), kNestedLayout);

    // A second frame reading the written text gives the same text again.
    TestFrame* g = NewFrame();
    g->ReadLayoutText(f->WriteLayoutText());
    testutil::PumpEvents(50);
    EXPECT_EQ(g->WriteLayoutText(), kNestedLayout);
}

// Which view is active comes from the controller's activeViewId and not from the tree. Until the
// id is set, the search finds nothing, although a VIEW3D panel exists.
TEST_F(PanelTreeTest, ActiveViewIsMarkedInLayoutAndFoundAgain) {
    TestFrame* f = NewFrame();
    f->ReadLayoutText(kNestedLayout);
    TestPanel* view = PanelOf(f->root->childA->childA);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(f->root->FindActiveView3D(), nullptr);
    controller->activeViewId = view->GetId();
    EXPECT_EQ(f->root->FindActiveView3D(), view);
    const wxString text = f->WriteLayoutText();
    // The searched text starts at the settings header of the 3D view and keeps the order of its
    // lines, so an Active=1 in another panel wouldn't satisfy it.
    EXPECT_NE(text.Find("ConfItemList::Begin::VIEW3DSettings\nFontSize=2\nActive=1\n"), wxNOT_FOUND);
}

// Neither kind of this layout can be built. Both sides have to become empty leaves, with their
// settings blocks skipped, so that the split above them still reads complete.
TEST_F(PanelTreeTest, UnbuildableKindsLeaveEmptyLeavesAndAreReported) {
    // Taken out for this test alone; SetUp registers the test kinds again for the next one.
    PanelFactory::Unregister("GRAPH");
    TestFrame* f = NewFrame();
    testutil::LogCapture log;
    f->ReadLayoutText("SplittableWindow::SeparatePanel::H::200\n"
                      "PanelA\n"
                      "SplittableWindow::Panel\n"
                      "wxPanelEX::PROPERTY_RENDER\n"
                      "ConfItemList::Begin::RenderPage\n"
                      "Selector=3\n"
                      "ConfItemList::End\n"
                      "SplittableWindow::Close\n"
                      "PanelB\n"
                      "SplittableWindow::Panel\n"
                      "wxPanelEX::GRAPH\n"
                      "ConfItemList::Begin::GRAPHSettings\n"
                      "FontSize=4\n"
                      "ConfItemList::End\n"
                      "SplittableWindow::Close\n"
                      "SplittableWindow::Close\n");
    ASSERT_TRUE(f->root->IsSplit());
    EXPECT_EQ(f->root->childA->GetWindow1(), nullptr);
    EXPECT_EQ(f->root->childB->GetWindow1(), nullptr);
    EXPECT_TRUE(log.Contains("PROPERTY_RENDER"));
    EXPECT_TRUE(log.Contains("GRAPH"));
    // Empty leaves write as leaves without a panel and read back as such.
    const wxString text = f->WriteLayoutText();
    // The split and its position 200 stay, while the panel lines and settings of the two kinds are
    // gone from the text.
    EXPECT_EQ(text, "SplittableWindow::SeparatePanel::H::200\nPanelA\nSplittableWindow::Panel\n"
                    "SplittableWindow::Close\nPanelB\nSplittableWindow::Panel\nSplittableWindow::Close\n"
                    "SplittableWindow::Close\n");
    TestFrame* g = NewFrame();
    g->ReadLayoutText(text);
    EXPECT_EQ(g->WriteLayoutText(), text);
}

// A second panel line in one leaf replaces the first panel; when the second
// kind cannot be built, the leaf is left empty and holds no pointer to the
// destroyed panel.
TEST_F(PanelTreeTest, ASecondPanelLineThatCannotBeBuiltLeavesTheLeafEmpty) {
    TestFrame* f = NewFrame();
    // The leaf starts with a panel, so reading the layout also has to clear out what was there
    // before.
    f->SinglePanel("OUTLINER");
    testutil::LogCapture log;
    f->ReadLayoutText("SplittableWindow::Panel\nwxPanelEX::OUTLINER\nConfItemList::Begin::OUTLINERSettings\n"
                      "FontSize=4\nConfItemList::End\nwxPanelEX::NO_SUCH_KIND\nSplittableWindow::Close\n");
    EXPECT_EQ(f->root->GetWindow1(), nullptr);
    // Window and panel are asked for separately: a leaf could drop its window and still hold the
    // pointer to the destroyed panel.
    EXPECT_EQ(f->root->GetPanel(), nullptr);
    EXPECT_TRUE(log.Contains("NO_SUCH_KIND"));
    EXPECT_EQ(f->WriteLayoutText(), "SplittableWindow::Panel\nSplittableWindow::Close\n");
}

// Two defects in one text: the split position isn't a number, and the text ends before PanelB and
// the Close of the split. A split needs both sides, so the one panel that was read moves up into
// the root.
TEST_F(PanelTreeTest, TruncatedLayoutKeepsWhatWasBuilt) {
    TestFrame* f = NewFrame();
    testutil::LogCapture log;
    f->ReadLayoutText("SplittableWindow::SeparatePanel::V::oops\nPanelA\nSplittableWindow::Panel\n"
                      "wxPanelEX::CONSOLE\nSplittableWindow::Close\n");
    // One side only: it is kept as the root's single panel.
    EXPECT_FALSE(f->root->IsSplit());
    TestPanel* console = PanelOf(f->root);
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(console->GetKind(), PanelKind_CONSOLE);
    EXPECT_EQ(console->GetParentSplitter(), f->root);
    EXPECT_TRUE(log.Contains("split"));
}

// A split needs two panes of the minimum size 80, so 2 * 80 = 160 is the smallest width that can
// be divided: 159 is refused and 160 accepted.
TEST_F(PanelTreeTest, SplitNeedsRoomAndCopiesTheKind) {
    TestFrame* f = NewFrame();
    f->SinglePanel("TIMELINE");
    TestPanel* first = PanelOf(f->root);
    ASSERT_NE(first, nullptr);
    first->fontSize.SetInt(6);

    f->root->SetClientSize(159, 400);
    f->root->Split(true);
    EXPECT_FALSE(f->root->IsSplit());
    f->root->SetClientSize(160, 400);
    f->root->Split(true);
    ASSERT_TRUE(f->root->IsSplit());
    EXPECT_EQ(f->root->GetSplitMode(), wxSPLIT_VERTICAL);
    // The existing panel is kept as the same object and moves into childA, so pointers to it stay
    // valid and its parent splitter has to change with it.
    EXPECT_EQ(PanelOf(f->root->childA), first);
    EXPECT_EQ(first->GetParentSplitter(), f->root->childA);
    TestPanel* second = PanelOf(f->root->childB);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetKind(), PanelKind_TIMELINE);
    // The new panel takes the kind but not the settings: the first panel was set to 6, and this
    // one shows the default 2.
    EXPECT_EQ(second->fontSize.GetValue(), "2"); // default settings
    EXPECT_EQ(f->root->GetMinimumPaneSize(), 80);
    // The frame's fit comes later through the event loop, so the test pumps events until it has
    // been counted.
    EXPECT_TRUE(testutil::PumpUntil([&] { return f->fitCount > 0; }));
    // An already split node does not split again.
    f->root->Split(false);
    EXPECT_EQ(f->root->GetSplitMode(), wxSPLIT_VERTICAL);
}

// A script sent for editing needs a text editor. Without one in the window
// the property panel makes room for one below itself; without a property
// panel the largest panel makes room beside its longer side; with no panel
// large enough the user is told how to make one. An editor that is there
// is used as it is. The script then reaches the editor.
TEST_F(PanelTreeTest, AScriptSentForEditingFindsATextEditor) {
    // A leaf without a settings block; such a panel reads with its defaults.
    auto leaf = [](const char* kind) {
        return wxString("SplittableWindow::Panel\nwxPanelEX::") + kind + "\nSplittableWindow::Close\n";
    };
    auto split = [](const char* direction, const wxString& a, const wxString& b) {
        return wxString("SplittableWindow::SeparatePanel::") + direction + "::300\nPanelA\n" + a +
               "PanelB\n" + b + "SplittableWindow::Close\n";
    };
    // One window and what the message should do to it. The cases with splitKind -1 expect an
    // unchanged layout, either because an editor is already there or because there is no room and
    // the user is told.
    struct Case {
        const char* what;
        wxString layout;
        wxSize size;
        int splitKind; // the kind whose panel makes room; -1: none does
        bool told;
    };
    // In the second case the sash stands at 300 of 1200, so the 3D view gets about three times the
    // timeline's width and is the largest panel. In the third case 150 is below the 160 that a
    // split needs, in both directions.
    const Case cases[] = {
        {"a property panel", split("V", leaf("VIEW3D"), split("H", leaf("OUTLINER"), leaf("PROPERTY"))),
         wxSize(1200, 900), PanelKind_PROPERTY, false},
        {"no property panel", split("V", leaf("TIMELINE"), leaf("VIEW3D")), wxSize(1200, 900),
         PanelKind_VIEW3D, false},
        {"a window too small", leaf("VIEW3D"), wxSize(150, 150), -1, true},
        {"an editor is there", split("V", leaf("TEXT_EDITOR"), leaf("PROPERTY")), wxSize(1200, 900), -1,
         false},
    };
    const wxString path = "SceneObjCtrl::Obj::Dust::Classify";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFrame* f = NewFrame();
        f->SetClientSize(c.size);
        f->ReadLayoutText(c.layout);
        testutil::PumpEvents(50);
        testutil::UserMessages told;
        // Cleared after the layout was read, so what the journal holds later comes from the
        // broadcast.
        Journal().clear();
        wxSize room;
        SplittableWindow_cls* before = nullptr;
        // A std::function, because the lambda calls itself. It notes the leaf expected to be split
        // and its size before the message, since that size decides the direction.
        std::function<void(SplittableWindow_cls*)> find = [&](SplittableWindow_cls* node) {
            if (node->IsSplit()) {
                find(node->childA);
                find(node->childB);
            } else if (node->GetPanel() && node->GetPanel()->GetKind() == c.splitKind) {
                before = node;
                room = node->GetClientSize();
            }
        };
        find(f->root);
        const wxString layoutBefore = f->WriteLayoutText();
        // The result is checked right after this call without pumping events, so room has to be
        // made and the message delivered within the broadcast.
        controller->Broadcast("SelectExpression", path);
        if (c.splitKind < 0) {
            EXPECT_EQ(f->WriteLayoutText(), layoutBefore);
        } else {
            ASSERT_NE(before, nullptr);
            ASSERT_TRUE(before->IsSplit()) << "no room was made";
            EXPECT_EQ(PanelOf(before->childA)->GetKind(), c.splitKind);
            EXPECT_EQ(PanelOf(before->childB)->GetKind(), PanelKind_TEXT_EDITOR);
            // The property panel gets the editor below it whatever its shape. Any other panel is
            // split across its longer side, and equal sides count as wide: 800 x 800 gives a
            // vertical split.
            const bool sideBySide = c.splitKind != PanelKind_PROPERTY && room.x >= room.y;
            EXPECT_EQ(before->GetSplitMode(), sideBySide ? wxSPLIT_VERTICAL : wxSPLIT_HORIZONTAL);
        }
        // Also holds for the case that starts with an editor: it stays at one, as no second one is
        // opened.
        EXPECT_EQ(f->root->CountPanelsOfKind(PanelKind_TEXT_EDITOR), c.told ? 0 : 1);
        bool reached = false;
        // Journal lines have the form tag:message(argument), with a tag such as TEXT_EDITOR#n.
        // Finding the prefix at position 0 tells that an editor received the message and not
        // another panel.
        for (const std::string& line : Journal())
            reached = reached || (line.rfind("TEXT_EDITOR#", 0) == 0 &&
                                  line.find("SelectExpression(" + std::string(path.utf8_str()) + ")") !=
                                      std::string::npos);
        EXPECT_EQ(reached, !c.told);
        ASSERT_EQ(told.told.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_NE(told.told[0].text.Find("Text Editor"), wxNOT_FOUND);
        }
        // Broadcasts go to every frame of the controller, so a frame left open would also answer
        // in the next case. The frame is the last one in the vector, hence pop_back. After an
        // early return from an ASSERT it is still in there, and TearDown deletes it.
        controller->RemoveFrame(f);
        frames.pop_back();
        delete f;
    }
}

TEST_F(PanelTreeTest, SplitDirectionSwapAndDestroyGiveTheExpectedLayouts) {
    TestFrame* f = NewFrame();
    f->SinglePanel("TIMELINE");
    // Laying out the frame gives the root a real size; without enough room Split does nothing.
    f->Layout();
    f->root->Split(false);
    ASSERT_TRUE(f->root->IsSplit());
    // Make the sides tell apart.
    ChangeLeafPanelKind(f->root->childB, PanelKind_OUTLINER);
    EXPECT_TRUE(FirstLine(f->WriteLayoutText()).StartsWith("SplittableWindow::SeparatePanel::H::"));

    // Direction and swap act on the split above a leaf that is not split itself.
    f->root->childA->ChangeDirection();
    EXPECT_TRUE(FirstLine(f->WriteLayoutText()).StartsWith("SplittableWindow::SeparatePanel::V::"));
    // The panels trade sides while the direction stays vertical, and the written text lists them
    // in the new order.
    f->root->childB->SwapPanels();
    EXPECT_EQ(PanelOf(f->root->childA)->GetKind(), PanelKind_OUTLINER);
    EXPECT_EQ(PanelOf(f->root->childB)->GetKind(), PanelKind_TIMELINE);
    EXPECT_EQ(f->root->GetSplitMode(), wxSPLIT_VERTICAL);
    const wxString swapped = f->WriteLayoutText();
    EXPECT_LT(swapped.Find("wxPanelEX::OUTLINER"), swapped.Find("wxPanelEX::TIMELINE"));

    // Destroying one of two panels leaves the other directly in the root.
    TestPanel* survivor = PanelOf(f->root->childB);
    // With one side gone the split has no purpose: the survivor moves into the root as the same
    // object and the child nodes are dropped.
    f->root->childA->DestroyPanel(PanelOf(f->root->childA));
    EXPECT_FALSE(f->root->IsSplit());
    EXPECT_EQ(PanelOf(f->root), survivor);
    EXPECT_EQ(survivor->GetParentSplitter(), f->root);
    EXPECT_EQ(f->root->childA, nullptr);
    EXPECT_TRUE(FirstLine(f->WriteLayoutText()) == "SplittableWindow::Panel");

    // The last panel of a frame stays.
    f->root->DestroyPanel(survivor);
    // The request for the last panel is ignored, so a frame doesn't end up without a panel.
    EXPECT_EQ(PanelOf(f->root), survivor);
    // Direction and swap on an unsplit root do nothing.
    f->root->ChangeDirection();
    f->root->SwapPanels();
    EXPECT_FALSE(f->root->IsSplit());
}

// Covers the case where the remaining side is itself a split. That node then takes the place of
// its parent, which needs new links at several levels: the window parent, parentWindow, the
// frame's root pointer and the sizer.
TEST_F(PanelTreeTest, DestroyPromotesSplitSiblingToRootOfItsOwnFrame) {
    TestFrame* first = NewFrame();
    first->SinglePanel("CONSOLE");
    TestFrame* second = NewFrame();
    second->ReadLayoutText("SplittableWindow::SeparatePanel::V::300\nPanelA\nSplittableWindow::Panel\n"
                           "wxPanelEX::TIMELINE\nSplittableWindow::Close\nPanelB\n"
                           "SplittableWindow::SeparatePanel::H::200\nPanelA\nSplittableWindow::Panel\n"
                           "wxPanelEX::OUTLINER\nSplittableWindow::Close\nPanelB\nSplittableWindow::Panel\n"
                           "wxPanelEX::GRAPH\nSplittableWindow::Close\nSplittableWindow::Close\n"
                           "SplittableWindow::Close\n");
    SplittableWindow_cls* subtree = second->root->childB;
    // A weak reference turns null when its window is destroyed, which lets the test ask about the
    // old root without touching freed memory.
    wxWeakRef<SplittableWindow_cls> oldRoot(second->root);
    SplittableWindow_cls* firstRoot = first->root;

    second->root->childA->DestroyPanel(PanelOf(second->root->childA));
    EXPECT_FALSE(oldRoot);
    ASSERT_EQ(second->root, subtree);
    // The node was an inner one before, so its root flag has to change along with the frame's
    // pointer.
    EXPECT_TRUE(subtree->isRoot);
    EXPECT_EQ(subtree->GetParent(), second);
    EXPECT_EQ(subtree->parentWindow, second);
    EXPECT_EQ(second->GetSizer()->GetItem(subtree) != nullptr, true);
    // The other frame keeps its own tree.
    EXPECT_EQ(first->root, firstRoot);
    EXPECT_EQ(PanelOf(first->root)->GetKind(), PanelKind_CONSOLE);

    // A split sibling below the root moves up into the grandparent.
    SplittableWindow_cls* lower = second->root->childB;
    // Sets a size well above 160 in both directions, so that both splits that follow have room.
    lower->SetClientSize(600, 400);
    lower->Split(true);
    ASSERT_TRUE(lower->IsSplit());
    SplittableWindow_cls* moved = lower->childB;
    ChangeLeafPanelKind(moved, PanelKind_CONSOLE);
    moved->Split(false);
    ASSERT_TRUE(moved->IsSplit());
    lower->childA->DestroyPanel(PanelOf(lower->childA));
    EXPECT_EQ(second->root->childB, moved);
    EXPECT_EQ(moved->parentWindow, second->root);
    EXPECT_EQ(moved->GetParent(), second->root);
}

// A leaf needs 80, and a split needs both of its sides plus 6 between them. The left side gives 80
// + 80 + 6 = 166, and the root 166 + 80 + 6 = 252. The left side counts in full although it is
// split the other way from the root.
TEST_F(PanelTreeTest, MinimumPaneSizesFollowTheTree) {
    TestFrame* f = NewFrame();
    f->SinglePanel("TIMELINE");
    f->root->Split(true);
    SplittableWindow_cls* left = f->root->childA;
    left->SetClientSize(400, 600);
    left->Split(false);
    ASSERT_TRUE(left->IsSplit());
    EXPECT_EQ(f->root->FitMinimumSize(), 166 + 80 + 6);
    EXPECT_EQ(left->GetMinimumPaneSize(), 80);
    // A splitter has one minimum for both panes, so it takes the larger need: 166 on the left
    // against 80 on the right.
    EXPECT_EQ(f->root->GetMinimumPaneSize(), 166);
    EXPECT_EQ(f->root->childB->FitMinimumSize(), 80);
}

// Order is part of the contract: frames in the order they were added, and within a frame side A
// before side B at each split.
TEST_F(PanelTreeTest, RefreshWordsAndNotificationsReachPanelsDepthFirstInEveryFrame) {
    TestFrame* f = NewFrame();
    f->ReadLayoutText(kNestedLayout); // VIEW3D and TIMELINE on the left, OUTLINER on the right
    TestFrame* g = NewFrame();
    g->ReadLayoutText("SplittableWindow::SeparatePanel::H::200\nPanelA\nSplittableWindow::Panel\n"
                      "wxPanelEX::CONSOLE\nSplittableWindow::Close\nPanelB\nSplittableWindow::Panel\n"
                      "wxPanelEX::GRAPH\nSplittableWindow::Close\nSplittableWindow::Close\n");
    auto tag = [](SplittableWindow_cls* n) { return std::string(PanelOf(n)->tag.utf8_str()); };
    const std::string view = tag(f->root->childA->childA), timeline = tag(f->root->childA->childB),
                      outliner = tag(f->root->childB), console = tag(g->root->childA),
                      graph = tag(g->root->childB);

    Journal().clear();
    // The posted text is cut at the double colon into two words. The first word goes to all five
    // panels before the second starts, which gives ten journal lines. Posting alone delivers
    // nothing; ProcessRequests does.
    controller->PostRequest("TIMELINE::ALL");
    controller->ProcessRequests();
    const std::vector<std::string> expected = {
        view + ":TIMELINE",  timeline + ":TIMELINE", outliner + ":TIMELINE", console + ":TIMELINE",
        graph + ":TIMELINE", view + ":ALL",          timeline + ":ALL",      outliner + ":ALL",
        console + ":ALL",    graph + ":ALL"};
    EXPECT_EQ(Journal(), expected);

    Journal().clear();
    // A broadcast reaches the kinds that handle the message: of the five panels these are the
    // timeline, the outliner and the graph.
    controller->Broadcast("DeleteObject", "Box");
    EXPECT_EQ(Journal(),
              (std::vector<std::string>{timeline + ":DeleteObject(Box)", outliner + ":DeleteObject(Box)",
                                        graph + ":DeleteObject(Box)"}));
    Journal().clear();
    // Unlike a request, the argument of a broadcast isn't cut at the double colon and arrives
    // whole.
    controller->Broadcast("SelectParamGroup", "Box::Position");
    EXPECT_EQ(Journal(), (std::vector<std::string>{graph + ":SelectParamGroup(Box::Position)"}));
    Journal().clear();
    // An unknown message name is passed over without reaching a panel.
    controller->Broadcast("NoSuchMessage", "");
    EXPECT_TRUE(Journal().empty());
}

// Menu ids for kinds are 6045 plus the kind number. The commands are posted and take effect once
// events run, so the test waits for the old panel to disappear instead of expecting it at once.
TEST_F(PanelTreeTest, KindChangeThroughMenuCommandsReplacesThePanel) {
    TestFrame* f = NewFrame();
    f->SinglePanel("TIMELINE");
    // Becomes null when the panel is destroyed, so it serves both as proof that the panel stayed
    // and as the condition to wait for.
    wxWeakRef<wxPanelEX> old(f->root->GetPanel());
    // The kind the panel already has changes nothing.
    PostMenuCommand(old.get(), 6045 + PanelKind_TIMELINE);
    testutil::PumpEvents(50);
    ASSERT_TRUE(old);
    EXPECT_EQ(f->root->GetPanel(), old.get());

    PostMenuCommand(old.get(), 6045 + PanelKind_COLOR_CURVE);
    ASSERT_TRUE(testutil::PumpUntil([&] { return !old; }));
    wxPanelEX* now = f->root->GetPanel();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->GetKind(), PanelKind_COLOR_CURVE);
    EXPECT_EQ(now->GetName(), "COLOR_CURVE");
    EXPECT_EQ(now->GetParentSplitter(), f->root);

    // Tree buttons on the panel act through its leaf.
    wxWeakRef<wxPanelEX> curve(now);
    // Button 5045 splits horizontally. ProcessEvent handles it immediately, so the tree can be
    // checked on the next line.
    wxCommandEvent split(wxEVT_BUTTON, 5045);
    now->GetEventHandler()->ProcessEvent(split);
    ASSERT_TRUE(f->root->IsSplit());
    EXPECT_EQ(f->root->GetSplitMode(), wxSPLIT_HORIZONTAL);
    // Button 5047 destroys the very panel that receives it, so the test waits until the weak
    // reference turns null.
    wxPostEvent(curve->GetEventHandler(), wxCommandEvent(wxEVT_BUTTON, 5047));
    ASSERT_TRUE(testutil::PumpUntil([&] { return !curve; }));
    EXPECT_FALSE(f->root->IsSplit());
    // The split had made a second panel of the same kind, and this is the one that remains.
    EXPECT_EQ(f->root->GetPanel()->GetKind(), PanelKind_COLOR_CURVE);
}

TEST_F(PanelTreeTest, PanelMenuAndUndefinedPanel) {
    TestFrame* f = NewFrame();
    f->SinglePanel("TEXT_EDITOR");
    wxPanelEX* editor = f->root->GetPanel();
    // BuildPanelMenu returns a menu that the caller owns, hence the unique_ptr.
    std::unique_ptr<wxMenu> menu(editor->BuildPanelMenu());
    EXPECT_NE(menu->FindItem(6058), nullptr);
    wxMenuItem* timelineItem = menu->FindItem(6045);
    ASSERT_NE(timelineItem, nullptr);
    // The Timeline entry sits at the base id 6045, so its kind number is 0. The label includes the
    // shortcut after the tab.
    EXPECT_EQ(timelineItem->GetItemLabel(), "Timeline\tShift-F2");
    EXPECT_NE(menu->FindItem(6055), nullptr);

    // A bar opens the menu of the panel it belongs to.
    auto* bar = new PanelBar_cls(editor);
    bar->SetPanelKind(PanelKind_CHILDPANEL, PanelKind_TEXT_EDITOR);
    EXPECT_EQ(bar->GetName(), "CHILDPANEL");
    std::unique_ptr<wxMenu> barMenu(bar->BuildPanelMenu());
    EXPECT_NE(barMenu->FindItem(6058), nullptr);

    f->SinglePanel("CONSOLE");
    std::unique_ptr<wxMenu> consoleMenu(f->root->GetPanel()->BuildPanelMenu());
    // Entry 6058 shows up for the text editor and its bar, but not for the console.
    EXPECT_EQ(consoleMenu->FindItem(6058), nullptr);

    auto* plain = new wxPanelEX(f);
    wxString out;
    plain->WriteSettings(out);
    // The spelling is part of the written format and is compared exactly. A panel without a kind
    // writes this one line and no settings block.
    EXPECT_EQ(out, "wxPanelEX::Undefiend\n");
    EXPECT_EQ(plain->GetName(), "panel");
    plain->Destroy();
}

// The members a panel class overrides are reached only for the kinds that
// have them: navigation steps for 3D views, zoom for timeline and outliner,
// the apply question for text editors.
TEST_F(PanelTreeTest, KindOnlyBehaviourReachesItsKinds) {
    TestFrame* f = NewFrame();
    // Dockable kinds have the numbers from 0 up to PanelKindDockableCount, and PanelKindKeys is
    // indexed by the same number, so k serves as key index and as expected kind.
    for (int k = 0; k < PanelKindDockableCount; ++k) {
        SCOPED_TRACE(PanelKindKeys[k].ToStdString());
        f->SinglePanel(PanelKindKeys[k]);
        TestPanel* panel = PanelOf(f->root);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->GetKind(), k);

        const bool view = k == PanelKind_VIEW3D;
        EXPECT_EQ(f->root->StepViewNavigation(), view);
        EXPECT_EQ(panel->navigationSteps, view ? 1 : 0);

        const bool zooms = k == PanelKind_TIMELINE || k == PanelKind_OUTLINER;
        wxCommandEvent zoomIn(wxEVT_BUTTON, 5048);
        panel->GetEventHandler()->ProcessEvent(zoomIn);
        // Button 5048 raises the font size from the default 2 to 3 for the two kinds that zoom;
        // the others ignore it.
        EXPECT_EQ(panel->fontSize.GetInt(), zooms ? 3 : 2);

        Journal().clear();
        // Copied before the change of kind, because the panel that owns the tag is replaced by it.
        const std::string tag(panel->tag.utf8_str());
        // The target has to differ from k, since a change to the same kind does nothing and the
        // text editor's question wouldn't be asked.
        const int other = k == PanelKind_CONSOLE ? PanelKind_GRAPH : PanelKind_CONSOLE;
        ChangeLeafPanelKind(f->root, other);
        ASSERT_NE(f->root->GetPanel(), nullptr);
        EXPECT_EQ(f->root->GetPanel()->GetKind(), other);
        if (k == PanelKind_TEXT_EDITOR)
            EXPECT_EQ(Journal(), std::vector<std::string>{tag + ":confirm"});
        else
            EXPECT_TRUE(Journal().empty());
    }
}

// The factory looks up only the dockable kinds, under their keys, and the
// panel it builds carries the kind number of the key; DUMMY is the plain
// panel, which receives nothing.
TEST_F(PanelTreeTest, FactoryBuildsByKindKeyAndNumber) {
    // The destructor unregisters the kind even when an ASSERT leaves the test early, so the
    // registration can't leak into later tests.
    struct Unregister {
        ~Unregister() { PanelFactory::Unregister("PROPERTY_RENDER"); }
    } unregister;
    // Registered on purpose although the kind isn't dockable: the leaf must stay empty because of
    // the kind, not because a builder is lacking.
    PanelFactory::Register("PROPERTY_RENDER", [](SplittableWindow_cls* leaf) -> std::unique_ptr<wxPanelEX> {
        return std::make_unique<TestPanel>(leaf, PanelKind_PROPERTY_RENDER, "render");
    });
    // This builder makes its panel with the CONSOLE number. The factory has to set kind and name
    // from the key it was asked for, so the panel must still come out as GRAPH.
    PanelFactory::Register("GRAPH", [](SplittableWindow_cls* leaf) -> std::unique_ptr<wxPanelEX> {
        return std::make_unique<TestPanel>(leaf, PanelKind_CONSOLE, "graph");
    });
    TestFrame* f = NewFrame();
    testutil::LogCapture log;
    f->SinglePanel("PROPERTY_RENDER");
    EXPECT_EQ(f->root->GetWindow1(), nullptr);

    f->SinglePanel("GRAPH");
    TestPanel* graph = PanelOf(f->root);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->GetKind(), PanelKind_GRAPH);
    EXPECT_EQ(graph->GetName(), "GRAPH");
    EXPECT_EQ(graph->GetParentSplitter(), f->root);

    // By number, as the kind menu commands build panels.
    ChangeLeafPanelKind(f->root, PanelKind_OUTLINER);
    ASSERT_NE(PanelOf(f->root), nullptr);
    EXPECT_EQ(PanelOf(f->root)->GetKind(), PanelKind_OUTLINER);

    f->SinglePanel("DUMMY");
    wxPanelEX* dummy = f->root->GetPanel();
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->GetKind(), PanelKind_DUMMY);
    EXPECT_EQ(dummy->GetName(), "panel");
    // DUMMY is built as a plain wxPanelEX, so the cast to TestPanel gives null although the leaf
    // has a panel.
    EXPECT_EQ(PanelOf(f->root), nullptr);
    EXPECT_EQ(CreatePanelByType(f->root, "NO_SUCH_KIND", false), nullptr);
    // PanelKindCount is one past the last valid number; like an unknown key, it gives null.
    EXPECT_EQ(CreatePanelOfKind(f->root, PanelKindCount), nullptr);
    EXPECT_FALSE(f->root->StepViewNavigation());
    Journal().clear();
    controller->PostRequest("ALL");
    controller->ProcessRequests();
    controller->Broadcast("DeleteObject", "Box");
    EXPECT_TRUE(Journal().empty());
    EXPECT_FALSE(log.Contains("not available"));
}

// Counts the splits on the longest way down: 0 for a leaf or null, 1 for a split with two leaves.
int TreeDepth(const SplittableWindow_cls* node) {
    if (!node || !node->IsSplit()) return 0;
    return 1 + std::max(TreeDepth(node->childA), TreeDepth(node->childB));
}

// A layout nested 2000 levels deep: the levels beyond the limit are left out
// with one log record, and the side of the root after them still reads.
TEST_F(PanelTreeTest, LayoutNestedTooDeepIsCutAndTheRestReads) {
    const int levels = 2000;
    // Builds the text from the outside in and back out: 2000 opened splits, the innermost panel,
    // then 2000 times a second side with its Close. A reader that skips the deep part has to match
    // those Close lines, or it would take a wrong line for the end of the outer side.
    wxString deep;
    for (int i = 0; i < levels; ++i)
        deep << "SplittableWindow::SeparatePanel::H::10\nPanelA\n";
    deep << "SplittableWindow::Panel\nwxPanelEX::VIEW3D\nSplittableWindow::Close\n";
    for (int i = 0; i < levels; ++i)
        deep << "PanelB\nSplittableWindow::Panel\nwxPanelEX::OUTLINER\nSplittableWindow::Close\n"
                "SplittableWindow::Close\n";
    const wxString text = "SplittableWindow::SeparatePanel::V::400\nPanelA\n" + deep +
                          "PanelB\nSplittableWindow::Panel\nwxPanelEX::TIMELINE\nSplittableWindow::Close\n"
                          "SplittableWindow::Close\n";

    TestFrame* f = NewFrame();
    testutil::LogCapture log;
    f->ReadLayoutText(text);
    testutil::PumpEvents(20);
    // One record for the whole layout, however many of the levels are cut.
    EXPECT_EQ(log.Count("splits nested deeper than 64 levels are left out"), 1);
    SplittableWindow_cls* root = f->root;
    ASSERT_TRUE(root && root->IsSplit());
    ASSERT_NE(PanelOf(root->childB), nullptr);
    // The outer PanelB comes after the whole deep part, so finding the timeline here proves that
    // the reader was back at the right level.
    EXPECT_EQ(PanelOf(root->childB)->GetKind(), PanelKind_TIMELINE);
    EXPECT_EQ(TreeDepth(root), SplittableWindow_cls::kMaxLayoutDepth);
    // What was read writes back as a layout that reads without a record.
    TestFrame* g = NewFrame();
    testutil::LogCapture again;
    g->ReadLayoutText(f->WriteLayoutText());
    EXPECT_EQ(again.Count("nested deeper"), 0);
    // Compared inside EXPECT_TRUE, so a failure doesn't print both long texts as EXPECT_EQ would.
    EXPECT_TRUE(g->WriteLayoutText() == f->WriteLayoutText());
}

// Counts nodes that aren't split, including empty leaves, so it measures the shape of the tree and
// not the number of panels built.
int CountLeaves(const SplittableWindow_cls* node) {
    if (!node) return 0;
    if (!node->IsSplit()) return 1;
    return CountLeaves(node->childA) + CountLeaves(node->childB);
}

// A balanced tree of 2^levels panels, sides alternating in direction.
wxString BalancedLayout(int levels, int& counter) {
    // A leaf. The counter is shared by the whole recursion, so the kinds repeat every four leaves
    // in text order, and the first leaf of a fresh counter is VIEW3D.
    if (levels == 0) {
        static const char* const kinds[] = {"VIEW3D", "TIMELINE", "OUTLINER", "PROPERTY"};
        return wxString("SplittableWindow::Panel\nwxPanelEX::") + kinds[counter++ % 4] +
               "\nSplittableWindow::Close\n";
    }
    wxString text =
        wxString("SplittableWindow::SeparatePanel::") + (levels % 2 ? "V" : "H") + "::40\nPanelA\n";
    // Both calls advance the same counter. C++17 evaluates the operands of a shift chain from left
    // to right, so side A takes its kinds before side B.
    text << BalancedLayout(levels - 1, counter) << "PanelB\n"
         << BalancedLayout(levels - 1, counter) << "SplittableWindow::Close\n";
    return text;
}

// A wide layout within the depth limit: the panels beyond the cap are left
// out with one record, the tree keeps its first panels in text order, and
// what was read writes back as a layout that reads again without a record.
// A layout of exactly the cap reads whole.
TEST_F(PanelTreeTest, WideLayoutIsCutAtThePanelCap) {
    const int cap = SplittableWindow_cls::kMaxLayoutPanels;
    struct Case {
        const char* what;
        int levels;
        int leaves;
        int records;
    };
    // The layouts hold 2^7 = 128, 2^8 = 256 and 2^11 = 2048 panels. The deepest one nests 11
    // splits, far from the depth limit of 64, so the panel cap alone decides what is cut.
    const Case cases[] = {
        {"exactly the cap", 7, cap, 0},
        {"twice the cap", 8, cap, 1},
        {"sixteen times the cap", 11, cap, 1},
    };
    static_assert(1 << 7 == SplittableWindow_cls::kMaxLayoutPanels, "the first case is the cap");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int counter = 0;
        const wxString text = BalancedLayout(c.levels, counter);
        TestFrame* f = NewFrame();
        // Taken after the frame was made and before its layout is read, so the difference counts
        // the panels of this layout alone.
        const int before = PanelCounter();
        testutil::LogCapture log;
        f->ReadLayoutText(text);
        testutil::PumpEvents(20);
        EXPECT_EQ(log.Count("a layout holds at most 128 panels; the panels after them are left out"),
                  c.records);
        // Cutting at the cap must not leave splits with one side, which would each add a record of
        // their own.
        EXPECT_EQ(log.Count("without both of its sides"), 0);
        EXPECT_EQ(CountLeaves(f->root), c.leaves);
        EXPECT_EQ(PanelCounter() - before, c.leaves) << "no panel is made for the parts left out";
        // The first panel in the text is the top-left one.
        SplittableWindow_cls* first = f->root;
        // Side A comes first in the text, so following it down leads to the first panel read.
        while (first->IsSplit())
            first = first->childA;
        ASSERT_NE(PanelOf(first), nullptr);
        EXPECT_EQ(PanelOf(first)->GetKind(), PanelKind_VIEW3D);
        TestFrame* g = NewFrame();
        testutil::LogCapture again;
        g->ReadLayoutText(f->WriteLayoutText());
        // Stricter than a search for the cap message: reading the shortened layout again may not
        // log anything at all.
        EXPECT_TRUE(again.messages.empty());
        EXPECT_TRUE(g->WriteLayoutText() == f->WriteLayoutText());
        // Each case closes its frames before the next one opens more; the
        // close takes every panel of the layout with it.
        wxWeakRef<wxWindow> firstPanel(PanelOf(first));
        SplittableWindow_cls* last = f->root;
        while (last->IsSplit())
            last = last->childB;
        wxWeakRef<wxWindow> lastPanel(PanelOf(last));
        ASSERT_TRUE(lastPanel);
        for (TestFrame* t : {f, g}) {
            controller->RemoveFrame(t);
            delete t;
        }
        // The frames were deleted just above; the vector has to forget them before TearDown runs,
        // or it would delete them again.
        frames.clear();
        testutil::PumpEvents(20);
        EXPECT_FALSE(firstPanel);
        EXPECT_FALSE(lastPanel);
    }
}

// Keys are matched exactly, including upper case, and -1 stands for not found. The word a panel
// without a kind writes into a layout isn't a key either.
TEST(PanelKindTable, KeysAndTranslations) {
    EXPECT_EQ(FindPanelKind("VIEW3D"), PanelKind_VIEW3D);
    EXPECT_EQ(FindPanelKind("DUMMY"), PanelKind_DUMMY);
    EXPECT_EQ(FindPanelKind("view3d"), -1);
    EXPECT_EQ(FindPanelKind("Undefiend"), -1);
    // Called twice because a repeated translation has to leave the names as they are, not
    // translate or extend them again.
    TranslatePanelKindNames();
    TranslatePanelKindNames();
    EXPECT_EQ(PanelKindNames[PanelKind_VIEW3D], "View 3D");
    EXPECT_EQ(PanelKindNames[PanelKind_PROPERTY_SCENE], "Property Scene");
}

} // namespace
