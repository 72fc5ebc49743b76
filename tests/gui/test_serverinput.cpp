// The window tests share the X server with each other and with the programs
// they start. The hands give the window they type into the server's keyboard
// focus whatever another client did with it, a key with nowhere to go fails
// the test with that reason, and a test process leaves the server's key
// repeat and input as it found them, however it ends.
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "common/guitestutil.h"
#include "common/programcopy.h"
#include "common/userhands.h"

namespace {

// A frame with a text field, shown and raised as window tests show theirs.
class FieldFrame {
public:
    FieldFrame() {
        frame = new wxFrame(nullptr, wxID_ANY, "field", wxPoint(40, 40), wxSize(320, 120));
        field = new wxTextCtrl(frame, wxID_ANY);
        frame->Show();
        frame->Raise();
        testutil::PumpUntil([this] { return frame->IsShownOnScreen(); });
        testutil::PumpEvents(50);
    }
    ~FieldFrame() {
        frame->Destroy();
        testutil::PumpEvents(20);
    }
    FieldFrame(const FieldFrame&) = delete;
    FieldFrame& operator=(const FieldFrame&) = delete;

    wxFrame* frame = nullptr;
    wxTextCtrl* field = nullptr;
};

// The toolkit asks for a window's focus with the time of the process's last
// input. Once another program took the focus later and ended (a copy of the
// program that a test ran), the server ignores that request and the keys go
// nowhere, unless the hands ask the server themselves. Each step follows
// such a program: a new window given the focus by the program, a window
// that saw its focus leave, and a click into a field; the pointer rests
// outside the window while the keys are typed, as a user's hand may leave it.
TEST(ServerFocus, TypingArrivesAfterAnotherProgramTookTheFocusAndEnded) {
    testutil::UserHands hands;
    {
        // Input of this process, older than the other program's focus.
        FieldFrame first;
        hands.Click(first.field);
        ASSERT_TRUE(testutil::PumpUntil([&] { return wxWindow::FindFocus() == first.field; }, 3000));
    }
    const auto pointerAway = [&](wxFrame* frame) {
        hands.sim.MouseMove(frame->GetScreenRect().GetBottomRight() + wxPoint(40, 40));
        testutil::PumpEvents(20);
    };
    ASSERT_TRUE(testutil::FocusTakenFromOutside());
    FieldFrame window;
    pointerAway(window.frame);
    window.field->SetFocus();
    ASSERT_TRUE(testutil::PumpUntil([&] { return wxWindow::FindFocus() == window.field; }, 3000));
    hands.Type("new");
    EXPECT_TRUE(testutil::UserHands::Shows(window.field, "new")) << "typed characters did not arrive";

    ASSERT_TRUE(testutil::FocusTakenFromOutside());
    ASSERT_TRUE(testutil::PumpUntil([&] { return wxWindow::FindFocus() == nullptr; }, 3000))
        << "the program did not see its focus leave";
    hands.Type(" left");
    EXPECT_TRUE(testutil::UserHands::Shows(window.field, "new left")) << "typed characters did not arrive";

    ASSERT_TRUE(testutil::FocusTakenFromOutside());
    hands.ClickIntoField(window.field);
    ASSERT_FALSE(HasFatalFailure());
    pointerAway(window.frame);
    hands.Type("clicked");
    EXPECT_TRUE(testutil::UserHands::Shows(window.field, "clicked")) << "typed characters did not arrive";
}

// A key that no window of the program would take (another program took the
// focus and ended, and the hands were never told which window they type
// into) fails the test there, with the reason, instead of a later wait for
// what the key should have done.
TEST(ServerFocus, AKeyWithNowhereToGoFailsAtOnceWithTheReason) {
    ASSERT_TRUE(testutil::FocusTakenFromOutside());
    ASSERT_TRUE(testutil::PumpUntil([] { return wxWindow::FindFocus() == nullptr; }, 3000))
        << "the program did not see its focus leave";
    EXPECT_FATAL_FAILURE(
        {
            testutil::FocusedSimulator keys;
            keys.Char('a');
        },
        "no window of the program has the keyboard focus: a key would go nowhere");
}

// ---- a test process's end

const char* const kWaitingLine = "waiting to be killed";

// Run by the test below, each in a process of its own.
TEST(DISABLED_ServerInputChild, Passes) {}

TEST(DISABLED_ServerInputChild, Fails) {
    FAIL() << "failing as the starting test asks";
}

TEST(DISABLED_ServerInputChild, WaitsToBeKilled) {
    std::printf("%s\n", kWaitingLine);
    std::fflush(stdout);
    testutil::PumpUntil([] { return false; }, 5 * 60 * 1000);
}

TEST(DISABLED_ServerInputChild, LeavesTheButtonPressed) {
    FieldFrame window;
    testutil::FocusedSimulator hands;
    hands.MouseMove(window.field->GetScreenPosition() + wxPoint(5, 5));
    testutil::PumpEvents(20);
    hands.MouseDown();
    testutil::PumpEvents(20);
}

// The window tests turn the server's key repeat off for their run (a key
// sent on a loaded machine would repeat); a test process puts it back on
// when it ends, however it ends, since the display may be the user's own
// desktop. A test that leaves the mouse button pressed fails, and the
// button is let go. The processes run the tests above.
TEST(ServerInput, KeyRepeatComesBackAndNothingStaysPressedWhenATestProcessEnds) {
    const bool repeatBefore = testutil::ServerKeyRepeat();
    // The processes show windows of their own; the tests after this one find
    // the focus where it was.
    testutil::ServerFocusKept focusKept;
    const struct {
        const char* test;
        bool killed; // with SIGKILL, while its test runs
        bool passes;
        const char* says;
    } cases[] = {
        {"Passes", false, true, "[  PASSED  ] 1 test"},
        {"Fails", false, false, "failing as the starting test asks"},
        {"WaitsToBeKilled", true, false, kWaitingLine},
        {"LeavesTheButtonPressed", false, false,
         "the test left the X server's input held: mouse button 1 pressed"},
    };
    using Read = testutil::ProgramCopy::Read;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.test);
        // As the user's desktop has it.
        testutil::SetServerKeyRepeat(true);
        {
            testutil::ProgramCopy copy({std::string("--gtest_filter=DISABLED_ServerInputChild.") + c.test,
                                        "--gtest_also_run_disabled_tests"});
            ASSERT_TRUE(copy.Started());
            if (c.killed) {
                ASSERT_EQ(
                    copy.ReadUntil(
                        [](const std::string& out) { return out.find(kWaitingLine) != std::string::npos; },
                        3 * 60 * 1000),
                    Read::Seen)
                    << copy.Output();
                EXPECT_FALSE(testutil::ServerKeyRepeat()) << "the test process runs with key repeat off";
                copy.Kill(SIGKILL);
            }
            EXPECT_EQ(copy.ReadUntil(nullptr, 3 * 60 * 1000), Read::Ended) << copy.Output();
            const int status = copy.Wait();
            EXPECT_EQ(WIFEXITED(status) && WEXITSTATUS(status) == 0, c.passes) << copy.Output();
            EXPECT_NE(copy.Output().find(c.says), std::string::npos) << copy.Output();
        }
        // Put back by a process that waits for the test process's end.
        EXPECT_TRUE(testutil::PumpUntil(testutil::ServerKeyRepeat, 60 * 1000)) << "key repeat stayed off";
        EXPECT_FALSE(wxGetMouseState().LeftIsDown()) << "the button stayed pressed";
    }
    testutil::SetServerKeyRepeat(repeatBefore);
}

} // namespace
