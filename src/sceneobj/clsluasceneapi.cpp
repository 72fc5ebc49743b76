/*
 * Holds the C functions through which Lua scripts read and change the scene, grouped into tables
 * that can be given to a Lua state or console. A function copies its arguments into C++ values,
 * clears the Lua stack, does its work and returns the number of results it pushed. Edits of
 * parameters and flags go through the undo history, partly by way of the key-path functions.
 * Register has to run before the tables are handed out, because GetTable and GiveConsoleModules
 * only pass pointers to what it filled in.
 */
#include "sceneobj/clsluasceneapi.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <wx/arrstr.h>
#include <wx/string.h>

#include "core/clsapphooks.h"
#include "core/clsconfitem.h"
#include "core/clsnumtext.h"
#include "core/clsrequire.h"
#include "core/clsundohistory.h"
#include "param/clsattribute.h"
#include "param/clsparam.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "script/clsluaconsole.h"
#include "sceneobj/clskeypath.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/object/clslightsource.h"
#include "sceneobj/object/clsprimitive.h"

namespace {

// A function that would push more results than the Lua stack can take
// returns this; the wrapper below then raises the Lua error, once no C++
// object of the function is alive any more (lua_error jumps).
constexpr int kNoRoom = -1;

// The function is a template argument, so each one gets its own wrapper with the signature Lua
// calls and nothing has to be looked up at run time.
template <int (*F)(lua_State*)> int Guarded(lua_State* L) {
    const int n = F(L);
    if (n == kNoRoom) return luaL_error(L, "too many results for the Lua stack");
    return n;
}

// ---------------------------------------------------------------- arguments

// An argument as text: strings unchanged, numbers as Lua writes them; nil,
// booleans, tables and missing arguments as empty text.
std::string ArgText(lua_State* L, int i) {
    // lua_isstring also accepts numbers, which is how a numeric argument gets through as text.
    if (i > lua_gettop(L) || !lua_isstring(L, i)) return std::string();
    size_t len = 0;
    const char* s = lua_tolstring(L, i, &len);
    // Copied by length, so embedded zero bytes are kept and the text outlives the lua_settop(L, 0)
    // that the callers do next.
    return std::string(s, len);
}

// Texts from scripts are UTF-8; bytes that are not read one byte a character.
wxString ArgWide(lua_State* L, int i) {
    const std::string s = ArgText(L, i);
    wxString t = wxString::FromUTF8(s.c_str(), s.size());
    // FromUTF8 gives an empty string for malformed input, so an empty result from non-empty bytes
    // means the decoding failed.
    if (t.empty() && !s.empty()) t = wxString::From8BitData(s.c_str(), s.size());
    return t;
}

// A flag: a Lua boolean as it says; "TRUE"/"true" and "FALSE"/"false";
// empty text is false; other text is true when its leading integer is not 0.
bool ReadFlag(lua_State* L, int i) {
    // Booleans come first, because ArgText turns them into empty text and true would then read as
    // false.
    if (i <= lua_gettop(L) && lua_isboolean(L, i)) return lua_toboolean(L, i) != 0;
    const std::string s = ArgText(L, i);
    if (s == "TRUE" || s == "true") return true;
    if (s == "FALSE" || s == "false" || s.empty()) return false;
    // Only the leading integer counts: "12abc" is true, while the number 0.5 arrives as "0.5" and
    // is false.
    return NumText::ParseLongLong(s.c_str()) != 0;
}

// An index or time: false when the text holds no number at all, which the
// callers treat like a missing object.
bool ArgDouble(lua_State* L, int i, double& out) {
    const std::string s = ArgText(L, i);
    char* end = nullptr;
    out = NumText::ParseDouble(s.c_str(), &end);
    // The end pointer stays at the start when nothing was read. Text after a number is accepted,
    // so "12abc" gives 12. The output is written on failure too, so callers must look at the
    // result first.
    return end && end != s.c_str();
}

// Works like ArgDouble, but reads an integer: a Lua number written as "2.0" still gives index 2,
// as the rest of the text is ignored.
bool ArgIndex(lua_State* L, int i, long long& out) {
    const std::string s = ArgText(L, i);
    char* end = nullptr;
    out = NumText::ParseLongLong(s.c_str(), &end);
    return end && end != s.c_str();
}

// ---------------------------------------------------------------- results

void PushText(lua_State* L, const wxString& s) {
    // Names and setting values leave as ASCII through here; GroupGetExpression pushes its text
    // itself to keep other characters.
    const std::string ascii = NumText::ToAscii(s);
    lua_pushlstring(L, ascii.c_str(), ascii.size());
}

// Gives the script one result for each text, not a table, so an empty list means no result at all.
int PushTexts(lua_State* L, const wxArrayString& texts) {
    const size_t n = texts.GetCount();
    // Lua guarantees only a small number of free slots, so room for all results is asked for
    // before the first push. The size is compared with INT_MAX before the cast, because Lua counts
    // in int.
    if (n > static_cast<size_t>(INT_MAX) || !lua_checkstack(L, static_cast<int>(n))) return kNoRoom;
    for (const wxString& s : texts)
        PushText(L, s);
    return static_cast<int>(n);
}

// Follows the same rules as PushTexts: one result for each value, and kNoRoom with nothing pushed
// when they do not fit.
int PushNumbers(lua_State* L, const std::vector<double>& values) {
    const size_t n = values.size();
    if (n > static_cast<size_t>(INT_MAX) || !lua_checkstack(L, static_cast<int>(n))) return kNoRoom;
    for (double v : values)
        lua_pushnumber(L, v);
    return static_cast<int>(n);
}

// Returns the result count, so that a function can push its answer and end in one statement.
int PushInt(lua_State* L, long long v) {
    lua_pushinteger(L, static_cast<lua_Integer>(v));
    return 1;
}

// ---------------------------------------------------------------- scene

SceneObjCtrl& Scene() {
    return REQUIRE_GLOBAL(gSceneObjCtrl);
}

// Reads the Lua stack, so it must be called before lua_settop clears the arguments.
SceneObj_cls* FindArgObject(lua_State* L, int i) {
    return Scene().mRoot.FindByName(ArgWide(L, i));
}

// A null object gives a null group, so callers can pass a failed lookup straight in and test only
// the group.
ParamGroup* FindGroup(SceneObj_cls* object, const wxString& groupName) {
    return object ? object->FindParamGroup(groupName, wxString()) : nullptr;
}

// The command path of a group as the key-path edits take it: the object's
// path and the group name as the script gave it ("Position", or an
// attribute's "Material::Diffuse").
wxString GroupPath(const SceneObj_cls& object, const wxString& groupName) {
    return object.GetCommandPath() + "::" + groupName;
}

// Item names of a settings list, each without its last character (the "=").
wxArrayString ItemNames(const ConfListContainer_cls& list) {
    wxArrayString names;
    // "Visible=" becomes "Visible". The length is unsigned, so an empty key needs its own case:
    // taking 1 from 0 would wrap round to a huge number.
    for (const ConfItem* item : list.GetItems())
        names.Add(item->GetKey().Left(item->GetKey().length() ? item->GetKey().length() - 1 : 0));
    return names;
}

ConfItem* FindItemLoose(const ConfListContainer_cls& list, wxString key) {
    // Scripts may write "Visible" or "Visible="; both find the same item, since the stored keys
    // end in "=".
    if (!key.EndsWith("=")) key += "=";
    return list.FindItem(key);
}

long long ItemInt(const SceneObj_cls& object, const char* key) {
    // A missing item reads as 0, just like one that holds 0. Other numbers are returned as stored,
    // not reduced to 0 or 1.
    const ConfItem* item = object.FindItem(key);
    return item ? item->GetInt() : 0;
}

// Writes a flag item as one undo step; false when the object has no such item.
bool SetFlagItem(SceneObj_cls& object, const char* key, bool on) {
    ConfItem* item = object.FindItem(key);
    if (!item) return false;
    item->SetValueUndoable(on ? "1" : "0");
    return true;
}

// ---------------------------------------------------------------- Ops

// Creates an object under its default name inside the undo block, then gives
// it the wanted name (the controller ignores a name holding "::" and makes a
// taken one unique); pushes the name the object carries.
template <class Make> int AddNamed(lua_State* L, const wxString& block, const wxString& name, Make make) {
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    // Creation and renaming share this block, so one undo takes back both.
    history.OpenBlock(block);
    wxString made = make();
    SceneObj_cls* object = Scene().mRoot.FindByName(made);
    // No rename is done when the script gave no name or the default name is already the wanted
    // one.
    if (object && !name.empty() && name != made) {
        Scene().RenameObject(made, name);
        // Read back from the object, since the name it ended up with may differ from the one asked
        // for.
        made = object->GetName();
    }
    history.CloseBlock(block);
    // A class this build lacks makes no object: no name to give back.
    PushText(L, object ? made : wxString("None"));
    return 1;
}

int OpsAddPrimitive(lua_State* L) {
    wxString type = ArgWide(L, 1);
    const wxString name = ArgWide(L, 2);
    lua_settop(L, 0);
    // A missing type argument arrives as empty text and falls back to the "Empty" primitive.
    if (type.empty()) type = "Empty";
    const int index = Primitive_cls::TypeIndexOf(type);
    // Capturing by reference is fine here, because AddNamed calls the lambda before it returns.
    return AddNamed(L, "AddPrimitive", name, [&] { return Scene().NewPrimitive(index, wxString()); });
}

int OpsAddLight(lua_State* L) {
    wxString type = ArgWide(L, 1);
    const wxString name = ArgWide(L, 2);
    lua_settop(L, 0);
    // Without a type argument the script gets a parallel light.
    if (type.empty()) type = "ParallelLight";
    const int index = LightSource_cls::TypeIndexOf(type);
    return AddNamed(L, "AddLightSource", name, [&] { return Scene().NewLight(index, wxString()); });
}

int OpsAddEmpty(lua_State* L) {
    const wxString name = ArgWide(L, 1);
    lua_settop(L, 0);
    // Uses type index 0 directly, with no type text to look up, and has an undo block name of its
    // own.
    return AddNamed(L, "AddEmpty", name, [&] { return Scene().NewPrimitive(0, wxString()); });
}

// The objects made by class text; the undo block is "<text> Adding".
int AddObjectByClass(lua_State* L, const char* kindWord) {
    const wxString name = ArgWide(L, 1);
    lua_settop(L, 0);
    // For kindWord "Camera" the undo block is "Camera Adding". The same word selects the class in
    // NewObject, so changing it changes both.
    return AddNamed(L, wxString(kindWord) + " Adding", name,
                    [&] { return Scene().NewObject(kindWord, wxString()); });
}

// Turns a class text into a function of its own, so that one body serves all these kinds and each
// still fits a table entry.
template <const char* Kind> int OpsAddKind(lua_State* L) {
    return AddObjectByClass(L, Kind);
}
// Named arrays are needed because a string literal cannot be a template argument.
constexpr char kCamera[] = "Camera";
constexpr char kMesh[] = "MeshObj";
constexpr char kWorld[] = "World";
constexpr char kVolumeBox[] = "VolumeBox";
constexpr char kParticle[] = "Particle";
constexpr char kStreamline[] = "Streamline";
constexpr char kHeightField[] = "HeightField";

int OpsDeleteObject(lua_State* L) {
    SceneObj_cls* object = FindArgObject(L, 1);
    lua_settop(L, 0);
    if (!object) return 0;
    // Deletion works on the selection, so the object is first made the whole selection; whatever
    // the script had selected before is no longer selected afterwards.
    Scene().SelectObject(object->GetName(), false, true, false);
    Scene().DeleteSelected();
    return 0;
}

int OpsDeselectObject(lua_State* L) {
    const wxString name = ArgWide(L, 1);
    lua_settop(L, 0);
    Scene().DeselectObject(name, true);
    return 0;
}

int OpsSelectObject(lua_State* L) {
    const wxString name = ArgWide(L, 1);
    // Left out, this flag reads as false, and the object replaces the selection instead of joining
    // it.
    const bool add = ReadFlag(L, 2);
    lua_settop(L, 0);
    Scene().SelectObject(name, add, true, false);
    return 0;
}

// ---------------------------------------------------------------- ActiveObj

SceneObj_cls* Active() {
    // Can be null. Callers test the result or hand it to FindGroup, which does.
    return Scene().GetActiveObject();
}

int ActiveDelete(lua_State* L) {
    lua_settop(L, 0);
    SceneObj_cls* object = Active();
    if (!object) return 0;
    // As in OpsDeleteObject, the active object has to become the selection before DeleteSelected
    // can remove it.
    Scene().SelectObject(object->GetName(), false, false, false);
    AppHooks::PostRequest("OUTLINER::TIMELINE");
    Scene().DeleteSelected();
    return 0;
}

// The script gets no result, even when there is no active object; it can read the name that was
// really set with Data.GetActiveObject.
int ActiveRename(lua_State* L) {
    const wxString name = ArgWide(L, 1);
    lua_settop(L, 0);
    if (SceneObj_cls* object = Active()) Scene().RenameObject(object->GetName(), name);
    return 0;
}

int ActiveGetVisibility(lua_State* L) {
    lua_settop(L, 0);
    SceneObj_cls* object = Active();
    // Without an active object the answer is 0, which a script cannot tell from a hidden object.
    return PushInt(L, object ? ItemInt(*object, "Visible=") : 0);
}

int ActiveSetVisibility(lua_State* L) {
    const bool on = ReadFlag(L, 1);
    lua_settop(L, 0);
    SceneObj_cls* object = Active();
    // The result says whether the item was found and written, not the new state: hiding an object
    // returns 1.
    return PushInt(L, object && SetFlagItem(*object, "Visible=", on) ? 1 : 0);
}

int ActiveGetValidity(lua_State* L) {
    lua_settop(L, 0);
    SceneObj_cls* object = Active();
    // Validity is a setting of lights here, so any other object answers 0 without its items being
    // searched.
    return PushInt(L, object && object->IsLight() ? ItemInt(*object, "Valid=") : 0);
}

int ActiveSetValidity(lua_State* L) {
    const bool on = ReadFlag(L, 1);
    lua_settop(L, 0);
    SceneObj_cls* object = Active();
    // The tests run from left to right: the object must exist, then be a light, and only then is
    // the item written.
    return PushInt(L, object && object->IsLight() && SetFlagItem(*object, "Valid=", on) ? 1 : 0);
}

int ActiveGetShy(lua_State* L) {
    lua_settop(L, 0);
    SceneObj_cls* object = Active();
    return PushInt(L, object ? ItemInt(*object, "Shy=") : 0);
}

int ActiveSetShy(lua_State* L) {
    const bool on = ReadFlag(L, 1);
    lua_settop(L, 0);
    SceneObj_cls* object = Active();
    return PushInt(L, object && SetFlagItem(*object, "Shy=", on) ? 1 : 0);
}

int ActiveGetParameterLink(lua_State* L) {
    const wxString groupName = ArgWide(L, 1);
    lua_settop(L, 0);
    const ParamGroup* group = FindGroup(Active(), groupName);
    // Reads the group's item directly, whereas the setter goes through a key path to become an
    // undo step.
    return PushInt(L, group ? group->mLinked.GetInt() : 0);
}

int ActiveSetParameterLink(lua_State* L) {
    const wxString groupName = ArgWide(L, 1);
    const bool on = ReadFlag(L, 2);
    lua_settop(L, 0);
    SceneObj_cls* object = Active();
    // This one test also covers a missing active object, so the object can be dereferenced on the
    // next line.
    if (!FindGroup(object, groupName)) return PushInt(L, 0);
    return PushInt(L, SetParamGroupFlagByPath(GroupPath(*object, groupName), "Linked=", on ? 1 : 0) ? 1 : 0);
}

// ---------------------------------------------------------------- SelectedObject

int SelectedMoveTo(lua_State* L) {
    const wxString target = ArgWide(L, 1);
    // A missing second argument reads as false.
    const bool after = ReadFlag(L, 2);
    lua_settop(L, 0);
    Scene().MoveActiveTo(target, after);
    return 0;
}

int SelectedSetChildTo(lua_State* L) {
    const wxString parent = ArgWide(L, 1);
    lua_settop(L, 0);
    Scene().SetActiveToChild(parent);
    return 0;
}

int SelectedDelete(lua_State* L) {
    lua_settop(L, 0);
    Scene().DeleteSelected();
    return 0;
}

int SelectedSetVisibility(lua_State* L) {
    const bool on = ReadFlag(L, 1);
    lua_settop(L, 0);
    Scene().SetSelectedVisible(on);
    return 0;
}

int SelectedSetValidity(lua_State* L) {
    const bool on = ReadFlag(L, 1);
    lua_settop(L, 0);
    Scene().SetSelectedLightsValid(on);
    return 0;
}

// ---------------------------------------------------------------- Data

// Data.GetName (text): the same text, 7-bit ASCII.
int DataGetName(lua_State* L) {
    const wxString s = ArgWide(L, 1);
    lua_settop(L, 0);
    PushText(L, s);
    return 1;
}

int DataGetActiveObject(lua_State* L) {
    lua_settop(L, 0);
    SceneObj_cls* object = Active();
    // The absence of an object is reported as the text "None", not as nil, so scripts have to
    // compare with that word.
    PushText(L, object ? object->GetName() : wxString("None"));
    return 1;
}

// There are three answers: "None" for an unknown object, the parent's name, or "ROOT" for an
// object with no scene object above it.
int DataGetParent(lua_State* L) {
    SceneObj_cls* object = FindArgObject(L, 1);
    lua_settop(L, 0);
    if (!object) {
        PushText(L, "None");
    } else if (object->mParent && object->mParent->IsSceneObject()) {
        // The cast relies on the IsSceneObject test just made, since mParent can also be a node
        // that is not a scene object.
        PushText(L, static_cast<SceneObj_cls*>(object->mParent)->GetName());
    } else {
        PushText(L, "ROOT");
    }
    return 1;
}

int DataGetChild(lua_State* L) {
    SceneObj_cls* object = FindArgObject(L, 1);
    long long index = 0;
    const bool hasIndex = ArgIndex(L, 2, index);
    lua_settop(L, 0);
    // Child indexes count from 0, so an object with three children accepts 0 to 2. The range is
    // checked on the long long, before the cast to int, so a huge index cannot wrap round to a
    // valid one.
    if (!object || !hasIndex || index < 0 || index >= object->GetChildCount()) {
        PushText(L, "None");
        return 1;
    }
    PushText(L, object->GetChild(static_cast<int>(index))->GetName());
    return 1;
}

int DataGetChildList(lua_State* L) {
    const wxString name = ArgWide(L, 1);
    lua_settop(L, 0);
    const ParentObj_cls* node = &Scene().mRoot;
    // "ROOT" is the word that DataGetParent returns for top-level objects, so a script can feed
    // that answer back in here.
    if (name != "ROOT") node = Scene().mRoot.FindByName(name);
    // An unknown name gives the single text "None", while a known node without children gives no
    // results.
    if (!node) {
        PushText(L, "None");
        return 1;
    }
    wxArrayString names;
    for (int i = 0; i < node->GetChildCount(); ++i)
        names.Add(node->GetChild(i)->GetName());
    return PushTexts(L, names);
}

// Serves the three transform readers. A missing object or group gives no result; otherwise there
// is one number for each value of the group.
int PushGroupValues(lua_State* L, const char* groupName) {
    SceneObj_cls* object = FindArgObject(L, 1);
    lua_settop(L, 0);
    ParamGroup* group = FindGroup(object, groupName);
    if (!group) return 0;
    const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    // Evaluates the group at the current time, unlike GroupGetValueAt, which returns the keyed
    // values at a time the script chooses.
    return PushNumbers(L, group->Evaluate(t, true));
}

int DataGetPosition(lua_State* L) {
    return PushGroupValues(L, "Position");
}
int DataGetRotationEuler(lua_State* L) {
    return PushGroupValues(L, "RotationEuler");
}
int DataGetScale(lua_State* L) {
    return PushGroupValues(L, "Scale");
}

// ---------------------------------------------------------------- ParamGroup

// The object and group of the first two arguments; null when either is missing.
struct GroupArg {
    SceneObj_cls* object = nullptr;
    ParamGroup* group = nullptr;
    // Kept as the script wrote it, because Path needs it after the Lua stack has been cleared.
    wxString name;
    // Dereferences object, so it may be called only once group is known to be non-null; FindGroup
    // never returns a group without an object.
    wxString Path() const { return GroupPath(*object, name); }
};

// Takes arguments 1 and 2 from the stack, so the callers run it before anything else touches the
// arguments.
GroupArg FindGroupArg(lua_State* L) {
    GroupArg g;
    g.object = FindArgObject(L, 1);
    g.name = ArgWide(L, 2);
    g.group = FindGroup(g.object, g.name);
    return g;
}

int GroupGetDimension(lua_State* L) {
    const GroupArg g = FindGroupArg(L);
    lua_settop(L, 0);
    // No result, which a script sees as nil, marks a missing group and keeps it apart from a real
    // count.
    if (!g.group) return 0;
    return PushInt(L, g.group->DimCount());
}

int GroupGetValueAt(lua_State* L) {
    const GroupArg g = FindGroupArg(L);
    double t = 0;
    const bool hasTime = ArgDouble(L, 3, t);
    lua_settop(L, 0);
    // A time that holds no number is treated like a missing group: the script gets no result
    // instead of the values at time 0.
    if (!g.group || !hasTime) return 0;
    return PushNumbers(L, g.group->KeyedValuesAt(t));
}

// Arguments are object, group, time and then one value for each channel, so a group of three
// channels takes six. All of them are checked before the first write; a wrong count or a
// non-number returns 0 and changes nothing.
int GroupSetValueAt(lua_State* L) {
    const GroupArg g = FindGroupArg(L);
    double t = 0;
    const bool hasTime = ArgDouble(L, 3, t);
    std::vector<double> values;
    bool numbers = true;
    for (int i = 4; i <= lua_gettop(L); ++i) {
        double v = 0;
        // ArgDouble stands before the &&, so it still runs after an earlier failure, while one bad
        // argument keeps the flag false to the end.
        numbers = ArgDouble(L, i, v) && numbers;
        values.push_back(v);
    }
    lua_settop(L, 0);
    if (!g.group || !hasTime || !numbers || static_cast<int>(values.size()) != g.group->DimCount())
        return PushInt(L, 0);
    // One block, so that one undo takes back every channel of the call.
    const wxString path = g.Path();
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    history.OpenBlock("SetValueAt");
    for (size_t i = 0; i < values.size(); ++i) {
        Param& channel = g.group->mDims[i];
        // Each channel is given its own full path, the group path plus the channel name, so that
        // the change can be tied to that channel.
        channel.SetValueAtTime(t, values[i], path + "::" + channel.GetName(), -1, 1.0);
    }
    history.CloseBlock("SetValueAt");
    return PushInt(L, 1);
}

// Tells a missing group, which gives no result, from a missing item, which reads as 0.
int GroupGetFlag(lua_State* L, const char* key) {
    const GroupArg g = FindGroupArg(L);
    lua_settop(L, 0);
    if (!g.group) return 0;
    const ConfItem* item = g.group->FindItemByKey(key);
    return PushInt(L, item && item->GetInt() != 0 ? 1 : 0);
}

int GroupSetFlag(lua_State* L, const char* key) {
    const GroupArg g = FindGroupArg(L);
    // A missing third argument reads as false and so clears the flag.
    const bool on = ReadFlag(L, 3);
    lua_settop(L, 0);
    if (!g.group) return PushInt(L, 0);
    // Goes through the key-path edit, so the change is recorded as one undo/redo command pair. A
    // missing group returns 0 here, whereas the getter returns nothing.
    return PushInt(L, SetParamGroupFlagByPath(g.Path(), key, on ? 1 : 0) ? 1 : 0);
}

int GroupGetLink(lua_State* L) {
    return GroupGetFlag(L, "Linked=");
}
int GroupSetLink(lua_State* L) {
    return GroupSetFlag(L, "Linked=");
}
int GroupGetShy(lua_State* L) {
    return GroupGetFlag(L, "Shy=");
}
int GroupSetShy(lua_State* L) {
    return GroupSetFlag(L, "Shy=");
}
int GroupGetUseExpression(lua_State* L) {
    return GroupGetFlag(L, "UseExpr=");
}
int GroupSetUseExpression(lua_State* L) {
    return GroupSetFlag(L, "UseExpr=");
}

int GroupGetExpression(lua_State* L) {
    const GroupArg g = FindGroupArg(L);
    lua_settop(L, 0);
    if (!g.group) return 0;
    // Pushed as UTF-8 and by length, not through PushText, so that characters outside ASCII in an
    // expression are kept.
    const wxScopedCharBuffer utf8 = g.group->mExpression.GetValue().utf8_str();
    lua_pushlstring(L, utf8.data(), utf8.length());
    return 1;
}

int GroupSetExpression(lua_State* L) {
    const GroupArg g = FindGroupArg(L);
    // A missing third argument arrives as empty text, which clears the expression.
    const wxString text = ArgWide(L, 3);
    lua_settop(L, 0);
    if (!g.group) return PushInt(L, 0);
    // The text may have several lines; SetParamGroupTextByPath escapes the line breaks so that it
    // fits in one command.
    return PushInt(L, SetParamGroupTextByPath(g.Path(), "Expression=", text) ? 1 : 0);
}

int GroupGetTimeDependency(lua_State* L) {
    const GroupArg g = FindGroupArg(L);
    lua_settop(L, 0);
    if (!g.group) return 0;
    std::vector<double> flags;
    // The flags come out in the order of mDims, the same order in which GroupSetTimeDependency
    // expects them.
    for (const Param& channel : g.group->mDims)
        flags.push_back(channel.mTimeDepend.GetInt() != 0 ? 1.0 : 0.0);
    return PushNumbers(L, flags);
}

int GroupSetTimeDependency(lua_State* L) {
    const GroupArg g = FindGroupArg(L);
    std::vector<int> flags;
    // Everything from the third argument on is a flag, so a group of three channels needs five
    // arguments.
    for (int i = 3; i <= lua_gettop(L); ++i)
        flags.push_back(ReadFlag(L, i) ? 1 : 0);
    lua_settop(L, 0);
    // Checked before the link is touched, so a wrong number of flags returns 0 and leaves the
    // group as it was.
    if (!g.group || static_cast<int>(flags.size()) != g.group->DimCount()) return PushInt(L, 0);
    // Unlinked for the moment, so that each channel takes its own flag.
    const wxString linked = g.group->mLinked.GetValue();
    // SetParamFlagByPath gives a linked group's channels all the same value: the flags 0, 0, 1
    // would leave every channel at 1, the last call winning. No return may be added between here
    // and the line that restores the old link value, or the group would stay unlinked.
    g.group->mLinked.SetValue("0");
    const wxString path = g.Path();
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    history.OpenBlock("SetTimeDependency");
    // Each call records its own command pair inside the block, so a single undo restores all the
    // flags.
    for (size_t i = 0; i < flags.size(); ++i)
        SetParamFlagByPath(path + "::" + g.group->mDims[i].GetName(), "TimeDepend=", flags[i], false);
    history.CloseBlock("SetTimeDependency");
    // The saved text is put back, not a fixed "1", because the group may not have been linked to
    // begin with.
    g.group->mLinked.SetValue(linked);
    return PushInt(L, 1);
}

// ---------------------------------------------------------------- Object

int ObjectGetShy(lua_State* L) {
    SceneObj_cls* object = FindArgObject(L, 1);
    lua_settop(L, 0);
    // A missing object gives no result here, while ObjectGetVisibility and ObjectGetValid answer 0
    // for it.
    if (!object) return 0;
    return PushInt(L, ItemInt(*object, "Shy=") != 0 ? 1 : 0);
}

int ObjectSetShy(lua_State* L) {
    SceneObj_cls* object = FindArgObject(L, 1);
    const bool on = ReadFlag(L, 2);
    lua_settop(L, 0);
    // Returns 1 when the item was written, whichever way the flag was set, and 0 when the object
    // or the item is missing.
    return PushInt(L, object && SetFlagItem(*object, "Shy=", on) ? 1 : 0);
}

int ObjectGetVisibility(lua_State* L) {
    SceneObj_cls* object = FindArgObject(L, 1);
    lua_settop(L, 0);
    return PushInt(L, object ? ItemInt(*object, "Visible=") : 0);
}

int ObjectSetVisibility(lua_State* L) {
    SceneObj_cls* object = FindArgObject(L, 1);
    const bool on = ReadFlag(L, 2);
    lua_settop(L, 0);
    return PushInt(L, object && SetFlagItem(*object, "Visible=", on) ? 1 : 0);
}

int ObjectGetValid(lua_State* L) {
    SceneObj_cls* object = FindArgObject(L, 1);
    lua_settop(L, 0);
    // As with the active object, anything that is not a light answers 0.
    return PushInt(L, object && object->IsLight() ? ItemInt(*object, "Valid=") : 0);
}

int ObjectSetValid(lua_State* L) {
    SceneObj_cls* object = FindArgObject(L, 1);
    const bool on = ReadFlag(L, 2);
    lua_settop(L, 0);
    return PushInt(L, object && object->IsLight() && SetFlagItem(*object, "Valid=", on) ? 1 : 0);
}

int ObjectGetConfList(lua_State* L) {
    SceneObj_cls* object = FindArgObject(L, 1);
    lua_settop(L, 0);
    if (!object) return 0;
    // The names are returned without their "=", in a form that GetConfItem accepts as its second
    // argument.
    return PushTexts(L, ItemNames(*object));
}

int ObjectGetConfItem(lua_State* L) {
    SceneObj_cls* object = FindArgObject(L, 1);
    const wxString key = ArgWide(L, 2);
    lua_settop(L, 0);
    const ConfItem* item = object ? FindItemLoose(*object, key) : nullptr;
    if (!item) return 0;
    // The value is returned as text even when it is a number; Lua converts it where arithmetic
    // needs it.
    PushText(L, item->GetValue());
    return 1;
}

int ObjectGetAttribList(lua_State* L) {
    SceneObj_cls* object = FindArgObject(L, 1);
    lua_settop(L, 0);
    if (!object) return 0;
    // Each name is a separate result and can be passed to GetAttribConfList or GetAttribConfItem.
    return PushTexts(L, object->GetAttributeNames());
}

int ObjectGetAttribConfList(lua_State* L) {
    SceneObj_cls* object = FindArgObject(L, 1);
    const wxString name = ArgWide(L, 2);
    lua_settop(L, 0);
    const Attribute_cls* attribute = object ? object->FindAttributeByName(name, 0) : nullptr;
    // An unknown object and an unknown attribute end the same way, with no result.
    if (!attribute) return 0;
    return PushTexts(L, ItemNames(*attribute));
}

int ObjectGetAttribConfItem(lua_State* L) {
    SceneObj_cls* object = FindArgObject(L, 1);
    const wxString name = ArgWide(L, 2);
    const wxString key = ArgWide(L, 3);
    lua_settop(L, 0);
    const Attribute_cls* attribute = object ? object->FindAttributeByName(name, 0) : nullptr;
    // Each lookup is made only if the one before it succeeded, so a single null test on the item
    // covers object, attribute and key.
    const ConfItem* item = attribute ? FindItemLoose(*attribute, key) : nullptr;
    if (!item) return 0;
    PushText(L, item->GetValue());
    return 1;
}

// ---------------------------------------------------------------- This

// The group of the running expression, held by the global "ParamGroup".
::ParamGroup* ExpressionGroup(lua_State* L) {
    lua_getglobal(L, "ParamGroup");
    // The type is checked because this global name can hold something else: the console is offered
    // a module also called ParamGroup. Anything but light userdata counts as no group. The pointer
    // itself is used as it is, so whoever sets the global must keep that group alive while the
    // script runs.
    void* p = lua_islightuserdata(L, -1) ? lua_touserdata(L, -1) : nullptr;
    // Takes the global off again, so the stack is as empty as the caller left it.
    lua_pop(L, 1);
    return static_cast<::ParamGroup*>(p);
}

// This.GetValueAt (time): the keyed values of every dim, without the expression.
int ThisGetValueAt(lua_State* L) {
    double t = 0;
    const bool hasTime = ArgDouble(L, 1, t);
    // The argument has to be read before this line, as ExpressionGroup uses the stack for the
    // global.
    lua_settop(L, 0);
    ::ParamGroup* g = ExpressionGroup(L);
    if (!g || !hasTime) return 0;
    return PushNumbers(L, g->KeyedValuesAt(t));
}

// This.GetKeyNum (dim index): the key count of that dim.
int ThisGetKeyNum(lua_State* L) {
    long long i = 0;
    const bool hasIndex = ArgIndex(L, 1, i);
    lua_settop(L, 0);
    ::ParamGroup* g = ExpressionGroup(L);
    // Dim indexes count from 0. The bounds are tested before the cast to size_t, where a negative
    // index would become a very large one.
    if (!g || !hasIndex || i < 0 || i >= g->DimCount()) return 0;
    lua_pushnumber(L, g->mDims[static_cast<size_t>(i)].KeyCount());
    return 1;
}

// Every table entry is made with this macro, so no function is registered without its wrapper. An
// unwrapped one could hand kNoRoom to Lua as if it were a result count.
#define API(name, fn)                                                                                        \
    { name, Guarded<fn> }

} // namespace

LuaSceneApi::LuaSceneApi() = default;
LuaSceneApi::~LuaSceneApi() = default;

// Fills all the tables anew. Pointers obtained from GetTable lead into this storage, so after
// another call they have to be fetched again.
void LuaSceneApi::Register() {
    for (auto& t : mTables)
        t.clear();
    mTables[Ops] = {API("AddPrimitive", OpsAddPrimitive),
                    API("AddLight", OpsAddLight),
                    API("AddEmpty", OpsAddEmpty),
                    API("AddCamera", OpsAddKind<kCamera>),
                    API("AddMesh", OpsAddKind<kMesh>),
                    API("AddWorld", OpsAddKind<kWorld>),
                    API("AddVolumeBox", OpsAddKind<kVolumeBox>),
                    API("AddParticle", OpsAddKind<kParticle>),
                    API("AddStreamline", OpsAddKind<kStreamline>),
                    API("AddHeightField", OpsAddKind<kHeightField>),
                    API("DeleteObject", OpsDeleteObject),
                    API("DeselectObject", OpsDeselectObject),
                    API("SelectObject", OpsSelectObject)};
    mTables[ActiveObj] = {API("Delete", ActiveDelete),
                          API("Rename", ActiveRename),
                          API("GetVisibility", ActiveGetVisibility),
                          API("SetVisibility", ActiveSetVisibility),
                          API("GetValidity", ActiveGetValidity),
                          API("SetValidity", ActiveSetValidity),
                          API("GetShy", ActiveGetShy),
                          API("SetShy", ActiveSetShy),
                          API("GetParameterLink", ActiveGetParameterLink),
                          API("SetParameterLink", ActiveSetParameterLink)};
    mTables[SelectedObject] = {API("MoveTo", SelectedMoveTo), API("SetChildTo", SelectedSetChildTo),
                               API("Delete", SelectedDelete), API("SetVisibility", SelectedSetVisibility),
                               API("SetValidity", SelectedSetValidity)};
    mTables[Data] = {API("GetName", DataGetName),
                     API("GetActiveObject", DataGetActiveObject),
                     API("GetParent", DataGetParent),
                     API("GetChild", DataGetChild),
                     API("GetChildList", DataGetChildList),
                     API("GetPosition", DataGetPosition),
                     API("GetRotationEuler", DataGetRotationEuler),
                     API("GetScale", DataGetScale)};
    // ParamGroup is the table's index here, not the class of the same name.
    mTables[ParamGroup] = {API("GetDimension", GroupGetDimension),
                           API("GetValueAt", GroupGetValueAt),
                           API("SetValueAt", GroupSetValueAt),
                           API("GetLink", GroupGetLink),
                           API("SetLink", GroupSetLink),
                           API("GetShy", GroupGetShy),
                           API("SetShy", GroupSetShy),
                           API("GetUseExpression", GroupGetUseExpression),
                           API("SetUseExpression", GroupSetUseExpression),
                           API("GetExpression", GroupGetExpression),
                           API("SetExpression", GroupSetExpression),
                           API("GetTimeDependency", GroupGetTimeDependency),
                           API("SetTimeDependency", GroupSetTimeDependency)};
    mTables[Object] = {API("GetShy", ObjectGetShy),
                       API("SetShy", ObjectSetShy),
                       API("GetVisibility", ObjectGetVisibility),
                       API("SetVisibility", ObjectSetVisibility),
                       API("GetValid", ObjectGetValid),
                       API("SetValid", ObjectSetValid),
                       API("GetConfList", ObjectGetConfList),
                       API("GetConfItem", ObjectGetConfItem),
                       API("GetAttribList", ObjectGetAttribList),
                       API("GetAttribConfList", ObjectGetAttribConfList),
                       API("GetAttribConfItem", ObjectGetAttribConfItem)};
    mTables[This] = {API("GetValueAt", ThisGetValueAt), API("GetKeyNum", ThisGetKeyNum)};
    // Lua finds the end of a function list by an entry of two nulls. It is added after the
    // assignments above, which replace the whole contents of a table.
    for (auto& t : mTables)
        t.push_back({nullptr, nullptr});
}

const luaL_Reg* LuaSceneApi::GetTable(Table which) const {
    // A table that Register has filled holds at least its end mark, so an empty one means Register
    // has not run yet.
    if (which < 0 || which >= TableCount || mTables[which].empty()) return nullptr;
    return mTables[which].data();
}

// The This table is left out, because its functions work on the group of a running expression,
// found through a global.
void LuaSceneApi::GiveConsoleModules(LuaConsole& console) const {
    const struct {
        const char* name;
        Table table;
    } modules[] = {{"Ops", Ops},   {"Ops.ActiveObj", ActiveObj}, {"Ops.SelectedObject", SelectedObject},
                   {"Data", Data}, {"ParamGroup", ParamGroup},   {"Object", Object}};
    wxArrayString names;
    std::vector<const luaL_Reg*> tables;
    // Names and tables are filled in step, so the same index in both lists belongs to one module.
    for (const auto& m : modules) {
        names.Add(m.name);
        tables.push_back(GetTable(m.table));
    }
    // The table pointers lead into this object, so they are good only while it exists and until
    // Register runs again.
    console.SetModules(names, tables);
}
