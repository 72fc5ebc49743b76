#include "sceneobj/clsluasceneapi.h"

#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <wx/string.h>

#include "core/clsnumtext.h"
#include "param/clsparamgroup.h"

namespace {

// An argument as text: strings unchanged, numbers as Lua writes them; nil,
// booleans, tables and missing arguments as empty text.
std::string ArgText(lua_State* L, int i) {
    if (i > lua_gettop(L) || !lua_isstring(L, i)) return std::string();
    size_t len = 0;
    const char* s = lua_tolstring(L, i, &len);
    return std::string(s, len);
}

// The group of the running expression, held by the global "ParamGroup".
::ParamGroup* ExpressionGroup(lua_State* L) {
    lua_getglobal(L, "ParamGroup");
    void* p = lua_islightuserdata(L, -1) ? lua_touserdata(L, -1) : nullptr;
    lua_pop(L, 1);
    return static_cast<::ParamGroup*>(p);
}

// Data.GetName (text): the same text, 7-bit ASCII.
int DataGetName(lua_State* L) {
    const std::string s = ArgText(L, 1);
    lua_settop(L, 0);
    const std::string ascii = NumText::ToAscii(wxString::FromUTF8(s.c_str(), s.size()));
    lua_pushlstring(L, ascii.c_str(), ascii.size());
    return 1;
}

// This.GetValueAt (time): the keyed values of every dim, without the expression.
int ThisGetValueAt(lua_State* L) {
    const double t = NumText::ParseDouble(ArgText(L, 1).c_str());
    lua_settop(L, 0);
    ::ParamGroup* g = ExpressionGroup(L);
    if (!g) return 0;
    const std::vector<double> values = g->KeyedValuesAt(t);
    if (!lua_checkstack(L, static_cast<int>(values.size()))) return 0;
    for (double v : values)
        lua_pushnumber(L, v);
    return static_cast<int>(values.size());
}

// This.GetKeyNum (dim index): the key count of that dim.
int ThisGetKeyNum(lua_State* L) {
    const long long i = NumText::ParseLongLong(ArgText(L, 1).c_str());
    lua_settop(L, 0);
    ::ParamGroup* g = ExpressionGroup(L);
    if (!g || i < 0 || i >= g->DimCount()) return 0;
    lua_pushnumber(L, g->mDims[static_cast<size_t>(i)].KeyCount());
    return 1;
}

} // namespace

LuaSceneApi::LuaSceneApi() = default;
LuaSceneApi::~LuaSceneApi() = default;

void LuaSceneApi::Register() {
    for (auto& t : mTables)
        t.clear();
    mTables[Data] = {{"GetName", DataGetName}};
    mTables[This] = {{"GetValueAt", ThisGetValueAt}, {"GetKeyNum", ThisGetKeyNum}};
    for (auto& t : mTables)
        t.push_back({nullptr, nullptr});
}

const luaL_Reg* LuaSceneApi::GetTable(Table which) const {
    if (which < 0 || which >= TableCount || mTables[which].empty()) return nullptr;
    return mTables[which].data();
}
