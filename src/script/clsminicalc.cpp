#include "script/clsminicalc.h"

#include <cmath>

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

namespace {

// The text as the expression of a throw-away function; 0 on any failure.
double EvaluateText(const wxString& text, bool* ok = nullptr) {
    if (ok) *ok = false;
    // Fields may be filled from stored texts as well as typed: the state opens
    // the restricted libraries of stored scripts (math stays available).
    LuaHost host(LuaLibs::Project);
    if (!host.DefineFunction("script", wxString(), wxString(NumText::ToAscii("return " + text)))) {
        if (host.GetState()) PostLuaError(host.GetState(), "MiniCalc::DoString::");
        return 0.0;
    }
    lua_State* L = host.GetState();
    lua_getglobal(L, "script");
    if (host.PCall(0, 1) != LUA_OK) {
        PostLuaError(L, "MiniCalc::");
        return 0.0;
    }
    int isNumber = 0;
    const double v = lua_tonumberx(L, -1, &isNumber);
    lua_pop(L, 1);
    if (ok) *ok = isNumber != 0;
    return isNumber ? v : 0.0;
}

} // namespace

float MiniCalc::Evaluate(const wxString& text) {
    return static_cast<float>(EvaluateText(text));
}

double MiniCalc::EvaluateDouble(const wxString& text) {
    return EvaluateText(text);
}

bool MiniCalc::TryEvaluate(const wxString& text, double& value) {
    bool ok = false;
    const double v = EvaluateText(text, &ok);
    if (!ok || !std::isfinite(v)) return false;
    value = v;
    return true;
}
