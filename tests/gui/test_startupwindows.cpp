// A first start as the user meets it: once the main window is up, it is the
// program's only window on the screen, and the Open dialog the user asks for
// belongs to it, so that no window of the program can come between the
// dialog and the user's typing.
#include <vector>

#include <gtest/gtest.h>

#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/toplevel.h>

#include "common/runningprogram.h"
#include "common/tempdir.h"
#include "common/userhands.h"
#include "core/clscommandids.h"

namespace {

// The program's windows on the screen (top-level and shown), the dialog
// being shown left out.
std::vector<wxWindow*> ShownTopLevels(const wxWindow* except) {
    std::vector<wxWindow*> shown;
    for (wxWindow* w : wxTopLevelWindows)
        if (w != except && w->IsShown()) shown.push_back(w);
    return shown;
}

// Closes the Open dialog with Cancel and notes what stood around it.
class OpenDialogWatch : public wxModalDialogHook {
public:
    OpenDialogWatch() { Register(); }
    ~OpenDialogWatch() override { Unregister(); }
    int Enter(wxDialog* dialog) override {
        ++entered;
        files = dynamic_cast<wxFileDialog*>(dialog) != nullptr;
        parent = dialog->GetParent();
        others = ShownTopLevels(dialog);
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

    int entered = 0;
    bool files = false;
    wxWindow* parent = nullptr;
    std::vector<wxWindow*> others;
};

TEST(StartupWindows, TheOpenDialogOfAFirstStartBelongsToTheOnlyWindow) {
    testutil::TempDir settings; // the empty home of a first start
    testutil::RunningProgram program(settings.Root());
    ASSERT_TRUE(program.started);
    const std::vector<wxWindow*> afterStart = ShownTopLevels(nullptr);
    ASSERT_EQ(afterStart.size(), 1u) << "another window stands beside the main window";
    EXPECT_EQ(afterStart[0], program.frame);

    OpenDialogWatch watch;
    testutil::UserHands hands;
    program.frame->Raise();
    testutil::PumpEvents(30);
    hands.ClickTool(program.frame, CommandId::kToolOpenProject);
    ASSERT_TRUE(testutil::PumpUntil([&] { return watch.entered > 0; }, 5000)) << "no Open dialog";
    EXPECT_TRUE(watch.files);
    EXPECT_EQ(watch.parent, program.frame) << "the dialog is not held above the main window";
    ASSERT_EQ(watch.others.size(), 1u) << "another window stands beside the Open dialog";
    EXPECT_EQ(watch.others[0], program.frame);
    program.Quit();
}

} // namespace
