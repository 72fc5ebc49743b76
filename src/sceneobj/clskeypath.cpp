/*
 * Finds the scene or filter object behind a key path and runs selection, key-type and setting
 * edits on it. A setting edit looks the group up, builds a command prefix, reads the old value as
 * text and gives the undo history an undo/redo pair, whose redo makes the change. Nothing is kept
 * between calls; the scene controller, filter controller and undo history are program-wide objects
 * that must exist before an edit runs.
 */
#include "sceneobj/clskeypath.h"

#include "core/clsconfitem.h"
#include "core/clsrequire.h"
#include "core/clstokenizer.h"
#include "core/clsundohistory.h"
#include "filter/clsfilterctrl.h"
#include "param/clsattribute.h"
#include "param/clsparam.h"
#include "param/clsparamgroup.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"

namespace {
const char* const kSceneFilter = "Scene Filter";

// The callers do not write the setting themselves, so the redo text has to be a complete command
// holding the new value.
void RecordAndRedo(const wxString& undo, const wxString& redo) {
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    history.Record(undo, redo);
    history.Redo();
}

// 0 or 1 from a flag item's text.
int FlagOf(const ConfItem* item) {
    // The && binds before the ?:, so a null item gives 0 and a stored 2 gives 1.
    return item && item->GetInt() != 0 ? 1 : 0;
}

// The channel settings that the editors switch.
const ConfItem* ChannelItem(const Param& channel, const wxString& key) {
    // Keys are compared whole, with their "=", as in "TimeDepend=". The list holds pointers, so
    // the result points into the channel and lives as long as it does.
    for (const ConfItem* item : {&channel.mTimeDepend, &channel.mLocked, &channel.mExtrapolate})
        if (item->GetKey() == key) return item;
    // An unknown key gives null, which FlagOf reads as 0.
    return nullptr;
}

wxString Decimal(int v) {
    return wxString::Format("%d", v);
}
} // namespace

ParamGroup* FindParamGroupByPath(const wxString& path) {
    // The path goes to both lookups unchanged, and the filters are asked only when the scene has
    // no match.
    ParamGroup* group = REQUIRE_GLOBAL(gSceneObjCtrl).FindParamGroupByPath(path);
    if (!group) group = REQUIRE_GLOBAL(gFilterCtrl).FindParamGroup(path);
    return group;
}

Param* FindParamByPath(const wxString& path) {
    wxString scenePath = path;
    // Strips a copy, because the filter lookup below needs the path as it was given.
    StripSceneObjCtrlPrefix(scenePath);
    Param* param = REQUIRE_GLOBAL(gSceneObjCtrl).FindParamByPath(scenePath);
    if (!param) param = REQUIRE_GLOBAL(gFilterCtrl).FindParam(path);
    return param;
}

void DeselectKeysExceptPath(const wxString& path) {
    REQUIRE_GLOBAL(gSceneObjCtrl).DeselectKeysExcept(path);
    FilterCtrl& filters = REQUIRE_GLOBAL(gFilterCtrl);
    // A filter compares the first field with its own name, so a filter path
    // loses its list prefix first; otherwise the kept group would be cleared too.
    wxString filterPath = path;
    const wxString first = TakeFirstToken(filterPath, "::");
    // The first field is already cut off here, so a path such as "Box::Position" is put back
    // whole.
    if (first != kSceneFilter && first != "FilterCtrl") filterPath = path;
    for (int i = 0; i < filters.GetCount(); ++i)
        filters.GetFilter(i)->DeselectKeysExcept(filterPath);
}

// The first field alone picks the owner; a lookup that fails there is not tried on the other side.
bool SetKeyTypeFromClickByPath(wxString path, int keyIndex, bool m1, bool m2, bool m3) {
    const wxString first = TakeFirstToken(path, "::");
    if (first != kSceneFilter)
        return REQUIRE_GLOBAL(gSceneObjCtrl).SetKeyTypeFromClick(first + "::" + path, keyIndex, m1, m2, m3);
    Param* param = REQUIRE_GLOBAL(gFilterCtrl).FindParam(path);
    // With all three flags false a filter key is left alone and the call reports no change.
    if (!param || (!m1 && !m2 && !m3)) return false;
    // Commands name the filter list differently from paths: "Scene Filter::Glare::Strength" is
    // passed on as "FilterCtrl::Glare::Strength".
    return param->ToggleKeyType("FilterCtrl::" + path, keyIndex, m1, m2, m3);
}

// Splits on the first field as SetKeyTypeFromClickByPath does, and puts that field back for the
// scene, which expects the full path.
bool SelectKeyByPath(wxString path, int keyIndex, bool select, bool keep, double tolerance) {
    const wxString first = TakeFirstToken(path, "::");
    if (first != kSceneFilter)
        return REQUIRE_GLOBAL(gSceneObjCtrl)
            .SelectKey(first + "::" + path, keyIndex, select, keep, tolerance);
    Param* param = REQUIRE_GLOBAL(gFilterCtrl).FindParam(path);
    return param && param->SelectKey(keyIndex, select, keep, tolerance);
}

void SetSelectedKeysTypeAll(int type, double ease) {
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    SceneObjCtrl& scene = REQUIRE_GLOBAL(gSceneObjCtrl);
    FilterCtrl& filters = REQUIRE_GLOBAL(gFilterCtrl);
    // The outer block holds the scene block and the filter block, so both belong to one undo step.
    // Each block is closed with the text that opened it, the inner ones first.
    history.OpenBlock("SetSelectedTLKeyType_Main");
    history.OpenBlock("SetSelectedTLKeyType");
    for (int i = 0; i < scene.mRoot.GetChildCount(); ++i)
        scene.mRoot.GetChild(i)->SetSelectedKeysType(type, ease);
    history.CloseBlock("SetSelectedTLKeyType");
    history.OpenBlock("SetSelectedTLKeyType_Filter");
    for (int i = 0; i < filters.GetCount(); ++i)
        filters.GetFilter(i)->SetSelectedKeysType("FilterCtrl", type, ease);
    history.CloseBlock("SetSelectedTLKeyType_Filter");
    history.CloseBlock("SetSelectedTLKeyType_Main");
}

// Takes the path by value because it consumes it field by field. The result ends in "::", so
// callers append a key or a channel name directly: "Box::Position::X" gives
// "SceneObjCtrl::Obj::Box::Position::" for a group named Position.
wxString BuildParamCommandPrefix(wxString path) {
    ParamGroup* group = FindParamGroupByPath(path);
    if (!group) return wxString();
    wxString field = TakeFirstToken(path, "::");
    if (field == kSceneFilter) {
        const wxString filter = TakeFirstToken(path, "::");
        return "FilterCtrl::" + filter + "::" + group->GetName() + "::";
    }
    // The long form has two leading fields, "SceneObjCtrl" and "Obj"; the object name is the
    // third. In the short form the first field is already the object.
    if (field == "SceneObjCtrl") {
        TakeFirstToken(path, "::");
        field = TakeFirstToken(path, "::");
    }
    const wxString object = "SceneObjCtrl::Obj::" + field + "::";
    const wxString second = TakeFirstToken(path, "::");
    // These three groups belong to the object itself. For others the second field is an attribute,
    // so "Box::Material::Diffuse::R" gives "SceneObjCtrl::Obj::Box::Material::Diffuse::".
    if (second == "Position" || second == "RotationEuler" || second == "Scale")
        return object + group->GetName() + "::";
    return object + second + "::" + group->GetName() + "::";
}

bool SetParamGroupFlagByPath(const wxString& path, const wxString& key, int value) {
    ParamGroup* group = FindParamGroupByPath(path);
    if (!group) return false;
    const wxString prefix = BuildParamCommandPrefix(path) + key;
    // The key brings its own "=", so switching "Linked=" on records a command ending in "Linked=0"
    // for undo and one ending in "Linked=1" for redo. A missing item counts as 0.
    RecordAndRedo(prefix + Decimal(FlagOf(group->FindItemByKey(key))), prefix + Decimal(value));
    return true;
}

bool SetParamGroupTextByPath(const wxString& path, const wxString& key, wxString text) {
    ParamGroup* group = FindParamGroupByPath(path);
    if (!group) return false;
    const ConfItem* item = group->FindItemByKey(key);
    wxString old = item ? item->GetValue() : wxString();
    // A command is one line.
    old.Replace("\n", "\\n");
    text.Replace("\n", "\\n");
    const wxString prefix = BuildParamCommandPrefix(path) + key;
    RecordAndRedo(prefix + old, prefix + text);
    return true;
}

// A linked group changes all its channels together; otherwise only the channel named by the last
// path field changes. The value must be 0 or 1, as it is compared with what FlagOf returns.
void SetParamFlagByPath(const wxString& path, const wxString& key, int value, bool selectedOnly) {
    ParamGroup* group = FindParamGroupByPath(path);
    if (!group) return;
    const wxString prefix = BuildParamCommandPrefix(path);
    auto pair = [&](Param& channel) {
        const wxString head = prefix + channel.GetName() + "::" + key;
        RecordAndRedo(head + Decimal(FlagOf(ChannelItem(channel, key))), head + Decimal(value));
    };
    if (!group->IsLinked()) {
        Param* channel = group->FindParam(GetLastToken(path, "::"));
        if (!channel || (selectedOnly && !channel->HasSelectedKey())) return;
        pair(*channel);
        return;
    }
    // For a linked group the selection is tested on the group as a whole, not channel by channel.
    if (selectedOnly && !group->HasSelectedKey()) return;
    bool allSet = true;
    for (Param& channel : group->mDims)
        if (FlagOf(ChannelItem(channel, key)) != value) allSet = false;
    // Leaves before a block is opened, so a call that changes nothing adds no undo step. If one
    // channel differs, a pair is recorded for every channel.
    if (allSet) return;
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    history.OpenBlock(prefix);
    for (Param& channel : group->mDims)
        pair(channel);
    history.CloseBlock(prefix);
}
