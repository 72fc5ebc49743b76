#include "script/clsluahost.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include <wx/event.h>
#include <wx/log.h>
#include <wx/thread.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "core/clsapphooks.h"
#include "core/clsnumtext.h"
#include "core/clstokenizer.h"

namespace {

std::atomic<wxEvtHandler*> gLuaErrorReceiver{nullptr};

// Writes each argument (strings and numbers only) followed by a blank, then an
// end of line, to standard output.
int HostPrint(lua_State* L) {
    int n = lua_gettop(L);
    for (int i = 1; i <= n; ++i) {
        size_t len = 0;
        const char* s = luaL_checklstring(L, i, &len);
        std::fwrite(s, 1, len, stdout);
        std::fputc(' ', stdout);
    }
    std::fputc('\n', stdout);
    std::fflush(stdout);
    lua_settop(L, 0);
    return 0;
}

// load() restricted to text chunks: a precompiled chunk can break the
// interpreter's memory safety, and a project's script must not be able to.
int TextOnlyLoad(lua_State* L) {
    if (lua_gettop(L) < 3) lua_settop(L, 3);
    lua_pushliteral(L, "t");
    lua_replace(L, 3);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

struct OpenArgs {
    LuaLibs libs;
    int moduleCount;
    const wxArrayString* moduleNames;
    const luaL_Reg* const* moduleTables;
};

void OpenProjectLibs(lua_State* L) {
    static const luaL_Reg kLibs[] = {{"_G", luaopen_base},
                                     {LUA_MATHLIBNAME, luaopen_math},
                                     {LUA_STRLIBNAME, luaopen_string},
                                     {LUA_TABLIBNAME, luaopen_table},
                                     {LUA_UTF8LIBNAME, luaopen_utf8}};
    for (const luaL_Reg& lib : kLibs) {
        luaL_requiref(L, lib.name, lib.func, 1);
        lua_pop(L, 1);
    }
    lua_pushnil(L);
    lua_setglobal(L, "dofile");
    lua_pushnil(L);
    lua_setglobal(L, "loadfile");
    lua_getglobal(L, "load");
    lua_pushcclosure(L, TextOnlyLoad, 1);
    lua_setglobal(L, "load");
}

// Runs inside a protected call so that an allocation failure while opening
// becomes an error instead of a panic of the process.
int OpenProtected(lua_State* L) {
    const OpenArgs* a = static_cast<const OpenArgs*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    if (a->libs == LuaLibs::Full)
        luaL_openlibs(L);
    else
        OpenProjectLibs(L);

    for (int i = 0; i < a->moduleCount; ++i) {
        if (static_cast<size_t>(i) >= a->moduleNames->GetCount() || !a->moduleTables || !a->moduleTables[i])
            continue;
        wxString rest = (*a->moduleNames)[i];
        std::string head = NumText::ToAscii(TakeFirstToken(rest, "."));
        if (rest.empty()) {
            lua_newtable(L);
            luaL_setfuncs(L, a->moduleTables[i], 0);
            lua_setglobal(L, head.c_str());
            continue;
        }
        std::string field = NumText::ToAscii(rest);
        if (lua_getglobal(L, head.c_str()) != LUA_TTABLE) {
            // The head must be a module registered earlier in the list.
            lua_pop(L, 1);
            wxLogWarning("Lua module \"%s\" skipped: \"%s\" is not a module registered before it",
                         (*a->moduleNames)[i], wxString::FromUTF8(head.c_str()));
            continue;
        }
        lua_newtable(L);
        luaL_setfuncs(L, a->moduleTables[i], 0);
        lua_setfield(L, -2, field.c_str());
        lua_setglobal(L, head.c_str());
    }

    lua_pushglobaltable(L);
    static const luaL_Reg kPrint[] = {{"print", HostPrint}, {nullptr, nullptr}};
    luaL_setfuncs(L, kPrint, 0);
    lua_pop(L, 1);
    return 0;
}

wxString TextFromLua(const char* s, size_t len) {
    if (!s) return wxString();
    wxString t = wxString::FromUTF8(s, len);
    if (t.empty() && len > 0) t = wxString::From8BitData(s, len);
    return t;
}

} // namespace

LuaHost::LuaHost(LuaLibs libs) : mLibs(libs) {}

LuaHost::~LuaHost() {
    Close();
}

void LuaHost::Close() {
    if (mState) lua_close(mState);
    mState = nullptr;
}

void LuaHost::Open(int moduleCount, const wxArrayString& moduleNames, const luaL_Reg* const* moduleTables) {
    lua_State* L = luaL_newstate();
    if (!L) {
        wxLogWarning("Lua could not create a state (out of memory); the script is not run");
        return;
    }
    OpenArgs args{mLibs, moduleCount, &moduleNames, moduleTables};
    lua_pushcfunction(L, OpenProtected);
    lua_pushlightuserdata(L, &args);
    if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
        size_t len = 0;
        const char* msg = lua_tolstring(L, -1, &len);
        wxLogWarning("Lua could not open its libraries: %s", TextFromLua(msg, len));
        lua_close(L);
        return;
    }
    mState = L;
}

void LuaHost::DoString(const wxString& chunk, int moduleCount, const wxArrayString& moduleNames,
                       const luaL_Reg* const* moduleTables) {
    if (!mState) Open(moduleCount, moduleNames, moduleTables);
    if (!mState) return;
    wxScopedCharBuffer utf8 = chunk.utf8_str();
    const char* text = utf8.data() ? utf8.data() : "";
    size_t len = utf8.data() ? utf8.length() : 0;
    // Text only: a precompiled chunk in a project would bypass the compiler's checks.
    if (luaL_loadbufferx(mState, text, len, text, "t") == LUA_OK) lua_pcall(mState, 0, LUA_MULTRET, 0);
}

wxString LuaErrorMessage(lua_State* L) {
    if (!L || lua_gettop(L) == 0) return wxString();
    int t = lua_type(L, -1);
    if (t == LUA_TSTRING || t == LUA_TNUMBER) {
        // Convert a copy, so that a number on the stack stays a number.
        lua_pushvalue(L, -1);
        size_t len = 0;
        const char* s = lua_tolstring(L, -1, &len);
        wxString msg = TextFromLua(s, len);
        lua_pop(L, 1);
        return msg;
    }
    return wxString::Format("(error object is a %s value)", lua_typename(L, t));
}

void PostLuaError(lua_State* L, const wxString& tag) {
    wxString text = LuaErrorMessage(L) + "::" + tag;
    wxEvtHandler* receiver = gLuaErrorReceiver.load(std::memory_order_acquire);
    if (receiver) {
        auto* ev = new wxCommandEvent(wxEVT_MENU, kLuaErrorCommandId);
        ev->SetString(text.Clone());
        wxQueueEvent(receiver, ev);
        return;
    }
    if (wxThread::IsMain())
        LogLuaErrorText(text);
    else
        wxLogError("%s", text);
}

void LogLuaErrorText(const wxString& text) {
    wxLogError("%s", text);
    AppHooks::PostRequest("CONSOLE");
}

void SetLuaErrorReceiver(wxEvtHandler* receiver) {
    gLuaErrorReceiver.store(receiver, std::memory_order_release);
}

wxEvtHandler* GetLuaErrorReceiver() {
    return gLuaErrorReceiver.load(std::memory_order_acquire);
}
