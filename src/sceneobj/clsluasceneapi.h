#pragma once
#include <vector>

class LuaConsole;
struct luaL_Reg;

// The registration tables of the scene scripting functions, built once at
// start-up. A Lua host user registers the tables it wants under module names
// of its choice: the console registers the first six as "Ops",
// "Ops.ActiveObj", "Ops.SelectedObject", "Data", "ParamGroup" and "Object";
// parameter expressions register Data as "Data" and This as "This".
//
// Every change goes through the scene controller, a settings item or a key
// path edit, so it lands in the undo history; each changing call is one undo
// step. Missing objects never raise errors (they give "None", 0 or no
// result); the only error is a result list that the Lua stack cannot hold.
// The functions run on the thread of their Lua state, which must be the one
// that owns the scene.
class LuaSceneApi {
public:
    enum Table { Ops = 0, ActiveObj, SelectedObject, Data, ParamGroup, Object, This, TableCount };

    LuaSceneApi();
    ~LuaSceneApi();
    LuaSceneApi(const LuaSceneApi&) = delete;
    LuaSceneApi& operator=(const LuaSceneApi&) = delete;
    void Register();
    // The table, ended by the empty pair; null before Register.
    const luaL_Reg* GetTable(Table which) const;
    // Gives a console the first six tables under the console's module names.
    void GiveConsoleModules(LuaConsole& console) const;

private:
    std::vector<luaL_Reg> mTables[TableCount];
};

// Owned by the program-wide objects.
inline LuaSceneApi* gLuaSceneApi = nullptr;
