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

    ParentObj_cls mRoot{0};
    SceneObj_cls* mActiveObject = nullptr;
    std::vector<SceneObj_cls*> mSelection;
};

// The next numbered form of a name: ".001" appended, or a three-digit suffix
// counted up ("%03d").
wxString MakeUniqueName(const wxString& name);
