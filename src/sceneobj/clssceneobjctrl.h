#pragma once
#include <vector>

#include <wx/string.h>

#include "sceneobj/clsparentobj.h"

class LineSource;
class SceneObj_cls;

// The program-wide scene controller: root of the object tree, active object
// and selection, unique object names, and the scene's owner entry in the
// line dispatcher.
class SceneObjCtrl {
public:
    SceneObjCtrl() = default;
    ~SceneObjCtrl();
    SceneObjCtrl(const SceneObjCtrl&) = delete;
    SceneObjCtrl& operator=(const SceneObjCtrl&) = delete;

    // A name no object in the tree carries.
    wxString MakeUniqueName(const wxString& name) const;
    // Drops the object from the active slot and the selection, deletes it
    // (its subtree with it) and announces "DeleteObject".
    void DeleteObject(SceneObj_cls* object);
    // Every line of the dispatcher: offered to each object of the tree, and
    // the "Obj" verb that addresses one object by name.
    bool ExecuteCommand(LineSource& lines, const wxString& owner, const wxString& rest);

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
    static bool CompareDrawOrder(const struct DrawItem& a, const struct DrawItem& b, const int* groupPriority);
    static void SortDrawItems(std::vector<struct DrawItem>& items);

    ParentObj_cls mRoot{0};
    SceneObj_cls* mActiveObject = nullptr;
    std::vector<SceneObj_cls*> mSelection;
};

// The next numbered form of a name: ".001" appended, or a three-digit suffix
// counted up ("%03d").
wxString MakeUniqueName(const wxString& name);
