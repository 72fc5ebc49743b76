// The Lua host: library sets, module registration, the replaced print, chunk
// failures and error posting.
#include <gtest/gtest.h>

#include <wx/event.h>
#include <wx/log.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "script/clsluahost.h"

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

// Runs `return <expr>` through a fresh global function and reads the result as text.
std::string Eval(LuaHost& host, const char* expr) {
    host.DoString(wxString("function probe() return ") + expr + " end");
    lua_State* L = host.GetState();
    lua_settop(L, 0);
    lua_getglobal(L, "probe");
    if (lua_pcall(L, 0, 1, 0) != LUA_OK) return std::string("error: ") + lua_tostring(L, -1);
    std::string out = luaL_tolstring(L, -1, nullptr);
    lua_settop(L, 0);
    return out;
}

// Calls the global `script` with no arguments; returns the number or the error.
std::string CallScript(lua_State* L) {
    lua_settop(L, 0);
    lua_getglobal(L, "script");
    if (lua_pcall(L, 0, 1, 0) != LUA_OK) return std::string("error: ") + lua_tostring(L, -1);
    std::string out = luaL_tolstring(L, -1, nullptr);
    lua_settop(L, 0);
    return out;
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
        {"type(os)", "nil", "table"},
        {"type(require)", "nil", "function"},
        {"type(package)", "nil", "table"},
        {"type(debug)", "nil", "table"},
        {"type(dofile)", "nil", "function"},
        {"type(loadfile)", "nil", "function"},
        {"load('return 5')()", "5", "5"},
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
            if (cmd && cmd->GetEventType() == wxEVT_MENU && cmd->GetId() == kLuaErrorCommandId)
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
