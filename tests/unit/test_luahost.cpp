// The Lua host: library sets, module registration, the replaced print, chunk
// failures, error posting, and the limits of stored scripts.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <wx/event.h>
#include <wx/log.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "common/luarun.h"
#include "script/clsluahost.h"

#if defined(__SANITIZE_THREAD__)
#define MORVALEN_THREAD_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MORVALEN_THREAD_CHECKED 1
#endif
#endif

#ifdef MORVALEN_THREAD_CHECKED
// The thread checker's own query (made for debuggers): the call stack it
// recorded for the heap block at addr, innermost first; returns its depth.
extern "C" int __tsan_get_alloc_stack(uintptr_t addr, uintptr_t* trace, uintptr_t size, int* threadId,
                                      uint64_t* osId);
#endif

namespace {

int ReturnSeven(lua_State* L) {
    lua_pushinteger(L, 7);
    return 1;
}
int ReturnEight(lua_State* L) {
    lua_pushinteger(L, 8);
    return 1;
}
const luaL_Reg kOps[] = {{"Seven", ReturnSeven}, {nullptr, nullptr}};
const luaL_Reg kActive[] = {{"Eight", ReturnEight}, {nullptr, nullptr}};

// Calls the global `script` (or another global function) with no arguments;
// returns the number or the error.
std::string CallScript(lua_State* L, const char* name = "script") {
    lua_settop(L, 0);
    lua_getglobal(L, name);
    if (lua_pcall(L, 0, 1, 0) != LUA_OK) return std::string("error: ") + lua_tostring(L, -1);
    std::string out = luaL_tolstring(L, -1, nullptr);
    lua_settop(L, 0);
    return out;
}

// Runs `return <expr>` through a fresh global function and reads the result as text.
std::string Eval(LuaHost& host, const char* expr) {
    host.DoString(wxString("function probe() return ") + expr + " end");
    return CallScript(host.GetState(), "probe");
}

} // namespace

TEST(LuaHost, StateIsMadeOnFirstRunAndForgottenOnClose) {
    LuaHost host;
    EXPECT_FALSE(host.IsOpen());
    host.DoString("function script() return 41 + 1 end\n");
    ASSERT_TRUE(host.IsOpen());
    EXPECT_EQ(CallScript(host.GetState()), "42");
    host.Close();
    EXPECT_FALSE(host.IsOpen());
    host.DoString("x = 1\n");
    // A fresh state: the earlier `script` is gone.
    EXPECT_NE(CallScript(host.GetState()).find("error"), std::string::npos);
}

TEST(LuaHost, ProjectStatesOpenOnlyTheSafeLibraries) {
    struct Case {
        const char* expr;
        const char* project;
        const char* full;
    };
    const Case cases[] = {
        {"type(math.sqrt)", "function", "function"},
        {"type(string.format)", "function", "function"},
        {"type(table.concat)", "function", "function"},
        {"type(utf8.char)", "function", "function"},
        {"type(pairs)", "function", "function"},
        {"type(io)", "nil", "table"},
        {"type(os)", "table", "table"},
        // The clock and the calendar, nothing that touches files, processes or the environment.
        {"type(os.time)", "function", "function"},
        {"type(os.clock)", "function", "function"},
        {"type(os.date)", "function", "function"},
        {"type(os.difftime)", "function", "function"},
        {"os.date('!%Y-%m-%d %H', 86400)", "1970-01-02 00", "1970-01-02 00"},
        {"os.difftime(os.time{year=2020, month=3, day=2, hour=12}, os.time{year=2020, month=3, day=1, "
         "hour=12})",
         "86400.0", "86400.0"},
        {"type(os.execute)", "nil", "function"},
        {"type(os.remove)", "nil", "function"},
        {"type(os.rename)", "nil", "function"},
        {"type(os.exit)", "nil", "function"},
        {"type(os.getenv)", "nil", "function"},
        {"type(os.tmpname)", "nil", "function"},
        {"type(os.setlocale)", "nil", "function"},
        {"type(require)", "nil", "function"},
        {"type(package)", "nil", "table"},
        {"type(debug)", "nil", "table"},
        {"type(dofile)", "nil", "function"},
        {"type(loadfile)", "nil", "function"},
        {"load('return 5')()", "5", "5"},
        {"getmetatable(setmetatable({}, {__index = {v = 6}})).__index.v", "6", "6"},
        {"tostring(select(2, pcall(setmetatable, {}, {__gc = type}))):match('finalisers') or 'set'",
         "finalisers", "set"},
    };
    LuaHost project(LuaLibs::Project);
    LuaHost full(LuaLibs::Full);
    for (const Case& c : cases) {
        EXPECT_EQ(Eval(project, c.expr), c.project) << c.expr;
        EXPECT_EQ(Eval(full, c.expr), c.full) << c.expr;
    }
    // Precompiled chunks are refused in a project state, through load() and as the chunk itself.
    EXPECT_EQ(Eval(project, "select(2, load(string.dump(function() return 1 end))) ~= nil"), "true");
    full.DoString("blob = string.dump(function() return 3 end)");
    lua_State* F = full.GetState();
    lua_getglobal(F, "blob");
    size_t len = 0;
    const char* blob = lua_tolstring(F, -1, &len);
    project.DoString("function script() return 1 end");
    project.DoString(wxString::From8BitData(blob, len));
    EXPECT_EQ(CallScript(project.GetState()), "1");
}

TEST(LuaHost, ModulesNestAtTheFirstPointAndRegisterOnlyWhenOpening) {
    LuaHost host;
    wxArrayString names;
    names.Add("Ops");
    names.Add("Ops.ActiveObj");
    const luaL_Reg* tables[] = {kOps, kActive};
    host.DoString("x = 1", 2, names, tables);
    EXPECT_EQ(Eval(host, "Ops.Seven()"), "7");
    EXPECT_EQ(Eval(host, "Ops.ActiveObj.Eight()"), "8");

    // A second run with another list registers nothing new.
    wxArrayString other;
    other.Add("Data");
    const luaL_Reg* otherTables[] = {kOps};
    host.DoString("y = 2", 1, other, otherTables);
    EXPECT_EQ(Eval(host, "type(Data)"), "nil");

    // Non-ASCII names reach Lua with "_"; a nested name without its head is skipped.
    LuaHost second;
    wxArrayString odd;
    odd.Add(wxString::FromUTF8("D\xC3\xA4ta"));
    odd.Add("Missing.Sub");
    const luaL_Reg* oddTables[] = {kOps, kActive};
    wxLogNull quiet;
    second.DoString("", 2, odd, oddTables);
    EXPECT_EQ(Eval(second, "D_ta.Seven()"), "7");
    EXPECT_EQ(Eval(second, "type(Missing)"), "nil");
}

TEST(LuaHost, FailedChunkKeepsTheEarlierScript) {
    LuaHost host;
    host.DoString("function script() return 1 end\n");
    host.DoString("function script() return 2 end end end\n"); // syntax error
    EXPECT_EQ(CallScript(host.GetState()), "1");
    host.DoString("function script() return 3 end error('boom')\n"); // runs, then fails
    EXPECT_EQ(CallScript(host.GetState()), "3");

    LuaHost empty;
    empty.DoString("this is not lua");
    std::string r = CallScript(empty.GetState());
    EXPECT_NE(r.find("attempt to call a nil value"), std::string::npos) << r;
}

TEST(LuaHost, PrintWritesArgumentsWithBlanksAndRejectsOtherTypes) {
    struct Case {
        const char* call;
        const char* out;
    };
    const Case cases[] = {
        {"print('a', 1)", "a 1 \n"}, {"print()", "\n"}, {"print(2.5, 'x y')", "2.5 x y \n"}};
    for (const Case& c : cases) {
        LuaHost host;
        testing::internal::CaptureStdout();
        host.DoString(c.call);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out) << c.call;
    }
    LuaHost host;
    host.DoString("function script() print(nil) return 0 end");
    testing::internal::CaptureStdout();
    std::string r = CallScript(host.GetState());
    testing::internal::GetCapturedStdout();
    EXPECT_NE(r.find("bad argument #1 to 'print'"), std::string::npos) << r;
}

TEST(LuaHost, PostedErrorReachesTheReceiverAsEvent6184) {
    // Records what is queued for the main window, as its event handler would receive it.
    struct Receiver : wxEvtHandler {
        std::vector<wxString> texts;
        void QueueEvent(wxEvent* event) override {
            auto* cmd = dynamic_cast<wxCommandEvent*>(event);
            // The id the main window's event table listens on, written out:
            // a wrong constant in the host must not move the test with it.
            if (cmd && cmd->GetEventType() == wxEVT_MENU && cmd->GetId() == 6184)
                texts.push_back(cmd->GetString());
            delete event;
        }
    } receiver;
    SetLuaErrorReceiver(&receiver);

    LuaHost host;
    host.DoString("function script() error('bad index', 0) end");
    lua_State* L = host.GetState();
    lua_getglobal(L, "script");
    ASSERT_NE(lua_pcall(L, 0, 1, 0), LUA_OK);
    PostLuaError(L, "FileSequence");
    EXPECT_EQ(lua_gettop(L), 1); // the message stays on the stack
    lua_pushinteger(L, 12);
    PostLuaError(L, "Num");
    EXPECT_EQ(lua_type(L, -1), LUA_TNUMBER);
    lua_newtable(L);
    PostLuaError(L, "Tab");
    SetLuaErrorReceiver(nullptr);

    ASSERT_EQ(receiver.texts.size(), 3u);
    EXPECT_EQ(receiver.texts[0], "bad index::FileSequence");
    EXPECT_EQ(receiver.texts[1], "12::Num");
    EXPECT_EQ(receiver.texts[2], "(error object is a table value)::Tab");
}

TEST(LuaHost, PostedErrorWithoutReceiverIsLogged) {
    struct Capture : wxLog {
        std::vector<wxString> errors;
        void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override {
            if (level == wxLOG_Error) errors.push_back(msg);
        }
    };
    auto* capture = new Capture;
    wxLog* old = wxLog::SetActiveTarget(capture);
    LuaHost host;
    host.DoString("x = 1");
    lua_pushstring(host.GetState(), "oops");
    PostLuaError(host.GetState(), "FileSequence");
    wxLog::SetActiveTarget(old);
    ASSERT_EQ(capture->errors.size(), 1u);
    EXPECT_EQ(capture->errors[0], "oops::FileSequence");
    delete capture;
}

namespace {

using testutil::CallDefined;

} // namespace

TEST(LuaHost, DefinedFunctionsTakeTheirArgumentsAsNamedLocals) {
    struct Case {
        const char* params;
        const char* body;
        const char* result; // a prefix of the result
    };
    const Case cases[] = {
        {"a, b", "return a * 10 + b", "12"},
        {" a ,b,c ", "return c == nil and 'no c' or c", "no c"},
        {"", "return 7", "7"},
        {"a", "-- a comment on the last line\nreturn a", "1"},
        {"a", "return select('#', ...)", "2"}, // every argument is still there
        {"a", "local t = {} for i = 1, 3 do t[i] = a + i end\nreturn #t", "3"},
        {"a", "return a +", "error: [string \"local a = ...;...\"]:2: unexpected symbol near <eof>"},
        // The body cannot end the chunk early: a closing "end" is a syntax error.
        {"a", "end Ran = true function dummy()",
         "error: [string \"local a = ...;...\"]:2: <eof> expected near 'end'"},
        {"a", "return a end Ran = true function dummy() return 0", "error: "},
        // Parameters are plain names; anything else could add code of its own.
        {"a) Ran = true function dummy(", "return 1",
         "error: 'a) Ran = true function dummy(' is not a Lua name"},
        {"a, end", "return 1", "error: 'end' is not a Lua name"},
        {"a,", "return 1", "error: '' is not a Lua name"},
    };
    LuaHost host;
    for (const Case& c : cases) {
        const std::string r = CallDefined(host, c.params, c.body, 2);
        EXPECT_EQ(r.rfind(c.result, 0), 0u) << c.body << " -> " << r;
        EXPECT_EQ(Eval(host, "tostring(Ran)"), "nil") << c.body; // nothing ran at compile time
        EXPECT_EQ(Eval(host, "type(dummy)"), "nil") << c.body;
    }
    // A failed definition keeps the earlier function.
    ASSERT_TRUE(host.DefineFunction("script", "a", "return a + 100"));
    EXPECT_FALSE(host.DefineFunction("script", "a", "return a +"));
    lua_settop(host.GetState(), 0);
    EXPECT_EQ(CallDefined(host, "a", "return a + 100", 1), "101");
}

TEST(LuaHost, HostileStoredScriptsStopWithAClearMessage) {
    struct Case {
        const char* what;
        const char* body;
        const char* message;
    };
    // Small limits keep the table quick; the rows below it use the real ones.
    constexpr long long kBudget = 2'000'000;
    constexpr size_t kCap = size_t{16} << 20;
    const Case cases[] = {
        {"endless loop", "while true do end", "ran more than 2 million instructions (an endless loop?)"},
        {"loop that catches its stop", "while true do pcall(function() while true do end end) end",
         "million instructions"},
        {"loop that catches its stop in the reader of load",
         "while true do load(function() while true do end end) end", "million instructions"},
        {"endless recursion through a C function",
         "local function f() return pcall(f) end\nwhile true do f() end", "million instructions"},
        {"finaliser that loops", "setmetatable({}, {__gc = function() while true do end end})",
         "finalisers (__gc) are not available to stored scripts"},
        {"table growth",
         "local t = {} local i = 0\nwhile true do i = i + 1 t[i] = string.rep('x', 65536) .. i end",
         "needs more than 16 MiB of memory"},
        {"one huge string", "return string.rep('x', 1 << 30)", "needs more than 16 MiB of memory"},
        // Few instructions, much work inside a library function: charged by what it allocates.
        {"library work in a loop", "for i = 1, 1e9 do local s = string.rep('x', 1 << 20) end",
         "million instructions (an endless loop?)"},
        {"growth that catches its stop",
         "local t = {} local i = 0\nwhile true do i = i + 1 pcall(function() t[i] = string.rep('y', 1 << 18) "
         ".. i end) end",
         "stopped: the script"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LuaHost host;
        host.SetLimits(kBudget, kCap);
        const std::string r = CallDefined(host, "a", c.body, 1);
        EXPECT_EQ(r.rfind("error: ", 0), 0u) << r;
        EXPECT_NE(r.find(c.message), std::string::npos) << r;
        // The state goes on: a real expression still runs, with memory to spare.
        EXPECT_EQ(CallDefined(host, "a", "local s = string.rep('z', 1 << 20) return #s + a", 1), "1048577");
        // The same text as a chunk run by DoString stops just as well.
        LuaHost chunk;
        chunk.SetLimits(kBudget, kCap);
        chunk.DoString(c.body);
        ASSERT_TRUE(chunk.IsOpen());
        EXPECT_NE(LuaErrorMessage(chunk.GetState()).find(c.message), wxNOT_FOUND)
            << LuaErrorMessage(chunk.GetState());
    } // closing each state returns: no finaliser can run there

    // The limits every stored script gets.
    LuaHost host;
    std::string r = CallDefined(host, "a", "while true do end", 1);
    EXPECT_NE(r.find("ran more than 20 million instructions"), std::string::npos) << r;
    r = CallDefined(host, "a", "return string.rep('x', 1 << 30)", 1);
    EXPECT_NE(r.find("needs more than 256 MiB of memory"), std::string::npos) << r;
}

TEST(LuaHost, EveryCallHasABudgetOfItsOwn) {
    LuaHost host;
    // About 0.6 million instructions a call: 50 calls spend more than one budget in all.
    ASSERT_TRUE(host.DefineFunction("script", "n", "local s = 0 for i = 1, n do s = s + 1 end return s"));
    lua_State* L = host.GetState();
    for (int call = 0; call < 50; ++call) {
        lua_getglobal(L, "script");
        lua_pushinteger(L, 200000);
        ASSERT_EQ(host.PCall(1, 1), LUA_OK) << "call " << call << ": " << lua_tostring(L, -1);
        EXPECT_EQ(lua_tointeger(L, -1), 200000);
        lua_pop(L, 1);
    }
    // The console has no budget.
    LuaHost console(LuaLibs::Full);
    EXPECT_EQ(CallDefined(console, "", "local s = 0 for i = 1, 30000000 do s = s + 1 end return s"),
              "30000000");
}

TEST(LuaHost, ConsoleRunCanBeInterruptedFromAnotherThread) {
    static std::atomic<bool> started{false};
    started = false;
    const luaL_Reg kSignal[] = {{"Started",
                                 [](lua_State*) {
                                     started = true;
                                     return 0;
                                 }},
                                {nullptr, nullptr}};
    const luaL_Reg* tables[] = {kSignal};
    wxArrayString names;
    names.Add("Console");
    LuaHost console(LuaLibs::Full);
    // The request waits until the endless loop has begun; nothing here depends on timing.
    std::thread stopper([&console] {
        while (!started)
            std::this_thread::yield();
        console.RequestInterrupt();
    });
    console.DoString("Console.Started() while true do end", 1, names, tables);
    stopper.join();
    EXPECT_NE(LuaErrorMessage(console.GetState()).find("interrupted"), wxNOT_FOUND)
        << LuaErrorMessage(console.GetState());
    lua_settop(console.GetState(), 0);
    // A request made while nothing runs does not stop the next run.
    console.RequestInterrupt();
    EXPECT_EQ(CallDefined(console, "", "local s = 0 for i = 1, 100000 do s = s + 1 end return s"), "100000");
}

#ifdef MORVALEN_THREAD_CHECKED
namespace {

// The depth of the call stack the thread checker keeps for this thread, as
// it records it for an allocation made here.
[[gnu::noinline]] int CheckerStackDepth() {
    void* block = std::malloc(1);
    // Deeper than the checker's stack can grow.
    std::vector<uintptr_t> trace(size_t{1} << 17);
    int thread = 0;
    uint64_t osThread = 0;
    const int depth = __tsan_get_alloc_stack(reinterpret_cast<uintptr_t>(block), trace.data(), trace.size(),
                                             &thread, &osThread);
    std::free(block);
    return depth;
}

} // namespace
#endif

// A stop or error leaves the host's C functions (the count hook, the guarded
// pcall, load and setmetatable, print) through the Lua library's jump. The
// thread checker must see each such jump, or it keeps every frame the jump
// skipped: each later allocation of the thread then records an ever longer
// stack (memory without bound in whatever runs next), and past its fixed
// size the checker writes beyond it.
TEST(LuaHost, StopsLeaveNoFramesOnTheThreadCheckersStack) {
#ifndef MORVALEN_THREAD_CHECKED
    GTEST_SKIP() << "only a thread-checked build keeps a stack of its own";
#else
    const int before = CheckerStackDepth();
    ASSERT_GT(before, 0);
    const char* bodies[] = {
        "while true do end",                                         // the count hook
        "while true do pcall(function() while true do end end) end", // the guarded pcall
        "while true do load(function() while true do end end) end",  // the guarded load
        "setmetatable({}, {__gc = type})",                           // a library function's error
        "print(nil)",                                                // an argument error
        "return string.rep('x', 1 << 30)",                           // the memory cap
    };
    // Several states at once, stopped in turn, many times.
    constexpr int kStates = 3;
    LuaHost hosts[kStates];
    for (LuaHost& host : hosts)
        host.SetLimits(100'000, size_t{1} << 20);
    for (int round = 0; round < 20; ++round)
        for (const char* body : bodies) {
            const std::string r = CallDefined(hosts[round % kStates], "", body);
            ASSERT_EQ(r.rfind("error: ", 0), 0u) << body << " -> " << r;
        }
    EXPECT_EQ(CheckerStackDepth(), before);
#endif
}
