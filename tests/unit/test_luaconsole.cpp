// The console's command runner: what commands print, their errors, the
// state kept between commands, the wrapper constructors, the history, and
// output of other threads while a command runs.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/globalsfixture.h"
#include "common/logcapture.h"
#include "common/tempdir.h"
#include "core/clsundohistory.h"
#include "script/clsluaconsole.h"
#include "sceneobj/clsluasceneapi.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/object/clsprimitive.h"

namespace {

class LuaConsoleTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        gSceneObjCtrl->Clear();
        gSceneObjCtrl->NewPrimitive(Primitive_cls::TypeIndexOf("Box"), "Box");
        gUndoHistory->Clear();
        GiveModules(console);
    }
    static void GiveModules(LuaConsole& c) { gLuaSceneApi->GiveConsoleModules(c); }
    void TearDown() override {
        gSceneObjCtrl->Clear();
        gUndoHistory->Clear();
        GlobalsFixture::TearDown();
    }
    std::string Run(const char* command) { return console.Run(wxString::FromUTF8(command)).utf8_string(); }

    LuaConsole console;
};

// Commands in order, each with what the console shows after it; "~" before
// an expectation means the output only contains it.
TEST_F(LuaConsoleTest, CommandsPrintTheirOutputAndErrors) {
    const struct {
        const char* command;
        const char* output;
    } steps[] = {
        {"print(1+1)", "2 \n"},
        {"x = 5", ""},
        {"print(x)", "5 \n"},
        {"print('a', 2.5)", "a 2.5 \n"},
        {"print(\"gr\xc3\xbc\xc3\x9f\")", "gr\xc3\xbc\xc3\x9f \n"},
        {"print('before') error('boom')", "~before \n"},
        {"print('before') error('boom')", "~boom\n"},
        {"print(", "~unexpected symbol"},
        {"print(x)", "5 \n"},
        {"print(Data.ParamGroup('Box', 'Position').GetDimension())", "3 \n"},
        {"print(Data.ParamGroup('Box', 'Scale').GetValueAt(0))", "1.0 1.0 1.0 \n"},
        {"print(Data.Object('Box').GetAttrib('Material').GetConfItem('Shy'))", "0 \n"},
        {"print(Data.Object('Nobody').GetVisibility())", "0 \n"},
        {"print(type(io), type(os.execute))", "table function \n"}, // the console has every library
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.command);
        const std::string out = Run(s.command);
        if (s.output[0] == '~') {
            EXPECT_NE(out.find(s.output + 1), std::string::npos) << out;
            EXPECT_EQ(out.back(), '\n');
        } else {
            EXPECT_EQ(out, s.output);
        }
    }
}

TEST_F(LuaConsoleTest, ChangesOfACommandAreUndoneStepByStep) {
    EXPECT_EQ(Run("Ops.AddPrimitive('Sphere', 'Ball') Object.SetVisibility('Box', 0)"), "");
    EXPECT_NE(gSceneObjCtrl->mRoot.FindByName("Ball"), nullptr);
    gUndoHistory->Undo();
    EXPECT_EQ(Run("print(Object.GetVisibility('Box'))"), "1 \n");
    EXPECT_NE(gSceneObjCtrl->mRoot.FindByName("Ball"), nullptr);
    gUndoHistory->Undo();
    EXPECT_EQ(gSceneObjCtrl->mRoot.FindByName("Ball"), nullptr);
}

TEST_F(LuaConsoleTest, HistoryKeepsEachCommandOnceAndStopsAtItsEnds) {
    for (const char* c : {"a = 1", "a = 1", "b = 2"})
        Run(c);
    ASSERT_EQ(console.GetHistory().size(), 2u);
    const struct {
        int delta;
        const char* recalled;
    } moves[] = {
        {-1, "b = 2"}, {-1, "a = 1"}, {-1, "a = 1"}, // stays on the oldest entry
        {+1, "b = 2"}, {+1, ""},      {+1, ""},      // past the newest: an empty line
        {-1, "b = 2"},
    };
    for (const auto& m : moves)
        EXPECT_EQ(console.HistoryMove(m.delta).utf8_string(), m.recalled) << m.delta;
}

// Reader threads write to the process's standard output while a command
// runs: nothing redirects it, so neither their lines reach the console nor
// does the command's output reach them (the thread sanitizer checks the rest).
TEST_F(LuaConsoleTest, OutputOfOtherThreadsNeverReachesTheConsole) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; ++t)
        readers.emplace_back([&stop, t] {
            for (int i = 0; i < 40 && !stop.load(); ++i) {
                std::cout << "reader " << t << " line " << i << "\n";
                std::printf("reader %d record %d\n", t, i);
            }
            std::cout.flush();
        });
    const std::string out = Run("for i = 1, 300 do print('n', i) end");
    stop = true;
    for (auto& r : readers)
        r.join();
    std::string expected;
    for (int i = 1; i <= 300; ++i)
        expected += "n " + std::to_string(i) + " \n";
    EXPECT_EQ(out, expected);
}

// An error names the line of the text the user typed, counted from 1,
// whatever the console runs before it.
TEST_F(LuaConsoleTest, ErrorsGiveTheLineOfTheTypedText) {
    const struct {
        const char* command;
        const char* where;
    } cases[] = {
        {"error('boom')", "console:1: boom\n"},
        {"x = 1\nerror('two')", "console:2: two\n"},
        {"local t = nil\n\nreturn t.field", "console:3: attempt to index"},
        {"print(", "console:1: unexpected symbol"},
        {"for i = 1, 2 do\nprint(i\nend", "console:3: ')' expected (to close '(' at line 2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const std::string out = Run(c.command);
        EXPECT_NE(out.find(c.where), std::string::npos) << out;
    }
}

// A command that asks for more memory than a stored script may have ends
// with a message, and the state works on; output beyond the console's limit
// is cut at a character's start and says so.
TEST_F(LuaConsoleTest, MemoryAndOutputOfACommandAreBounded) {
    const std::string capped = "needs more than 256 MiB of memory\n";
    std::string out = Run("print(string.rep('x', 2^28))");
    EXPECT_NE(out.find(capped), std::string::npos) << out.substr(0, 200);
    EXPECT_LT(out.size(), size_t{4096});
    out = Run("t = {} for i = 1, 3e8 do t[i] = i end");
    EXPECT_NE(out.find(capped), std::string::npos) << out.substr(0, 200);
    EXPECT_EQ(Run("t = nil print(1 + 1)"), "2 \n");

    // Two bytes a character, an odd number of bytes to the limit: the cut
    // falls inside a character and moves back to its start.
    out = Run("print('a' .. string.rep('\xc3\xa9', 2^20))");
    const std::string note = LuaConsole::kOutputCutNote;
    ASSERT_GT(out.size(), note.size());
    EXPECT_EQ(out.substr(out.size() - note.size()), note);
    const std::string kept = out.substr(0, out.size() - note.size());
    EXPECT_EQ(
        kept, "a" + [] {
            std::string s;
            for (size_t i = 0; i < (LuaConsole::kOutputLimit - 1) / 2; ++i)
                s += "\xc3\xa9";
            return s;
        }() + "\n");
}

// The pump is called while a command runs; an interrupt request from it
// stops the command, also inside pcall, and the state takes the next one.
TEST_F(LuaConsoleTest, ARunningCommandPumpsAndStopsWhenInterrupted) {
    int pumps = 0;
    console.SetRunPump([&] {
        if (++pumps == 3) console.RequestInterrupt();
    });
    for (const char* endless : {"while true do end", "pcall(function() while true do end end)",
                                "x = 0\nwhile true do pcall(error, 'again') x = x + 1 end"}) {
        SCOPED_TRACE(endless);
        pumps = 0;
        const std::string out = Run(endless);
        EXPECT_GE(pumps, 3);
        EXPECT_NE(out.find("interrupted\n"), std::string::npos) << out;
        EXPECT_EQ(out.find("[string"), std::string::npos) << out;
    }
    EXPECT_EQ(Run("print(1)"), "1 \n");
}

// Ends the test process with a message when the work in its scope has not
// ended after a minute: the failure of a hang, which nothing else could stop.
class HangGuard {
public:
    explicit HangGuard(std::string what) : mWhat(std::move(what)), mThread([this] { Watch(); }) {}
    ~HangGuard() {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mDone = true;
        }
        mWake.notify_all();
        mThread.join();
    }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    void Watch() {
        std::unique_lock<std::mutex> lock(mMutex);
        if (mWake.wait_for(lock, std::chrono::seconds(60), [this] { return mDone; })) return;
        std::fprintf(stderr, "hang: %s did not end within 60 s\n", mWhat.c_str());
        std::fflush(stderr);
        std::_Exit(3);
    }
    std::string mWhat;
    std::mutex mMutex;
    std::condition_variable mWake;
    bool mDone = false;
    std::thread mThread;
};

// Constructs that ran out of reach of the stop: a message handler that
// loops (also one called for the stop itself), a debug hook cleared or
// replaced by the command (also on a coroutine), a hook function that loops
// (a line, call and count hook), the reader of load and a coroutine, which
// catch the stop and are called again, a finaliser that loops (also one put
// into its metatable after a placeholder made the object finalisable), and
// the pattern functions, which work in C. Each pumps the windows and ends at
// the interrupt that the pump asks for, as Escape does; the state works on,
// without the hooks the stopped command left.
TEST_F(LuaConsoleTest, EveryConstructPumpsAndStopsWhenInterrupted) {
    int pumps = 0;
    console.SetRunPump([&] {
        if (++pumps == 3) console.RequestInterrupt();
    });
    const char* const constructs[] = {
        "xpcall(function() while true do end end, function(m) while true do end end)",
        "xpcall(error, function(m) while true do end end, 'x')",
        "debug.sethook() while true do end",
        "debug.sethook(function() end, '', 1e9) while true do end",
        "debug.sethook(function() end, 'l') while true do end",
        "coroutine.wrap(function() debug.sethook() while true do end end)()",
        ("local co = coroutine.create(function() while true do end end)\n"
         "debug.sethook(co) assert(coroutine.resume(co))"),
        "debug.sethook(function() while true do end end, 'l')\nlocal x = 1",
        "debug.sethook(function() while true do end end, 'c') print()",
        "debug.sethook(function() while true do end end, '', 100) while true do end",
        "while true do load(function() while true do end end) end",
        "while true do coroutine.resume(coroutine.create(function() while true do end end)) end",
        "setmetatable({}, {__gc = function() while true do end end}) collectgarbage()",
        "debug.setmetatable({}, {__gc = function() while true do end end}) collectgarbage()",
        ("local mt = {__gc = true} setmetatable({}, mt)\n"
         "mt.__gc = function() while true do end end collectgarbage()"),
        ("local mt = {__gc = true} debug.setmetatable({}, mt)\n"
         "mt.__gc = function() while true do end end collectgarbage()"),
        "string.rep('a', 300000):find('.-b')",
        "pcall(string.match, string.rep('a', 300000), '.-b')",
        "for w in string.rep('a', 300000):gmatch('.-b') do end",
        "string.rep('a', 300000):gsub('.-b', '')",
    };
    for (const char* construct : constructs) {
        SCOPED_TRACE(construct);
        pumps = 0;
        HangGuard guard(construct);
        const std::string out = Run(construct);
        EXPECT_GE(pumps, 3);
        EXPECT_NE(out.find("interrupted"), std::string::npos) << out;
        EXPECT_EQ(Run("debug.sethook() print(1)"), "1 \n");
    }
}

// The guards leave what the constructs do for the user as the library has it.
TEST_F(LuaConsoleTest, HooksHandlersFinalisersAndPatternsWorkAsTheLibrarySays) {
    const struct {
        const char* command;
        const char* output;
    } cases[] = {
        {"n = 0 debug.sethook(function() n = n + 1 end, 'l')\nlocal a = 1\nlocal b = 2\ndebug.sethook()\n"
         "show(n >= 3)",
         "true \n"},
        // A count hook every 100 instructions over a loop of 10000.
        {"c = 0 debug.sethook(function(e) c = c + 1 end, '', 100) for i = 1, 10000 do end debug.sethook() "
         "show(c >= 95 and c <= 105)",
         "true \n"},
        // A count above the check interval that is prime.
        {"c = 0 debug.sethook(function(e) c = c + 1 end, '', 1009) for i = 1, 100000 do end debug.sethook() "
         "show(c >= 95 and c <= 105)",
         "true \n"},
        {"calls = 0 local function f() end debug.sethook(function(e) if e == 'call' then calls = calls + 1 "
         "end end, "
         "'c') f() f() debug.sethook() show(calls >= 2)",
         "true \n"},
        {"local f = function() end debug.sethook(f, 'cr', 7) local g, m, k = debug.gethook() debug.sethook() "
         "show(g == f, m, k)",
         "true cr 7 \n"},
        {"show(debug.gethook() == nil)", "true \n"},
        {"local co = coroutine.create(function() end) local f = function() end debug.sethook(co, f, 'l') "
         "show(debug.gethook(co) == f, debug.gethook() == nil)",
         "true true \n"},
        {"show(xpcall(error, function(m) return 'handled ' .. m end, 'x'))", "false handled x \n"},
        {"show(select(2, xpcall(error, debug.traceback, 'y')):find('^y\\nstack traceback') ~= nil)",
         "true \n"},
        {"show(pcall(error, 'z'))", "false z \n"},
        {"show(coroutine.wrap(function() return pcall(coroutine.yield, 5) end)())", "5 \n"},
        // A hook function runs on a thread of its own, yet sees what the
        // library shows it: the event and line, the hooked function at level
        // 2 with its locals, and the hooked thread's hook; its error reaches
        // the hooked code.
        {"debug.sethook(function(e, l) if not seen then seen = e .. ' ' .. l .. ' ' .. "
         "debug.getinfo(2, 'S').short_src end end, 'l')\nlocal a = 1\ndebug.sethook() show(seen)",
         "line 2 console \n"},
        {"local secret = 42 debug.sethook(function() got = select(2, debug.getlocal(2, 1)) end, 'l')\n"
         "local b = 0\ndebug.sethook() show(got)",
         "42 \n"},
        {"local v = 1 debug.sethook(function() debug.setlocal(2, 1, 99) debug.sethook() end, 'l')\nshow(v)",
         "99 \n"},
        {"n = 0 debug.sethook(function() n = n + 1 debug.sethook() end, 'l')\nlocal a = 1\nlocal b = "
         "2\nshow(n)",
         "1 \n"},
        {"debug.sethook(function() g = debug.gethook() debug.sethook() end, 'l')\nshow(type(g))",
         "function \n"},
        {"show(pcall(function()\ndebug.sethook(function() debug.sethook() error('in hook', 0) end, 'l')\n"
         "local a = 1\nend))",
         "false in hook \n"},
        // load and coroutine.resume catch what their code raises.
        {"local parts = {'return ', '4', '2'} local i = 0 show(load(function() i = i + 1 return parts[i] "
         "end)())",
         "42 \n"},
        {"show(load(function() error('r', 0) end))", "nil r \n"},
        {"show(coroutine.resume(coroutine.create(function() error('c', 0) end)))", "false c \n"},
        {"local co = coroutine.create(function(a) return 2 * coroutine.yield(a + 1) end) "
         "show(coroutine.resume(co, 1)) show(coroutine.resume(co, 5))",
         "true 2 \ntrue 10 \n"},
        {"setmetatable({}, {__gc = function() show('gone') end}) collectgarbage()", "gone \n"},
        {"local t = setmetatable({}, {__gc = function(o) show(o.name) end}) t.name = 'mine' t = nil "
         "collectgarbage()",
         "mine \n"},
        {"setmetatable({}, {__gc = function() error('bad') end}) collectgarbage()",
         "~error in __gc metamethod"},
        // Lua calls what the metatable's __gc holds when the object goes, if
        // the field was there when the metatable was set: the script's
        // metatable stays its own, and each object is finalised once.
        {"local mt = {__gc = true} setmetatable({}, mt) mt.__gc = function() show('late') end "
         "collectgarbage()",
         "late \n"},
        {"local mt = {__gc = function() show('gone') end} setmetatable({}, mt) mt.__gc = nil "
         "collectgarbage() "
         "show('kept')",
         "kept \n"},
        {"local mt = {} setmetatable({}, mt) mt.__gc = function() show('never') end collectgarbage() "
         "show('none')",
         "none \n"},
        {"local f = function() end local mt = {__gc = f} local t = setmetatable({}, mt) "
         "show(getmetatable(t) == mt, mt.__gc == f)",
         "true true \n"},
        {"n = 0 setmetatable({}, {__gc = function(o) n = n + 1 back = o end}) collectgarbage() back = nil "
         "collectgarbage() collectgarbage() show(n)",
         "1 \n"},
        {"local t = setmetatable({}, {__metatable = 'locked'}) show(pcall(setmetatable, t, {__gc = print}))",
         "false cannot change a protected metatable \n"},
        {"show(('hello world'):find('o w'), ('key=val'):match('(%w+)=(%w+)'))", "5 key val \n"},
        {"show(('a,b,,c'):gsub(',', ';'))", "a;b;;c 3 \n"},
    };
    // The console's print takes strings and numbers only.
    Run("function show(...) local t = {} for i = 1, select('#', ...) do t[i] = tostring((select(i, ...))) "
        "end "
        "print(table.unpack(t)) end");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        HangGuard guard(c.command);
        const std::string out = Run(c.command);
        if (c.output[0] == '~')
            EXPECT_NE(out.find(c.output + 1), std::string::npos) << out;
        else
            EXPECT_EQ(out, c.output);
    }
}

// The text of a file that a finaliser writes after the close returned (it
// runs on the closing thread): waits until it appears, up to a watchdog
// that only ends a hang; empty when it never came.
std::string WaitForFileText(const std::string& path) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            char text[128] = {};
            const size_t n = std::fread(text, 1, sizeof text - 1, f);
            std::fclose(f);
            // Written in one go and closed: complete once it ends with the mark.
            if (n > 0 && text[n - 1] == '.') return std::string(text, n);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::string();
}

// Lua that writes `what` and a closing "." into the file at `path`.
std::string WriteFileLua(const std::string& path, const std::string& what) {
    return "local f = io.open('" + path + "', 'w') f:write(" + what + ", '.') f:close()";
}

// Closing the console runs the finalisers still registered, within a time
// limit together: one that loops (whether its function was in the
// metatable from the start or came after a placeholder) does not hold the
// program's close, and the one that runs before them (the newest first)
// still does its work, with the scene out of its reach.
TEST_F(LuaConsoleTest, AFinaliserLeftRegisteredDoesNotHoldTheClose) {
    testutil::TempDir dir;
    const std::string mark = dir.Path("closed.txt");
    {
        HangGuard guard("closing a console that holds endless finalisers");
        LuaConsole closing;
        GiveModules(closing);
        const std::string command =
            "keepLoop = setmetatable({}, {__gc = function() while true do end end})\n"
            "keepLate = setmetatable({}, {__gc = true})\n"
            "getmetatable(keepLate).__gc = function() while true do end end\n"
            "keepFile = setmetatable({}, {__gc = function() local ok, m = pcall(Data.GetActiveObject) " +
            WriteFileLua(mark, "tostring(ok) .. ' ' .. m") + " end})";
        EXPECT_EQ(closing.Run(wxString::FromUTF8(command)).utf8_string(), "");
    }
    EXPECT_EQ(WaitForFileText(mark), "false the program is out of reach while the console closes.")
        << "the finaliser that ran first did not run";
}

// A command stopped by the user leaves the request behind it, and a request
// may come after the command ended: the close is no command, and the
// finalisers still registered get their time all the same.
TEST_F(LuaConsoleTest, FinalisersRunAtCloseAfterACommandWasStopped) {
    testutil::TempDir dir;
    const std::string mark = dir.Path("closed.txt");
    {
        LuaConsole closing;
        GiveModules(closing);
        int pumps = 0;
        closing.SetRunPump([&] {
            if (++pumps == 3) closing.RequestInterrupt();
        });
        // More instructions than one check of the stop before it writes.
        const std::string command =
            "keep = setmetatable({}, {__gc = function() local n = 0 for i = 1, 100000 do n = n + i end " +
            WriteFileLua(mark, "n") + " end})";
        EXPECT_EQ(closing.Run(wxString::FromUTF8(command)).utf8_string(), "");
        EXPECT_NE(closing.Run("while true do end").utf8_string().find("interrupted"), std::string::npos);
        closing.RequestInterrupt();
    }
    EXPECT_EQ(WaitForFileText(mark), "5000050000.");
}

// A finaliser blocked in a system call (here: opening a pipe that has no
// writer yet) is out of reach of any stop. The close does not wait for it:
// the state is left open, with a record, and the finaliser ends on its own
// once the pipe opens.
TEST_F(LuaConsoleTest, AFinaliserBlockedInTheSystemLeavesTheStateOpen) {
    testutil::TempDir dir;
    const std::string pipe = dir.Path("gate");
    const std::string mark = dir.Path("done.txt");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    testutil::LogCapture log;
    {
        HangGuard guard("closing a console whose finaliser waits on a pipe");
        LuaConsole closing;
        GiveModules(closing);
        const std::string command = "keep = setmetatable({}, {__gc = function() local p = io.open('" + pipe +
                                    "', 'r') local line = p:read('l') p:close() " +
                                    WriteFileLua(mark, "line") + " end})";
        EXPECT_EQ(closing.Run(wxString::FromUTF8(command)).utf8_string(), "");
    }
    // Nothing has written to the pipe: the finaliser cannot have ended.
    EXPECT_EQ(access(mark.c_str(), F_OK), -1);
    EXPECT_TRUE(log.Contains("A console Lua state was left open")) << log.messages.size();
    std::FILE* writer = std::fopen(pipe.c_str(), "w"); // waits for the finaliser's open
    ASSERT_NE(writer, nullptr);
    std::fputs("through\n", writer);
    std::fclose(writer);
    EXPECT_EQ(WaitForFileText(mark), "through.");
}

} // namespace
