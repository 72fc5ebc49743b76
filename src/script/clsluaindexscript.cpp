#include "script/clsluaindexscript.h"

#include <climits>
#include <cmath>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "script/clsluahost.h"

bool RunLuaIndexScript(const wxString& script, int32_t index, int64_t& number) {
    LuaHost host(LuaLibs::Project);
    // The text compiles as a chunk of its own, so it cannot end the function
    // around it and run code at compile time.
    const bool compiled = host.DefineFunction("script", "index", script);
    lua_State* L = host.GetState();
    if (!L) return false;
    if (!compiled) {
        PostLuaError(L, "FileSequence");
        return false;
    }
    lua_settop(L, 0);
    lua_getglobal(L, "script");
    lua_pushnumber(L, static_cast<lua_Number>(index));
    if (host.PCall(1, 1) != LUA_OK) {
        PostLuaError(L, "FileSequence");
        return false;
    }
    int isNumber = 0;
    lua_Number r = lua_tonumberx(L, -1, &isNumber);
    if (!isNumber || !std::isfinite(r) || r <= double(INT32_MIN) - 1.0 || r >= double(INT32_MAX) + 1.0) {
        // Truncating such a value would be undefined; say why the plain number is used.
        lua_pushfstring(L, "index script returned %s, not a file number", luaL_typename(L, -1));
        if (isNumber) {
            lua_pop(L, 1);
            lua_pushfstring(L, "index script returned %f, out of the file number range", r);
        }
        PostLuaError(L, "FileSequence");
        return false;
    }
    number = static_cast<int64_t>(std::trunc(r));
    return true;
}
