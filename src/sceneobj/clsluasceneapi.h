#pragma once
#include <vector>

struct luaL_Reg;

// The registration tables of the scene scripting functions, built once at
// start-up. A Lua host user registers the tables it wants under module names
// of its choice (parameter expressions: Data as "Data" and This as "This").
class LuaSceneApi {
public:
    enum Table { Ops = 0, ActiveObj, SelectedObject, Data, ParamGroup, Object, This, TableCount };

    LuaSceneApi();
    ~LuaSceneApi();
    LuaSceneApi(const LuaSceneApi&) = delete;
    LuaSceneApi& operator=(const LuaSceneApi&) = delete;
    // Builds the tables: Data.GetName, and This (the group of a running
    // expression); the other tables are empty.
    void Register();
    // The table, ended by the empty pair; null before Register.
    const luaL_Reg* GetTable(Table which) const;

private:
    std::vector<luaL_Reg> mTables[TableCount];
};

// Owned by the program-wide objects.
inline LuaSceneApi* gLuaSceneApi = nullptr;
