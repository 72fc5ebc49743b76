#pragma once
// Runs a stored script as the program does: compiled as the global `script`
// with its parameters, called through the host's guarded call.
#include <string>

#include <wx/string.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "script/clsluahost.h"

namespace testutil {

// Calls `script` with the numbers 1, 2, ... as its arguments; returns its
// first result as text, or "error: " and the message.
inline std::string CallDefined(LuaHost& host, const std::string& params, const std::string& body,
                               int args = 0) {
    if (!host.DefineFunction("script", wxString::FromUTF8(params), wxString::FromUTF8(body))) {
        std::string out = std::string("error: ") + lua_tostring(host.GetState(), -1);
        lua_settop(host.GetState(), 0);
        return out;
    }
    lua_State* L = host.GetState();
    lua_settop(L, 0);
    lua_getglobal(L, "script");
    for (int i = 1; i <= args; ++i)
        lua_pushinteger(L, i);
    std::string out = host.PCall(args, 1) == LUA_OK ? luaL_tolstring(L, -1, nullptr)
                                                    : std::string("error: ") + lua_tostring(L, -1);
    lua_settop(L, 0);
    return out;
}

} // namespace testutil
