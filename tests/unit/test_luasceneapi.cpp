// The scene scripting functions, called from Lua on a small scene: results,
// missing objects, flags and numbers as scripts give them, long result lists,
// and one undo step per changing call.
#include <string>

#include <gtest/gtest.h>

#include <wx/arrstr.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "common/globalsfixture.h"
#include "core/clsundohistory.h"
#include "script/clsluahost.h"
#include "sceneobj/clsluasceneapi.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/object/clsprimitive.h"

namespace {

// Each test works on the small scene from BuildScene, sends Lua through Run and compares SceneText
// before and after. Run reuses one host, so within a test a later Run meets whatever the earlier
// ones left in the scene, until BuildScene is called again.
class LuaSceneApiTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        // Read after the base SetUp and before BuildScene, which works through this pointer.
        scene = gSceneObjCtrl;
        BuildScene();
    }
    void TearDown() override {
        // The host closes while the scene its functions act on is still there. The base TearDown
        // comes last because the two lines before it still use the scene and the undo history.
        host.Close();
        scene->Clear();
        gUndoHistory->Clear();
        GlobalsFixture::TearDown();
    }

    // Box (a box primitive, active), Lamp (a light), Parent with its child Kid.
    void BuildScene() {
        // Tests also call this between rows, so it has to start from nothing: the host is closed
        // so that globals set by an earlier body are gone, and the old scene is cleared so that
        // the names below are free and come out without a suffix such as ".001".
        host.Close();
        scene->Clear();
        scene->NewPrimitive(0, "Parent");
        scene->NewPrimitive(0, "Kid");
        // Acts on the active object, which is the Kid just made, and puts it under Parent.
        scene->SetActiveToChild("Parent");
        scene->NewPrimitive(Primitive_cls::TypeIndexOf("Box"), "Box");
        // With false the active object goes in front of the target, with true behind it. Box and
        // then Lamp are each put in front of Parent, so the root order becomes Box, Lamp, Parent,
        // which many expected results spell out.
        scene->MoveActiveTo("Parent", false);
        scene->NewLight(0, "Lamp");
        scene->MoveActiveTo("Parent", false);
        // Lamp was made last, so Box has to be picked again; the Ops.ActiveObj and
        // Ops.SelectedObject rows count on it.
        scene->SelectObject("Box", false, false, false);
        // Comes last so that the steps recorded while building are dropped. The tests read a
        // cursor of 0 as "nothing done since the build".
        gUndoHistory->Clear();
    }

    // Runs the body as the console does and returns its results, each as
    // luaL_tolstring writes it, joined by ","; an error as "error: " and the message.
    std::string Run(const std::string& body) {
        // The position of a name is also the value cast to LuaSceneApi::Table in the loop below,
        // so this order must match the enum. A swapped pair would register the functions of one
        // table under the name of another.
        static const char* const kNames[] = {"Ops",  "Ops.ActiveObj", "Ops.SelectedObject",
                                             "Data", "ParamGroup",    "Object"};
        wxArrayString names;
        const luaL_Reg* tables[6];
        for (int i = 0; i < 6; ++i) {
            names.Add(kNames[i]);
            tables[i] = gLuaSceneApi->GetTable(static_cast<LuaSceneApi::Table>(i));
        }
        // The chunk only defines the global function script, replacing the one from the previous
        // Run; the body runs at the lua_pcall below, where its results can be collected. The
        // newline before "end" keeps a body that ends in a line comment from swallowing it. Bodies
        // are UTF-8, as in the row that passes 'B\xc3\xb6x'.
        host.DoString(wxString::FromUTF8("function script()\n" + body + "\nend\n"), 6, names, tables);
        lua_State* L = host.GetState();
        // Anything on the stack at this point is taken for the message of a chunk that failed to
        // load or run. That works only because every way out of this function empties the stack.
        if (lua_gettop(L) > 0) {
            // The text is copied before the stack is cleared, since the pointer from lua_tostring
            // is good only while the value stays on the stack.
            std::string out = std::string("error: ") + lua_tostring(L, -1);
            lua_settop(L, 0);
            return out;
        }
        lua_getglobal(L, "script");
        // LUA_MULTRET keeps every result. The stack was empty before the function was pushed and
        // the call removes the function, so afterwards the stack height is the number of results.
        if (lua_pcall(L, 0, LUA_MULTRET, 0) != LUA_OK) {
            std::string out = std::string("error: ") + lua_tostring(L, -1);
            lua_settop(L, 0);
            return out;
        }
        std::string out;
        // Taken once before the loop, because luaL_tolstring pushes a string in each round.
        // Without the lua_pop those strings would pile up above the results.
        const int n = lua_gettop(L);
        for (int i = 1; i <= n; ++i) {
            if (i > 1) out += ",";
            // Integers and floats stay distinct in the text: a status of 1 reads "1" while a
            // coordinate reads "1.0". A body that returns 1, 2.0 and nil gives "1,2.0,nil", and
            // one without results gives an empty text.
            out += luaL_tolstring(L, i, nullptr);
            lua_pop(L, 1);
        }
        lua_settop(L, 0);
        return out;
    }

    // Every object with its settings and groups; the selection is no part of it.
    std::string SceneText() const {
        wxString out;
        // Walks the root's children in order, so a mere change of order, as MoveTo makes, also
        // gives a different text.
        for (int i = 0; i < scene->mRoot.GetChildCount(); ++i)
            scene->mRoot.GetChild(i)->WriteProject(out);
        return out.utf8_string();
    }

    // Borrowed from the global and not deleted here; null until SetUp has run.
    SceneObjCtrl* scene = nullptr;
    LuaHost host{LuaLibs::Full};
};

// One row of the table below. A row marked as changing must record exactly one undo step in its
// whole body, so it may hold several selecting or reading calls but only one call that changes the
// scene.
struct ApiCase {
    const char* what;
    const char* body;
    // The joined text that Run returns, so several results stand here with commas between them, as
    // in "1,0" for a setter's status followed by the value read back.
    const char* result;
    bool changes; // the call changes the scene, and one undo takes it back
};

// Every row starts from a new scene with Box active, so rows can be added or moved freely. Failure
// shows in three ways: a status of 0, the name "None", or no result at all. For the last, rows
// count with select('#', ...), because Run gives the same empty text for no result and for one
// empty string.
const ApiCase kApiCases[] = {
    // Ops
    {"AddPrimitive without a name takes the default name", "return Ops.AddPrimitive('Box')", "Box.001", true},
    {"AddPrimitive with a free name", "return Ops.AddPrimitive('Sphere', 'Ball')", "Ball", true},
    {"AddPrimitive with a taken name gets its unique variant", "return Ops.AddPrimitive('Box', 'Lamp')",
     "Lamp.001", true},
    {"AddPrimitive of an unknown type", "return Ops.AddPrimitive('Teapot')", "InvalidType", true},
    {"AddLight with an empty type is a parallel light", "return Ops.AddLight()", "ParallelLight", true},
    {"AddLight of an unknown type", "return Ops.AddLight('Torch', 'T')", "T", true},
    {"AddEmpty", "return Ops.AddEmpty('E')", "E", true},
    {"AddCamera", "return Ops.AddCamera('Cam')", "Cam", true},
    {"AddMesh", "return Ops.AddMesh()", "MeshObj", true},
    {"AddWorld", "return Ops.AddWorld('W')", "W", true},
    {"AddParticle", "return Ops.AddParticle('P')", "P", true},
    {"a name holding :: is ignored", "return Ops.AddEmpty('a::b')", "Empty", true},
    {"DeleteObject deletes the named object alone",
     "Ops.SelectObject('Lamp', 1) Ops.DeleteObject('Box') return Data.GetChildList('ROOT')", "Lamp,Parent",
     true},
    {"DeleteObject of a name no object has", "Ops.DeleteObject('Nobody') return Data.GetChildList('ROOT')",
     "Box,Lamp,Parent", false},
    {"SelectObject makes the object active", "Ops.SelectObject('Lamp') return Data.GetActiveObject()", "Lamp",
     false},
    {"SelectObject with the add flag and DeselectObject",
     "Ops.SelectObject('Lamp') Ops.SelectObject('Box', true) Ops.DeselectObject('Lamp') "
     "Ops.SelectedObject.Delete() return Data.GetChildList('ROOT')",
     "Lamp,Parent", true},
    // ActiveObj
    {"Rename", "Ops.ActiveObj.Rename('Crate') return Data.GetActiveObject()", "Crate", true},
    {"GetVisibility", "return Ops.ActiveObj.GetVisibility()", "1", false},
    {"SetVisibility", "return Ops.ActiveObj.SetVisibility(0), Ops.ActiveObj.GetVisibility()", "1,0", true},
    {"GetValidity of a box", "return Ops.ActiveObj.GetValidity()", "0", false},
    {"SetValidity of a box changes nothing", "return Ops.ActiveObj.SetValidity(0)", "0", false},
    {"SetValidity of a light",
     "Ops.SelectObject('Lamp') return Ops.ActiveObj.SetValidity(0), Ops.ActiveObj.GetValidity()", "1,0",
     true},
    {"GetShy", "return Ops.ActiveObj.GetShy()", "0", false},
    {"SetShy", "return Ops.ActiveObj.SetShy('true'), Ops.ActiveObj.GetShy()", "1,1", true},
    {"GetParameterLink", "return Ops.ActiveObj.GetParameterLink('Position')", "1", false},
    {"GetParameterLink of a missing group", "return Ops.ActiveObj.GetParameterLink('Nope')", "0", false},
    {"SetParameterLink",
     "return Ops.ActiveObj.SetParameterLink('Scale', 0), Ops.ActiveObj.GetParameterLink('Scale')", "1,0",
     true},
    {"SetParameterLink of a missing group", "return Ops.ActiveObj.SetParameterLink('Nope', 0)", "0", false},
    {"Delete", "Ops.ActiveObj.Delete() return Data.GetChildList('ROOT')", "Lamp,Parent", true},
    {"without an active object",
     "Ops.SelectObject('') return Ops.ActiveObj.GetVisibility(), Ops.ActiveObj.SetVisibility(0), "
     "Ops.ActiveObj.SetShy(1), Data.GetActiveObject()",
     "0,0,0,None", false},
    // SelectedObject
    {"MoveTo End", "Ops.SelectedObject.MoveTo('End') return Data.GetChildList('ROOT')", "Lamp,Parent,Box",
     true},
    {"MoveTo after a target", "Ops.SelectedObject.MoveTo('Lamp', 1) return Data.GetChildList('ROOT')",
     "Lamp,Box,Parent", true},
    {"SetChildTo", "Ops.SelectedObject.SetChildTo('Parent') return Data.GetChildList('Parent')", "Kid,Box",
     true},
    {"SetVisibility", "Ops.SelectedObject.SetVisibility(0) return Object.GetVisibility('Box')", "0", true},
    {"SetValidity",
     "Ops.SelectObject('Lamp') Ops.SelectedObject.SetValidity(0) return Object.GetValid('Lamp')", "0", true},
    // Data
    {"GetName turns other characters into _", "return Data.GetName('B\xc3\xb6x')", "B_x", false},
    {"GetActiveObject", "return Data.GetActiveObject()", "Box", false},
    {"GetParent", "return Data.GetParent('Kid'), Data.GetParent('Box'), Data.GetParent('Nobody')",
     "Parent,ROOT,None", false},
    {"GetChild",
     "return Data.GetChild('Parent', 0), Data.GetChild('Parent', 1), Data.GetChild('Parent', -1), "
     "Data.GetChild('Nobody', 0)",
     "Kid,None,None,None", false},
    {"GetChildList", "return Data.GetChildList('Parent')", "Kid", false},
    {"GetChildList of an object without children", "return select('#', Data.GetChildList('Kid'))", "0",
     false},
    {"GetChildList of a missing object", "return Data.GetChildList('Nobody')", "None", false},
    {"GetPosition", "return Data.GetPosition('Box')", "0.0,0.0,0.0", false},
    {"GetRotationEuler", "return Data.GetRotationEuler('Box')", "0.0,0.0,0.0", false},
    {"GetScale", "return Data.GetScale('Box')", "1.0,1.0,1.0", false},
    {"GetPosition of a missing object", "return select('#', Data.GetPosition('Nobody'))", "0", false},
    // ParamGroup
    {"GetDimension", "return ParamGroup.GetDimension('Box', 'Position')", "3", false},
    {"GetDimension of a missing group", "return select('#', ParamGroup.GetDimension('Box', 'Nope'))", "0",
     false},
    {"SetValueAt and GetValueAt",
     "return ParamGroup.SetValueAt('Box', 'Position', 0.5, 1, 2, 3), ParamGroup.GetValueAt('Box', "
     "'Position', "
     "0.5)",
     "1,1.0,2.0,3.0", true},
    {"SetValueAt with too few values", "return ParamGroup.SetValueAt('Box', 'Position', 0, 1, 2)", "0",
     false},
    {"SetValueAt of a missing object", "return ParamGroup.SetValueAt('Nobody', 'Position', 0, 1, 2, 3)", "0",
     false},
    {"GetValueAt of a missing group", "return select('#', ParamGroup.GetValueAt('Box', 'Nope', 0))", "0",
     false},
    {"GetLink", "return ParamGroup.GetLink('Box', 'Position')", "1", false},
    {"SetLink", "return ParamGroup.SetLink('Box', 'Position', 0), ParamGroup.GetLink('Box', 'Position')",
     "1,0", true},
    {"GetShy", "return ParamGroup.GetShy('Box', 'Scale')", "0", false},
    {"SetShy", "return ParamGroup.SetShy('Box', 'Scale', 1), ParamGroup.GetShy('Box', 'Scale')", "1,1", true},
    {"GetUseExpression", "return ParamGroup.GetUseExpression('Box', 'Scale')", "0", false},
    {"SetUseExpression",
     "return ParamGroup.SetUseExpression('Box', 'Scale', 1), ParamGroup.GetUseExpression('Box', 'Scale')",
     "1,1", true},
    {"SetExpression and GetExpression",
     "return ParamGroup.SetExpression('Box', 'Position', 'x = x * 2'), ParamGroup.GetExpression('Box', "
     "'Position')",
     "1,x = x * 2", true},
    {"SetExpression of a missing group", "return ParamGroup.SetExpression('Box', 'Nope', 'x')", "0", false},
    {"GetTimeDependency", "return ParamGroup.GetTimeDependency('Box', 'Position')", "0.0,0.0,0.0", false},
    {"SetTimeDependency on a linked group sets each channel and keeps the link",
     "local r = ParamGroup.SetTimeDependency('Box', 'Position', 1, 0, 0) "
     "return r, ParamGroup.GetLink('Box', 'Position'), ParamGroup.GetTimeDependency('Box', 'Position')",
     "1,1,1.0,0.0,0.0", true},
    {"SetTimeDependency with too few flags", "return ParamGroup.SetTimeDependency('Box', 'Position', 1)", "0",
     false},
    // Object
    {"GetShy", "return Object.GetShy('Box')", "0", false},
    {"GetShy of a missing object gives no result", "return select('#', Object.GetShy('Nobody'))", "0", false},
    {"SetShy", "return Object.SetShy('Box', 1), Object.GetShy('Box')", "1,1", true},
    {"SetShy of a missing object", "return Object.SetShy('Nobody', 1)", "0", false},
    {"GetVisibility of a missing object gives 0", "return Object.GetVisibility('Nobody')", "0", false},
    {"SetVisibility", "return Object.SetVisibility('Lamp', 0), Object.GetVisibility('Lamp')", "1,0", true},
    {"GetValid", "return Object.GetValid('Lamp'), Object.GetValid('Box'), Object.GetValid('Nobody')", "1,0,0",
     false},
    {"SetValid", "return Object.SetValid('Lamp', 0), Object.GetValid('Lamp')", "1,0", true},
    {"SetValid of a box", "return Object.SetValid('Box', 0)", "0", false},
    {"GetConfList", "local t = {Object.GetConfList('Lamp')} return t[1], t[2], t[3]", "Type,Valid,XRay",
     false},
    {"GetConfItem with and without =",
     "return Object.GetConfItem('Lamp', 'Valid'), Object.GetConfItem('Lamp', "
     "'Valid=')",
     "1,1", false},
    {"GetConfItem of a missing item", "return select('#', Object.GetConfItem('Lamp', 'Nope'))", "0", false},
    {"GetAttribList", "return Object.GetAttribList('Box')", "Material", false},
    {"GetAttribConfList", "return (Object.GetAttribConfList('Box', 'Material'))", "Shy", false},
    {"GetAttribConfItem", "return Object.GetAttribConfItem('Box', 'Material', 'Shy')", "0", false},
    {"GetAttribConfItem of a missing attribute",
     "return select('#', Object.GetAttribConfItem('Box', 'No', 'x'))", "0", false},
};

TEST_F(LuaSceneApiTest, EveryFunctionGivesItsResultAndEachChangeIsOneUndoStep) {
    for (const ApiCase& c : kApiCases) {
        SCOPED_TRACE(c.what);
        BuildScene();
        // Taken after the rebuild, so it holds the state that a single undo has to bring back.
        const std::string before = SceneText();
        EXPECT_EQ(Run(c.body), c.result);
        // Checked for failing calls too: a call that opens an undo block and returns early must
        // still close it, or later changes would fall into the same block.
        EXPECT_EQ(gUndoHistory->GetBlockDepth(), 0);
        if (!c.changes) {
            EXPECT_EQ(SceneText(), before);
            // The same scene text is not enough here, since a call could record a step that
            // changes nothing; the cursor shows that none was added.
            EXPECT_EQ(gUndoHistory->GetCursor(), 0);
            continue;
        }
        // Without this check a call that did nothing would pass, as the comparison after the undo
        // would hold anyway.
        EXPECT_NE(SceneText(), before);
        gUndoHistory->Undo();
        EXPECT_EQ(SceneText(), before);
        // Together with the text this pins the count to one: a call that recorded two steps would
        // leave the cursor at 1 after a single undo.
        EXPECT_EQ(gUndoHistory->GetCursor(), 0);
    }
}

// Flags as scripts write them; the object starts hidden.
TEST_F(LuaSceneApiTest, FlagsReadAsTheyAreWritten) {
    // The flag is Lua source pasted into the call, so true is a boolean and 'true' with quotes is
    // a string. Text counts by its leading number, if it has one: '2 apples' reads as 2 and shows
    // the object, 'apples' has none and hides it. For nil and a table the flag is off and no error
    // is raised.
    const struct {
        const char* flag;
        const char* visible;
    } cases[] = {
        {"true", "1"},     {"false", "0"},  {"1", "1"},       {"0", "0"},
        {"'true'", "1"},   {"'TRUE'", "1"}, {"'false'", "0"}, {"'2 apples'", "1"},
        {"'apples'", "0"}, {"''", "0"},     {"nil", "0"},     {"{}", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        BuildScene();
        // Hiding Box first means that a "1" read back below can only come from the flag under
        // test, as a new Box is visible.
        ASSERT_EQ(Run("return Object.SetVisibility('Box', 0)"), "1");
        EXPECT_EQ(Run(std::string("Object.SetVisibility('Box', ") + c.flag +
                      ") return Object.GetVisibility('Box')"),
                  c.visible);
        // The same flag through the active object. Box is active after BuildScene, so both ways of
        // calling reach the same object and must read the flag alike.
        EXPECT_EQ(Run(std::string("Ops.ActiveObj.SetVisibility(") + c.flag +
                      ") return Ops.ActiveObj.GetVisibility()"),
                  c.visible);
    }
}

// An index or time given as text without a number finds nothing, as a
// missing object does; it does not count as 0.
TEST_F(LuaSceneApiTest, TextWithoutANumberIsNoIndexOrTime) {
    // Text that holds a number still works: '0' finds Kid and reads the time 0, while '' and
    // 'first' give "None". In the last row only the middle value is bad, yet the whole call is
    // refused and the good values 1 and 3 are not written either.
    const struct {
        const char* body;
        const char* result;
    } cases[] = {
        {"return Data.GetChild('Parent', 'first')", "None"},
        {"return Data.GetChild('Parent', '')", "None"},
        {"return Data.GetChild('Parent', '0')", "Kid"},
        {"return select('#', ParamGroup.GetValueAt('Box', 'Position', 'now'))", "0"},
        {"return ParamGroup.GetValueAt('Box', 'Position', '0')", "0.0,0.0,0.0"},
        {"return ParamGroup.SetValueAt('Box', 'Position', 'later', 1, 2, 3)", "0"},
        {"return ParamGroup.SetValueAt('Box', 'Position', 0, 1, 'two', 3)", "0"},
    };
    // There is no rebuild between rows because none may change the scene, which the comparison at
    // the end of each round checks; a new row that changes something would need one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const std::string before = SceneText();
        EXPECT_EQ(Run(c.body), c.result);
        EXPECT_EQ(SceneText(), before);
    }
}

// Results beyond the few stack slots Lua promises a native function: every
// child comes back.
TEST_F(LuaSceneApiTest, ParentOfManyChildrenReturnsEveryName) {
    // Both counts lie well above LUA_MINSTACK, the 20 free slots a C function starts with, so the
    // list comes back whole only if the function asks Lua for more room.
    for (int count : {100, 3000}) {
        SCOPED_TRACE(count);
        // Drops the children of the previous count; otherwise the second round would find 3100
        // under Kid instead of 3000.
        BuildScene();
        // The children are added straight to the scene tree, without the script functions.
        // AppendChild takes over the new object and returns it, so its name can be set in the same
        // chain: c0, c1 and so on.
        for (int i = 0; i < count; ++i)
            scene->mRoot.FindByName("Kid")
                ->AppendChild(std::make_unique<SceneObj_cls>(nullptr))
                ->InitCommonSettings(wxString::Format("c%d", i));
        // A call that stands last in a table constructor keeps all its results, so #t is the full
        // count. Count, first and last name are enough to show a cut or shifted list; for 100
        // children the text is "100,c0,c99".
        const std::string out = Run("local t = {Data.GetChildList('Kid')} return #t, t[1], t[#t]");
        EXPECT_EQ(out, std::to_string(count) + ",c0,c" + std::to_string(count - 1));
        // A second function with a list of results, run on the same scene. The comparison is made
        // in Lua, so Run returns the boolean as the text "true".
        EXPECT_EQ(Run("return select('#', Object.GetConfList('Box')) > 3"), "true");
    }
}

} // namespace
