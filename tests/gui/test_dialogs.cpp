// Lists, menus, dialogs and the log target: the behaviour the rest of the
// program builds on, with real widgets and no modal loops driven.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include "common/globalsfixture.h"
#include "common/guitestutil.h"
#include "panel/clsgreypenpair.h"
#include "widgetctrl/clsdialogbase.h"
#include "widgetctrl/clsfiledialogex.h"
#include "widgetctrl/clspopupmenuex.h"
#include "widgetctrl/clspostevent.h"
#include "widgetctrl/clswxbuttonex.h"
#include "widgetctrl/clswxcolourdialogex.h"
#include "widgetctrl/clswxframeex.h"
#include "widgetctrl/clswxlistctrlex.h"
#include "widgetctrl/clswxlogguiex.h"

namespace {

// Puts the program's widget wrappers through their rules against a real host frame, sending
// synthetic events and setting busy flags by hand instead of entering modal loops. SetUp gives
// each test a shown frame with a two-pane status bar, and the widgets and handlers of a test hang
// on that frame. The tests also reach process-wide objects such as gFileDialogEX, gColourDialogEX
// and gLogGuiEX, so a flag changed on one of them has to be put back before the test ends. Results
// that arrive through the event queue are awaited with the pump helpers.
class DialogsTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, "host", wxDefaultPosition, wxSize(400, 300));
        frame->CreateStatusBar(2);
        frame->Show();
    }
    void TearDown() override {
        // Destroy on a top-level window is deferred until the event loop gets to it, so the pump
        // has to come before the base teardown. Child widgets made with new go with the frame,
        // which is why the tests don't delete them.
        frame->Destroy();
        testutil::PumpEvents(10);
        GlobalsFixture::TearDown();
    }
    wxFrame* frame = nullptr;
};

TEST_F(DialogsTest, GuiObjectsAreMadeOnTheMainThread) {
    EXPECT_NE(gColourDialogEX, nullptr);
    EXPECT_NE(gLogGuiEX, nullptr);
    EXPECT_NE(gGreyPenPair, nullptr);
    EXPECT_NE(gFileDialogEX, nullptr);
    EXPECT_EQ(wxLog::GetActiveTarget(), gLogGuiEX);
    EXPECT_TRUE(gGreyPenPair->penLong.IsOk());
    EXPECT_EQ(gGreyPenPair->penLong.GetStyle(), wxPENSTYLE_USER_DASH);
    EXPECT_EQ(gGreyPenPair->penShort.GetColour(), wxColour(96, 96, 96));
    wxDash* dashes = nullptr;
    // GetDashes returns the count and points dashes at the pen's own array, so nothing is freed
    // here. The ASSERT stops the test before the two reads below if the count is not 2.
    ASSERT_EQ(gGreyPenPair->penShort.GetDashes(&dashes), 2);
    EXPECT_EQ(dashes[0], 3);
    EXPECT_EQ(dashes[1], 2);
    // A second call (the start-up path after its worker) makes nothing twice.
    wxColourDialogEX* before = gColourDialogEX;
    CreateGuiGlobalObjects();
    EXPECT_EQ(gColourDialogEX, before);
}

TEST_F(DialogsTest, FileDialogIsNotReplacedWhileShowing) {
    FileDialogEX& fd = *gFileDialogEX;
    ASSERT_TRUE(fd.Create(frame, 1));
    wxFileDialog* first = fd.dialog;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetMessage(), "FileDialogEX");

    // Setting the flag by hand stands in for a running modal loop. While it is set, Create must
    // return false and leave the dialog pointer as it was, because code further up the stack would
    // still be using that dialog.
    fd.showing = 1; // as while its modal loop runs
    EXPECT_FALSE(fd.Create(frame, 6));
    EXPECT_EQ(fd.dialog, first);
    // A user that finds one showing proceeds as if cancelled.
    EXPECT_EQ(fd.RunModal(), wxID_CANCEL);
    // Without this reset the next Create would be refused too, and the object is global, so the
    // flag would outlast the test.
    fd.showing = 0;

    EXPECT_TRUE(fd.Create(frame, 6));
    EXPECT_NE(fd.dialog, nullptr);
    EXPECT_TRUE(fd.dialog->HasFlag(wxFD_SAVE));
    EXPECT_TRUE(fd.dialog->HasFlag(wxFD_OVERWRITE_PROMPT));

    fd.SetWildcard("IMAGE");
    EXPECT_EQ(fd.dialog->GetWildcard(), FileDialogEX::BuildWildcard("IMAGE"));
    fd.SetStartPath("", "scene.mvx");
    EXPECT_EQ(fd.dialog->GetFilename(), "scene.mvx");
    fd.Finish();
    EXPECT_EQ(fd.dialog, nullptr);
}

TEST_F(DialogsTest, ColourDialogAnswersCancelWhileBusy) {
    ASSERT_NE(gColourDialogEX, nullptr);
    EXPECT_TRUE(gColourDialogEX->GetColourData().GetChooseFull());
    // The flag is static, shared by the whole class, and must go back to 0 below. ShowModal then
    // has to return wxID_CANCEL at once; a real modal loop would block the test here.
    wxColourDialogEX::sBusy = 1; // a ShowModal is running
    gColourDialogEX->SetColour(wxColour(1, 2, 3));
    EXPECT_EQ(gColourDialogEX->ShowModal(), wxID_CANCEL);
    EXPECT_FALSE(gColourDialogEX->IsShown());
    wxColourDialogEX::sBusy = 0;
}

TEST_F(DialogsTest, ListInsertsAtTheSelection) {
    auto* list = new wxListCtrlEX(frame);
    list->InsertColumn(0, "a");
    list->InsertColumn(1, "b");
    // No row is selected yet, so each insert appends: r0 to r4 land at 0 to 4, and the second
    // column of row 4 reads "r4b".
    for (const char* t : {"r0", "r1", "r2", "r3", "r4"})
        list->InsertRow({t, wxString(t) + "b"});
    EXPECT_EQ(list->GetItemCount(), 5);
    EXPECT_EQ(list->GetItemText(4, 1), "r4b");
    // The last argument is the mask of state bits to change, the one before it their new value.
    // With row 3 selected, the next insert takes index 3 and pushes r3 down to 4.
    list->SetItemState(3, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    list->InsertRow({"new", "col"});
    EXPECT_EQ(list->GetItemText(3), "new");
    EXPECT_EQ(list->GetItemText(3, 1), "col");
    EXPECT_EQ(list->GetItemText(4), "r3");
    list->SetRowTexts(0, {"x", "y"});
    EXPECT_EQ(list->GetItemText(0, 1), "y");
    EXPECT_EQ(list->GetName(), "listCtrl");

    // A right release reaches the parent for its context menu.
    int seen = 0;
    frame->Bind(wxEVT_RIGHT_UP, [&seen](wxMouseEvent&) { ++seen; });
    wxMouseEvent up(wxEVT_RIGHT_UP);
    // Mouse events do not propagate to parent windows by themselves, so the frame sees this one
    // only if the list passes it on. The count must be exactly 1, and the pump leaves room for a
    // queued delivery.
    list->GetEventHandler()->ProcessEvent(up);
    testutil::PumpUntil([&] { return seen > 0; }, 1000);
    EXPECT_EQ(seen, 1);
}

TEST_F(DialogsTest, PopupMenuShowsHelpAndRestoresTheStatus) {
    frame->SetStatusText("before", 0);
    PopupMenuEX_cls menu(frame);
    menu.Append(6001, "One", "help one");
    menu.Append(6002, "Two", "");
    // ProcessEvent runs the menu's handlers synchronously, so the status text can be checked right
    // after each send without pumping.
    auto send = [&menu](wxEventType type, int id) {
        wxMenuEvent e(type, id, &menu);
        menu.ProcessEvent(e);
    };
    // Opening saves the current text and blanks the pane; the matching close brings "before" back.
    send(wxEVT_MENU_OPEN, 0);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "");
    send(wxEVT_MENU_HIGHLIGHT, 6001);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "help one");
    send(wxEVT_MENU_HIGHLIGHT, 6002); // no help: keeps the previous text
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "help one");
    send(wxEVT_MENU_HIGHLIGHT, -1);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "help one");
    send(wxEVT_MENU_CLOSE, 0);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "before");
    send(wxEVT_MENU_CLOSE, 0); // nothing pushed any more: nothing popped
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "before");
}

// History entry 0 must be the first message logged here, so the test relies on an empty history at
// its start. The closing loop checks both class and visibility, since a dialog that exists but is
// hidden is no failure.
TEST_F(DialogsTest, LogTargetKeepsMessagesWithoutShowingThem) {
    wxLogMessage("first %d", 1);
    wxLogWarning("second");
    wxLogError("third");
    gLogGuiEX->Flush();
    ASSERT_GE(gLogGuiEX->mHistory.size(), 3u);
    EXPECT_TRUE(gLogGuiEX->mHistory[0].Contains("first 1"));
    EXPECT_TRUE(gLogGuiEX->mHistory.Last().Contains("third"));
    const size_t n = gLogGuiEX->mHistory.size();
    gLogGuiEX->Flush(); // pending messages were discarded
    EXPECT_EQ(gLogGuiEX->mHistory.size(), n);
    // No top-level window (a message box) appeared.
    for (wxWindow* w : wxTopLevelWindows)
        EXPECT_FALSE(w->IsKindOf(wxCLASSINFO(wxDialog)) && w->IsShown());
}

TEST_F(DialogsTest, CommandsArePostedAlsoFromWorkers) {
    std::vector<int> got;
    frame->Bind(wxEVT_MENU, [&got](wxCommandEvent& e) { got.push_back(e.GetId()); });
    // Combo box ids are stored negated so that one vector shows both the kind of event and the
    // order of arrival.
    frame->Bind(wxEVT_COMBOBOX, [&got](wxCommandEvent& e) { got.push_back(-e.GetId()); });
    PostCommandEvent(frame, wxEVT_COMBOBOX, 5200);
    std::atomic<bool> done{false};
    std::thread worker([this, &done] {
        PostMenuCommand(frame, 6044);
        done = true;
    });
    worker.join();
    // Posting only queues, so even after the worker has finished nothing has been handled. The
    // handlers run on the main thread during the pump below, which is why got needs no lock. The
    // combo box event was posted before the thread started, so it must arrive first.
    EXPECT_TRUE(got.empty());
    ASSERT_TRUE(testutil::PumpUntil([&] { return got.size() == 2; }, 2000));
    EXPECT_EQ(got[0], -5200);
    EXPECT_EQ(got[1], 6044);
}

TEST_F(DialogsTest, OkCancelRowsAndButtonText) {
    DialogBase_cls dlg(frame, 1234, "Params");
    EXPECT_NE(dlg.GetId(), 1234);
    EXPECT_FALSE(dlg.HasFlag(wxRESIZE_BORDER));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    AddOkCancelButtons(&dlg, sizer);
    dlg.SetSizerAndFit(sizer);
    auto* ok = dynamic_cast<wxButton*>(dlg.FindWindow(wxID_OK));
    auto* cancel = dynamic_cast<wxButton*>(dlg.FindWindow(wxID_CANCEL));
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(ok->GetSize().y, 24); // 96 pixels per inch
    EXPECT_EQ(ok->GetLabel(), "OK");
    EXPECT_LT(ok->GetPosition().x, cancel->GetPosition().x);

    auto* b = new wxButtonEX(frame, 5300, "Go");
    b->mEventText = "carried";
    wxString seen = "none";
    frame->Bind(wxEVT_BUTTON, [&seen](wxCommandEvent& e) { seen = e.GetString(); });
    wxCommandEvent click(wxEVT_BUTTON, 5300);
    // The event is built by hand, so its source has to be set as a real click would do. The button
    // is expected to put mEventText into the event's string before it propagates up to the frame's
    // handler.
    click.SetEventObject(b);
    b->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(seen, "carried");
}

TEST_F(DialogsTest, ToolFrameHidesInsteadOfClosing) {
    auto* tool = new wxFrameEX(frame, "tool");
    tool->Show();
    testutil::PumpEvents(50); // let the window map before it is closed
    EXPECT_TRUE(tool->Close());
    EXPECT_FALSE(tool->IsShown());
    // Close reports success although the window is merely hidden, so the same frame could be shown
    // again.
    EXPECT_FALSE(tool->IsBeingDeleted());
    tool->mHideOnClose = 0;
    tool->Close();
    // With hiding off, Close leads to a deferred deletion, hence the pump. Find compares the
    // pointer with the list entries and never dereferences it, so the check still works once the
    // frame is gone.
    EXPECT_TRUE(testutil::PumpUntil([tool] { return !wxTopLevelWindows.Find(tool); }, 2000));
}

} // namespace
