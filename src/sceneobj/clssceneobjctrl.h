#pragma once
#include <memory>
#include <unordered_map>
#include <vector>

#include <wx/hashmap.h>
#include <wx/string.h>

#include "core/clsconfitem.h"
#include "core/clsconflistcontainer.h"
#include "sceneobj/clsparentobj.h"

class ConfItem;
class LineSource;
class Param;
class ParamGroup;
class SceneObj_cls;

// The program-wide scene controller: root of the object tree, active object
// and selection, path lookups, unique object names, the scene's undoable
// structure edits and scene-wide key operations, and the scene's owner entry
// in the line dispatcher. Its settings list carries the active object's name
// through project files.
class SceneObjCtrl : public ConfListContainer_cls {
public:
    SceneObjCtrl();
    ~SceneObjCtrl() override;
    SceneObjCtrl(const SceneObjCtrl&) = delete;
    SceneObjCtrl& operator=(const SceneObjCtrl&) = delete;

    // ---- selection ----
    void Clear();
    void ClearSelection();
    void SelectObject(wxString name, bool add, bool notify, bool toggle);
    void DeselectObject(wxString name, bool notify);
    void SortSelectionByTree();
    bool IsSelected(const SceneObj_cls* object) const;
    // Always a selected object of the tree, or null.
    SceneObj_cls* GetActiveObject() const { return mActiveObject; }
    // Objects of the tree, each once.
    const std::vector<SceneObj_cls*>& GetSelection() const { return mSelection; }

    // ---- path lookups ----
    ConfItem* FindConfItemByPath(wxString path) const;
    ParamGroup* FindParamGroupByPath(wxString path) const;
    Param* FindParamByPath(wxString path) const;

    // A name no object in the tree carries ("ROOT", the name of the top
    // level in move texts, counts as taken).
    wxString MakeUniqueName(const wxString& name) const;

    // ---- command dispatcher ----
    // Every line of the dispatcher: the controller's own settings block, then
    // each object of the tree, then the scene verbs.
    bool ExecuteCommand(LineSource& lines, const wxString& owner, const wxString& rest);
    // An object of a class this build does not have is not made; its
    // properties block, when it follows, is taken from lines and reported.
    bool CreateObject(LineSource& lines, const wxString& className, wxString rest);
    // Takes the properties block of the named object when it is the next
    // line; returns the number of lines taken.
    static int SkipPropertiesBlock(LineSource& lines, const wxString& name);
    // The rest of a properties block up to its end line (or before the next
    // object's line when the end is lost); returns the number of lines taken.
    static int SkipPropertiesBody(LineSource& lines);
    bool DeleteByName(const wxString& name, const wxString& rest);
    // Drops the object from the active slot and the selection, deletes it
    // (its subtree with it) and announces "DeleteObject".
    void DeleteObject(std::unique_ptr<SceneObj_cls> object);
    bool RenameCommand(const wxString& name, wxString rest);
    bool MoveCommand(const wxString& name, wxString rest);
    bool SetToChildCommand(const wxString& name, wxString rest);
    bool ReadProperties(LineSource& lines, const wxString& name, const wxString& rest);
    void PlaceObject(SceneObj_cls* object, const wxString& parentName, long index);

    // ---- undoable structure edits ----
    void RecordNewObject(const wxString& name, const wxString& className, const wxString& type);
    wxString NewPrimitive(int typeIndex, const wxString& wantedName);
    wxString NewLight(int typeIndex, const wxString& wantedName);
    wxString NewObject(const wxString& kindWord, const wxString& wantedName);
    void DuplicateSelected();
    void DeleteSelected();
    void RenameObject(const wxString& oldName, wxString newName);
    void MoveActiveTo(const wxString& target, bool after);
    void MoveSelectedTo(const wxString& target, bool after);
    void SetActiveToChild(const wxString& parent);
    void SetSelectedToChild(const wxString& parent);
    void MoveAttributeTo(wxString path, int position);

    // ---- scene-wide key operations and visibility switches ----
    void DeselectKeysExcept(wxString path);
    bool SetKeyTypeFromClick(wxString path, int keyIndex, bool m1, bool m2, bool m3);
    bool SelectKey(wxString path, int keyIndex, bool select, bool keep, double tolerance);
    // The clipboard text of every selected key; CopySelectedKeys puts it on
    // the system clipboard.
    wxString BuildSelectedKeysText();
    void CopySelectedKeys();
    void DeleteSelectedKeys();
    void MoveSelectedKeys(double dt, double dv);
    void SetSelectedVisible(bool visible);
    void ToggleVisible(const wxString& name);
    void SetSelectedLightsValid(bool valid);
    void ToggleLightValid(const wxString& name);

    // ---- project text ----
    // The scene's part of a project file: every top-level object with its
    // subtree, then the controller's block naming the active object.
    void WriteProject(wxString& out);

    // ---- drawing and picking (clssceneobjctrldraw.cpp) ----
    // Draws the whole scene for one view pass and names every drawing for GL
    // selection: name n belongs to entry n of the pick table.
    void GLDraw(const struct DrawPass& pass, const struct ViewState& passView,
                const struct ViewState& nextView, class PickNameTable& pickTable);
    // Draw order: the classes drawn by priority (lights, volume boxes,
    // particles, streamlines, worlds, texts: groups 0 to 5) and all others
    // (group 6). Groups go by their highest draw priority in the draw, higher
    // first, ties in group order; within a group farther items come first.
    static int DrawOrderGroup(const SceneObj_cls& object);
    // True when a is drawn before b; groupPriority holds the seven groups'
    // priorities. A strict weak ordering.
    static bool CompareDrawOrder(const struct DrawItem& a, const struct DrawItem& b,
                                 const int* groupPriority);
    static void SortDrawItems(std::vector<struct DrawItem>& items);

    ParentObj_cls mRoot{0};
    ConfItem mDummy{ConfItemKind_Text};

private:
    // After a pass that shows data during the export playback: an exporting
    // object that the pass did not reach (hidden, merged into another) would
    // keep the playback waiting for ever, so the export stops and says why;
    // so does a run whose exporting object is gone.
    void StopExportsThatWriteNothing(const std::vector<SceneObj_cls*>& objects);
    SceneObj_cls* mActiveObject = nullptr;
    std::vector<SceneObj_cls*> mSelection;

    // The last name MakeUniqueName gave for each name asked: every earlier
    // name of its numbered chain was taken then, and stays taken until a
    // name is freed, so adding many objects of one kind does not walk the
    // chain from its start each time.
    mutable std::unordered_map<wxString, wxString, wxStringHash, wxStringEqual> mUniqueNameHints;
    mutable uint64_t mHintsFreedMark = 0;

    bool PlaceOf(const SceneObj_cls* object, wxString& parent, int& index) const;
    void MoveObjectTo(SceneObj_cls* object, const wxString& target, bool after, int extra);
    void SetObjectToChild(SceneObj_cls* object, const wxString& parent);
    void SetSelectedFlag(const wxString& key, const wxString& blockName, bool on, bool lightsOnly);
    void ToggleFlag(const wxString& name, const wxString& key, bool lightsOnly);
};

// The next numbered form of a name: ".001" appended, or a three-digit suffix
// counted up ("%03d").
wxString MakeUniqueName(const wxString& name);
// Removes a leading "SceneObjCtrl" field and the field after it.
void StripSceneObjCtrlPrefix(wxString& path);
// Type names of primitives and lights by index; "InvalidType" outside.
wxString PrimitiveTypeName(long index);
wxString LightTypeName(long index);

// The scene, owned by the program-wide objects.
inline SceneObjCtrl* gSceneObjCtrl = nullptr;
