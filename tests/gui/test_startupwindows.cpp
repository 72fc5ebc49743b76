// A first start as the user meets it: once the main window is up, it is the
// program's only window on the screen, and the Open dialog the user asks for
// belongs to it, so that no window of the program can come between the
// dialog and the user's typing.
#include <algorithm>
#include <string>
#include <utility>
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

// Windows on the screen (top-level and shown) other than those given.
std::vector<wxWindow*> ShownTopLevels(const std::vector<wxWindow*>& except) {
    std::vector<wxWindow*> shown;
    for (wxWindow* w : wxTopLevelWindows)
        if (w->IsShown() && std::find(except.begin(), except.end(), w) == except.end()) shown.push_back(w);
    return shown;
}

std::string Names(const std::vector<wxWindow*>& windows) {
    std::string names;
    for (const wxWindow* w : windows)
        names += " \"" + w->GetName().ToStdString() + "\" (" + w->GetLabel().ToStdString() + ")";
    return names;
}

// Closes the Open dialog with Cancel and notes what stood around it.
class OpenDialogWatch : public wxModalDialogHook {
public:
    explicit OpenDialogWatch(std::vector<wxWindow*> before) : before(std::move(before)) { Register(); }
    ~OpenDialogWatch() override { Unregister(); }
    int Enter(wxDialog* dialog) override {
        ++entered;
        files = dynamic_cast<wxFileDialog*>(dialog) != nullptr;
        parent = dialog->GetParent();
        std::vector<wxWindow*> except = before;
        except.push_back(dialog);
        others = ShownTopLevels(except);
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

    std::vector<wxWindow*> before; // windows of others, there before the program
    int entered = 0;
    bool files = false;
    wxWindow* parent = nullptr;
    std::vector<wxWindow*> others;
};

TEST(StartupWindows, TheOpenDialogOfAFirstStartBelongsToTheOnlyWindow) {
    // Windows a test before may have left are not the program's.
    const std::vector<wxWindow*> before = ShownTopLevels({});
    testutil::TempDir settings; // the empty home of a first start
    testutil::RunningProgram program(settings.Root());
    ASSERT_TRUE(program.started);
    const std::vector<wxWindow*> afterStart = ShownTopLevels(before);
    ASSERT_EQ(afterStart.size(), 1u) << "windows beside the main window:" << Names(afterStart);
    EXPECT_EQ(afterStart[0], program.frame);

    OpenDialogWatch watch(before);
    testutil::UserHands hands;
    program.frame->Raise();
    testutil::PumpEvents(30);
    hands.ClickTool(program.frame, CommandId::kToolOpenProject);
    ASSERT_TRUE(testutil::PumpUntil([&] { return watch.entered > 0; }, 5000)) << "no Open dialog";
    EXPECT_TRUE(watch.files);
    EXPECT_EQ(watch.parent, program.frame) << "the dialog is not held above the main window";
    ASSERT_EQ(watch.others.size(), 1u) << "windows beside the Open dialog:" << Names(watch.others);
    EXPECT_EQ(watch.others[0], program.frame);
    program.Quit();
}

} // namespace
