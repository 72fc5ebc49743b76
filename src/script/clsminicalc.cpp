#include "script/clsminicalc.h"

extern "C" {
#include <lua.h>
}

#include "core/clsnumtext.h"
#include "script/clsluahost.h"

bool MiniCalc::IsExpression(const wxString& text) {
    for (wxUniChar c : text)
        if (c == '+' || c == '-' || c == '*' || c == '/') return true;
    return false;
}

float MiniCalc::Evaluate(const wxString& text) {
    wxString chunk = "function script()\nreturn ";
    chunk << text << "\nend\n";
    // Fields may be filled from stored texts as well as typed: the state opens
    // the restricted libraries of stored scripts (math stays available).
    LuaHost host(LuaLibs::Project);
    host.DoString(wxString(NumText::ToAscii(chunk)));
    lua_State* L = host.GetState();
    if (!L) return 0.0f;
    if (lua_gettop(L) > 0) {
        PostLuaError(L, "MiniCalc::DoString::");
        return 0.0f;
    }
    lua_getglobal(L, "script");
    if (lua_pcall(L, 0, 1, 0) != LUA_OK) {
        PostLuaError(L, "MiniCalc::");
        return 0.0f;
    }
    int isNumber = 0;
    const double v = lua_tonumberx(L, -1, &isNumber);
    lua_pop(L, 1);
    return isNumber ? static_cast<float>(v) : 0.0f;
}

double MiniCalc::EvaluateDouble(const wxString& text) {
    wxString chunk = "function script()\nreturn ";
    chunk << text << "\nend\n";
    LuaHost host(LuaLibs::Project);
    host.DoString(wxString(NumText::ToAscii(chunk)));
    lua_State* L = host.GetState();
    if (!L) return 0.0;
    if (lua_gettop(L) > 0) {
        PostLuaError(L, "MiniCalc::DoString::");
        return 0.0;
    }
    lua_getglobal(L, "script");
    if (lua_pcall(L, 0, 1, 0) != LUA_OK) {
        PostLuaError(L, "MiniCalc::");
        return 0.0;
    }
    int isNumber = 0;
    const double v = lua_tonumberx(L, -1, &isNumber);
    lua_pop(L, 1);
    return isNumber ? v : 0.0;
}
