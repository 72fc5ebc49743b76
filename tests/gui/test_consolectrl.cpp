// The console panel under real key presses: commands typed and run with
// Return, their output and errors, Escape on commands that do not end, the
// history keys, the list views, and the program's end after a command left
// a finaliser behind.
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/richtext/richtextctrl.h>

#include "common/globalsfixture.h"
#include "common/guitestutil.h"
#include "common/programcopy.h"
#include "common/runningprogram.h"
#include "common/tempdir.h"
#include "common/userhands.h"
#include "core/clsundohistory.h"
#include "panel/clsconsolectrl.h"
#include "panel/clspanelbar.h"
#include "panel/clspanelfactory.h"
#include "panel/clspanelkind.h"
#include "panel/clssplittablewindow.h"
#include "sceneobj/clssceneobjctrl.h"
#include "widgetctrl/clswxlogguiex.h"

namespace {

using testutil::PumpEvents;
using testutil::PumpUntil;

// Other test processes share the display and may take the focus at any
// moment; only the focus the test gives reaches the windows.
// Keeps the focus where the test put it for as long as it lives.
class KeptFocus {
public:
    KeptFocus() { wxEvtHandler::AddFilter(&mFilter); }
    ~KeptFocus() { wxEvtHandler::RemoveFilter(&mFilter); }
    KeptFocus(const KeptFocus&) = delete;
    KeptFocus& operator=(const KeptFocus&) = delete;

private:
    testutil::KeepFocusFilter mFilter;
};

class ConsoleCtrlTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        gSceneObjCtrl->Clear();
        gUndoHistory->Clear();
        wxEvtHandler::AddFilter(&focusFilter);
        frame = new wxFrame(nullptr, wxID_ANY, "console", wxPoint(40, 40), wxSize(640, 480));
        root = new SplittableWindow_cls(frame, true);
        CreatePanelByType(root, "CONSOLE", true);
        console = static_cast<ConsoleCtrl_cls*>(root->GetPanel());
        ASSERT_NE(console, nullptr);
        frame->Show();
        frame->Raise();
        PumpEvents(50);
        console->mEditor->SetFocus();
        ASSERT_TRUE(PumpUntil([this] { return wxWindow::FindFocus() == console->mEditor; }, 3000));
        // The tests here type: one whose keys cannot arrive fails here, with the reason.
        ASSERT_TRUE(testutil::HoldServerFocus(frame))
            << "the window does not hold the X server's keyboard focus";
    }
    void TearDown() override {
        frame->Destroy();
        PumpEvents(10);
        wxEvtHandler::RemoveFilter(&focusFilter);
        gSceneObjCtrl->Clear();
        gUndoHistory->Clear();
        GlobalsFixture::TearDown();
    }

    std::string Text() const { return console->mEditor->GetValue().utf8_string(); }
    size_t Lines() const {
        const std::string t = Text();
        return static_cast<size_t>(std::count(t.begin(), t.end(), '\n'));
    }
    // A list as the editor holds it: the rich text keeps no empty last line.
    static wxString Shown(wxString text) {
        while (text.EndsWith("\n"))
            text.RemoveLast();
        return text;
    }
    // Types the line and Return, then waits until the command has run.
    void Enter(const char* line) {
        hands.Text(line);
        ASSERT_TRUE(PumpUntil([&] { return Text().find(line) != std::string::npos; }, 3000))
            << "typed characters did not arrive: " << line;
        const size_t lines = Lines();
        hands.Char(WXK_RETURN);
        ASSERT_TRUE(PumpUntil([&] { return Lines() > lines && console->GetPendingCommand().empty(); }, 3000))
            << "the command did not run: " << line;
        PumpEvents(10);
    }
    // How often the console has said a command was stopped.
    size_t Stops() const {
        const std::string t = Text();
        size_t n = 0;
        for (size_t at = t.find("interrupted"); at != std::string::npos; at = t.find("interrupted", at + 1))
            ++n;
        return n;
    }
    // Types a command that does not end by itself, presses Return and sends
    // Escape every 300 ms until the console says it stopped; `took` is the
    // time from Return to the stop in ms. A watchdog stops a command that
    // Escape cannot reach after 30 s, which fails the test, and a hang beyond
    // that fails it too. A command whose typing did not arrive is not run.
    void RunUntilEscapeStops(const char* command, long long& took) {
        const size_t stopsBefore = Stops();
        hands.Text(command);
        ASSERT_TRUE(PumpUntil([&] { return Text().find(command) != std::string::npos; }, 3000))
            << "typed characters did not arrive: " << command;
        std::atomic<bool> done{false}, watchdogFired{false};
        std::thread watchdog([&] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!done.load() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (done.load()) return;
            watchdogFired = true;
            console->InterruptCommand();
        });
        std::chrono::steady_clock::time_point start;
        {
            testutil::OutsideKeys escape(0xff1b /* Escape */, 300);
            start = std::chrono::steady_clock::now();
            hands.Char(WXK_RETURN);
            PumpUntil([&] { return Stops() > stopsBefore; }, 40000);
            EXPECT_GT(escape.Sent(), 0);
        }
        took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                   .count();
        done = true;
        watchdog.join();
        EXPECT_FALSE(watchdogFired) << "Escape did not reach the running command";
        EXPECT_GT(Stops(), stopsBefore) << Text();
    }
    // The text of the caret's line.
    std::string CaretLine() const {
        long line = 0, column = 0;
        wxString text;
        console->CaretLine(line, column, text);
        return text.utf8_string();
    }
    void ChooseView(int index) {
        // The drop-down list of the toolkit is not driven by simulated
        // clicks under Xvfb: the choice is made as the list makes it.
        wxComboBox* choice = nullptr;
        for (wxWindow* w : console->GetBar()->GetChildren())
            if (w->GetName() == "comboBox") choice = static_cast<wxComboBox*>(w);
        ASSERT_NE(choice, nullptr);
        choice->SetSelection(index);
        wxCommandEvent pick(wxEVT_COMBOBOX, choice->GetId());
        pick.SetEventObject(choice);
        choice->GetEventHandler()->ProcessEvent(pick);
        ASSERT_EQ(static_cast<int>(console->GetView()), index);
    }

    testutil::KeepFocusFilter focusFilter;
    wxFrame* frame = nullptr;
    SplittableWindow_cls* root = nullptr;
    ConsoleCtrl_cls* console = nullptr;
    testutil::FocusedSimulator hands;
};

TEST_F(ConsoleCtrlTest, TypedCommandsPrintBelowTheirLineAndKeepTheirState) {
    Enter("print(1+1)");
    EXPECT_EQ(Text(), "print(1+1)\n2 \n");
    Enter("x = 5");
    Enter("print(x)");
    EXPECT_EQ(Text(), "print(1+1)\n2 \nx = 5\nprint(x)\n5 \n");
}

TEST_F(ConsoleCtrlTest, RunTimeAndSyntaxErrorsShowLuaMessages) {
    Enter("x = 5");
    Enter("print('first') error('boom')");
    EXPECT_NE(Text().find("first \n"), std::string::npos);
    EXPECT_NE(Text().find(": boom\n"), std::string::npos) << Text();
    Enter("print(x");
    EXPECT_NE(Text().find("')' expected"), std::string::npos) << Text();
    Enter("print(x)");
    EXPECT_EQ(Text().substr(Text().size() - 12), "print(x)\n5 \n");
}

TEST_F(ConsoleCtrlTest, ReturnInsideALineRunsTheWholeLine) {
    hands.Text("print(3)");
    ASSERT_TRUE(PumpUntil([&] { return Text() == "print(3)"; }, 3000));
    hands.Char(WXK_LEFT);
    hands.Char(WXK_LEFT);
    hands.Char(WXK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return Text() == "print(3)\n3 \n"; }, 3000)) << Text();
}

// An endless command keeps the windows drawing, and Escape pressed in the
// console while it runs stops it; the console says so and takes the next
// command. A watchdog stops a command that Escape cannot reach after 30 s,
// which fails the test.
TEST_F(ConsoleCtrlTest, EscapeStopsAnEndlessCommand) {
    for (const char* endless : {"while true do end", "pcall(function() while true do end end)"}) {
        SCOPED_TRACE(endless);
        long long took = 0;
        RunUntilEscapeStops(endless, took);
        if (HasFatalFailure()) return;
        EXPECT_NE(Text().find("console:1: interrupted\n"), std::string::npos) << Text();
    }
    Enter("print(6 * 7)");
    EXPECT_EQ(Text().substr(Text().size() - 17), "print(6 * 7)\n42 \n");
}

// Escape stops what used to run out of the stop's reach: a message handler
// that loops (also the one called for the stop itself), a debug hook cleared
// or replaced by the command (also on a coroutine), a hook function that
// loops, the reader of load (which catches the stop and is called again), a
// finaliser that loops (also one put into its metatable after a placeholder
// made the object finalisable), and the pattern functions, which work in C.
// Each stop comes within a few
// presses of Escape (sent every 300 ms); the time each took is printed. A
// watchdog stops a command that Escape cannot reach after 30 s, which fails
// the test, and a hang beyond that fails it too.
TEST_F(ConsoleCtrlTest, EscapeStopsEveryConsoleConstruct) {
    const char* const constructs[] = {
        "xpcall(function() while true do end end, function(m) while true do end end)",
        "xpcall(error, function(m) while true do end end, 'x')",
        "debug.sethook() while true do end",
        "debug.sethook(function() end, '', 1e9) while true do end",
        "coroutine.wrap(function() debug.sethook() while true do end end)()",
        "debug.sethook(function() while true do end end, 'c') print()",
        "while true do load(function() while true do end end) end",
        "setmetatable({}, {__gc = function() while true do end end}) collectgarbage()",
        ("local mt = {__gc = true} setmetatable({}, mt) mt.__gc = function() while true do end end "
         "collectgarbage()"),
        "string.rep('a', 300000):find('.-b')",
    };
    for (const char* construct : constructs) {
        SCOPED_TRACE(construct);
        long long took = 0;
        RunUntilEscapeStops(construct, took);
        if (HasFatalFailure()) return;
        std::printf("stopped by Escape after %lld ms: %s\n", took, construct);
        Enter("debug.sethook()");
        if (HasFatalFailure()) return;
    }
    Enter("print(6 * 7)");
    EXPECT_EQ(Text().substr(Text().size() - 17), "print(6 * 7)\n42 \n");
}

// A command that asks for more memory than the console gives ends with a
// message instead of taking the machine's memory.
TEST_F(ConsoleCtrlTest, AMemoryBombEndsWithAMessage) {
    Enter("print(string.rep(\"x\", 2^28))");
    EXPECT_NE(Text().find("needs more than 256 MiB of memory"), std::string::npos) << Text().substr(0, 300);
    EXPECT_LT(Text().size(), size_t{4096});
}

// A click into older output puts the caret there, but what is typed next
// goes to the input line at the end, and the output stays as it was.
TEST_F(ConsoleCtrlTest, TypingAfterAClickIntoOldOutputGoesToTheInputLine) {
    Enter("print(1)");
    Enter("print(2)");
    const std::string before = Text();
    ASSERT_EQ(before, "print(1)\n1 \nprint(2)\n2 \n");
    const auto caretLineNumber = [this] {
        long column = 0, line = -1;
        console->mEditor->PositionToXY(console->mEditor->GetInsertionPoint(), &column, &line);
        return line;
    };
    hands.MouseMove(console->mEditor->ClientToScreen(wxPoint(30, 8)));
    PumpEvents(10);
    hands.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return caretLineNumber() == 0; }, 3000)) << "the click did not reach line 1";
    Enter("print(7)");
    EXPECT_EQ(Text(), before + "print(7)\n7 \n");
}

TEST_F(ConsoleCtrlTest, CtrlUpAndDownRecallTheHistory) {
    Enter("a = 1");
    Enter("a = 1");
    Enter("b = 2");
    EXPECT_EQ(console->GetConsole().GetHistory().size(), 2u);
    const struct {
        int key;
        const char* line;
    } presses[] = {
        {WXK_UP, "b = 2"}, {WXK_UP, "a = 1"}, {WXK_UP, "a = 1"}, {WXK_DOWN, "b = 2"}, {WXK_DOWN, ""},
    };
    for (const auto& p : presses) {
        hands.Char(p.key, wxMOD_CONTROL);
        EXPECT_TRUE(PumpUntil([&] { return CaretLine() == p.line; }, 3000))
            << (p.key == WXK_UP ? "Ctrl+Up" : "Ctrl+Down") << " gave '" << CaretLine() << "'";
    }
    hands.Char(WXK_UP, wxMOD_CONTROL);
    ASSERT_TRUE(PumpUntil([&] { return CaretLine() == "b = 2"; }, 3000));
    hands.Char(WXK_RETURN);
    ASSERT_TRUE(
        PumpUntil([&] { return console->GetPendingCommand().empty() && Text().back() == '\n'; }, 3000));
    EXPECT_EQ(console->GetConsole().GetHistory().size(), 2u);
}

TEST_F(ConsoleCtrlTest, ListViewsShowUndoRedoLayoutAndLog) {
    Enter("Ops.AddEmpty('E')");
    Enter("Ops.AddEmpty('F')");
    gUndoHistory->Undo();
    wxString undo, redo;
    gUndoHistory->DumpUndoList(undo, 999999);
    gUndoHistory->DumpRedoList(redo, 999999);

    ChooseView(1);
    EXPECT_EQ(Shown(console->mEditor->GetValue()), Shown(undo));
    ChooseView(2);
    EXPECT_EQ(Shown(console->mEditor->GetValue()), Shown(redo));
    // Return in a list view runs nothing.
    const size_t runs = console->GetConsole().GetHistory().size();
    console->mEditor->SetInsertionPointEnd();
    hands.Char(WXK_RETURN);
    PumpEvents(30);
    EXPECT_EQ(console->GetConsole().GetHistory().size(), runs);

    ChooseView(3);
    wxString layout;
    root->WriteLayout(layout);
    EXPECT_EQ(Shown(console->mEditor->GetValue()), Shown(layout));
    EXPECT_NE(layout.Find("CONSOLE"), wxNOT_FOUND);

    gLogGuiEX->Flush();
    gLogGuiEX->mHistory.Clear();
    for (int i = 0; i < 150; ++i)
        wxLogMessage("record %d;", i);
    ChooseView(4);
    const std::string log = Text();
    EXPECT_EQ(log.find("record 0;"), 0u) << log.substr(0, 40);
    EXPECT_NE(log.find("record 99;"), std::string::npos);
    EXPECT_EQ(log.find("record 100;"), std::string::npos);
    EXPECT_NE(log.find(ConsoleCtrl_cls::kLogOverflowNote), std::string::npos);

    ChooseView(0);
    EXPECT_EQ(Text(), "");
    Enter("print(#Data.GetName('abc'))");
    EXPECT_EQ(Text(), "print(#Data.GetName('abc'))\n3 \n");
    gLogGuiEX->mHistory.Clear();
}

// Ctrl+Space completes the word before the caret: one candidate writes it,
// none (or nothing left to add) writes a blank.
TEST_F(ConsoleCtrlTest, CtrlSpaceCompletesLuaWords) {
    const struct {
        const char* typed;
        const char* line;
    } cases[] = {
        {"Ops.AddC", "Ops.AddCamera("},
        {"x = Data.Obj", "x = Data.Object("},
        {"print", "print "},
        {"Ops.Nothing", "Ops.Nothing "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        console->mEditor->Clear();
        hands.Text(c.typed);
        ASSERT_TRUE(PumpUntil([&] { return CaretLine() == c.typed; }, 3000));
        hands.Char(WXK_SPACE, wxMOD_CONTROL);
        EXPECT_TRUE(PumpUntil([&] { return CaretLine() == c.line; }, 3000)) << CaretLine();
        long line = 0, column = 0;
        wxString text;
        console->CaretLine(line, column, text);
        EXPECT_EQ(column, static_cast<long>(std::string(c.line).size()));
    }
}

// The opening partner of a closing bracket before the caret turns grey, and
// gets its own style back when restored.
TEST_F(ConsoleCtrlTest, MatchingBracketIsHighlightedAndRestored) {
    const struct {
        const char* text;
        long caret;
        long match;
    } cases[] = {
        {"f(a[1])", 7, 1}, {"f(a[1])", 6, 3}, {"(]", 2, -1}, {"a\n(b)", 5, 2}, {"{x = (1)}", 9, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        console->mEditor->SetValue(wxString::FromUTF8(c.text));
        console->ApplyDefaultStyle();
        console->mEditor->SetInsertionPoint(c.caret);
        console->HighlightMatchingBracket();
        EXPECT_EQ(console->GetHighlightPosition(), c.match);
        if (c.match < 0) continue;
        wxRichTextAttr style;
        ASSERT_TRUE(console->mEditor->GetStyle(c.match, style));
        EXPECT_EQ(style.GetBackgroundColour(), wxColour(128, 128, 128));
        console->RestoreHighlight();
        EXPECT_FALSE(console->IsHighlighted());
        ASSERT_TRUE(console->mEditor->GetStyle(c.match, style));
        EXPECT_EQ(style.GetBackgroundColour(), wxColour(0, 0, 0));
        EXPECT_EQ(style.GetTextColour(), *wxWHITE);
    }
}

// ---- the program's end

const char* const kWindowClosingLine = "the main window closes now";

// Run by the test below in a process of its own: the program as the user
// starts it, with a console in the outliner's place. A command typed with
// real keys keeps in a global an object whose finaliser loops, its function
// put into the metatable after a placeholder made the object finalisable.
// Then the main window closes as the user closes it, the program-wide
// objects go as at the program's end, and the process ends as the test
// program ends.
TEST(DISABLED_ConsoleProgramEndChild, LeavesALoopingFinaliserAndClosesTheWindow) {
    testutil::TempDir settings;
    testutil::RunningProgram run(settings.Root());
    ASSERT_TRUE(run.started);
    auto focus = std::make_unique<KeptFocus>();
    auto* outliner = dynamic_cast<wxPanelEX*>(wxWindow::FindWindowByName("OUTLINER", run.frame));
    ASSERT_NE(outliner, nullptr);
    SplittableWindow_cls* leaf = outliner->GetParentSplitter();
    ChangeLeafPanelKind(leaf, PanelKind_CONSOLE);
    auto* console = dynamic_cast<ConsoleCtrl_cls*>(leaf->GetPanel());
    ASSERT_NE(console, nullptr);
    PumpEvents(50);
    console->mEditor->SetFocus();
    ASSERT_TRUE(PumpUntil([console] { return wxWindow::FindFocus() == console->mEditor; }, 5000));

    const char* const command = "keep = setmetatable({}, {__gc = true}) "
                                "getmetatable(keep).__gc = function() while true do end end print('left')";
    testutil::FocusedSimulator hands;
    hands.Text(command);
    const auto text = [console] { return console->mEditor->GetValue().utf8_string(); };
    ASSERT_TRUE(PumpUntil([&] { return text().find(command) != std::string::npos; }, 5000));
    hands.Char(WXK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return text().find("\nleft \n") != std::string::npos; }, 10000)) << text();
    focus.reset();

    std::printf("%s\n", kWindowClosingLine);
    std::fflush(stdout);
    run.Quit();
}

// The program ends after its main window closed, although a console
// command left a finaliser that loops registered in a global: the state that
// holds it closes within its time or is left open. The program runs as the
// test above, in a child process; the time from the close to the end of the
// process is printed. The program promises 2 s; the test fails only on a
// hang (the process still there a minute after the close), so that a loaded
// machine cannot fail it.
TEST(ConsoleProgramEnd, TheProgramEndsAfterItsWindowClosesWithAFinaliserLeftRegistered) {
    // The program takes the display's keyboard focus for its window; the
    // tests after this one find it where it was.
    testutil::ServerFocusKept focusKept;
    testutil::ProgramCopy program(
        {"--gtest_filter=DISABLED_ConsoleProgramEndChild.*", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(program.Started());
    // Reads the child's output until it ends; a watchdog ends a hang: three
    // minutes to start and run the command, one minute from the close on.
    using Read = testutil::ProgramCopy::Read;
    const Read toClose = program.ReadUntil(
        [](const std::string& out) { return out.find(kWindowClosingLine) != std::string::npos; },
        3 * 60 * 1000);
    const bool closed = toClose == Read::Seen;
    const auto closedAt = std::chrono::steady_clock::now();
    const bool hung =
        toClose == Read::TimedOut || (closed && program.ReadUntil(nullptr, 60 * 1000) == Read::TimedOut);
    if (hung) program.Kill(SIGKILL);
    const int status = program.Wait();
    const auto ended = std::chrono::steady_clock::now();
    const std::string& output = program.Output();
    ASSERT_TRUE(closed) << "the program did not come to closing its window:\n" << output;
    ASSERT_FALSE(hung) << "the program still ran a minute after its window closed:\n" << output;
    std::printf("the program ended %lld ms after its main window was closed\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(ended - closedAt).count()));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

} // namespace
