#include "sceneobj/clssceneobjctrl.h"

#include <algorithm>

#include "app/clsmaincontroller.h"
#include "core/clsnumtext.h"
#include "core/clstokenizer.h"
#include "misc/clsglobalobjects.h"
#include "sceneobj/clssceneobj.h"

SceneObjCtrl::~SceneObjCtrl() {
    mSelection.clear();
    mActiveObject = nullptr;
    mRoot.DeleteChildren();
}

wxString MakeUniqueName(const wxString& name) {
    const int dot = name.Find('.', true);
    if (dot == wxNOT_FOUND) return name + ".001";
    const wxString suffix = name.Mid(static_cast<size_t>(dot) + 1);
    if (suffix.length() == 3) {
        const std::string ascii = NumText::ToAscii(suffix);
        char* end = nullptr;
        const long n = NumText::ParseLong(ascii.c_str(), &end);
        if (end && *end == '\0' && wxString::Format("%03ld", n) == suffix)
            return name.Left(static_cast<size_t>(dot) + 1) + wxString::Format("%03ld", n + 1);
    }
    return name + ".001";
}

wxString SceneObjCtrl::MakeUniqueName(const wxString& name) const {
    wxString candidate = name;
    while (mRoot.IsNameUsed(candidate, nullptr))
        candidate = ::MakeUniqueName(candidate);
    return candidate;
}

void SceneObjCtrl::DeleteObject(SceneObj_cls* object) {
    if (!object) return;
    const wxString name = object->GetName();
    if (mActiveObject == object) mActiveObject = nullptr;
    mSelection.erase(std::remove(mSelection.begin(), mSelection.end(), object), mSelection.end());
    delete object;
    if (gMainController) gMainController->Broadcast("DeleteObject", name);
}

bool SceneObjCtrl::ExecuteCommand(LineSource& lines, const wxString& owner, const wxString& rest) {
    std::vector<SceneObj_cls*> objects;
    mRoot.Flatten(objects);
    for (SceneObj_cls* object : objects) {
        if (!object->ExecuteCommand(lines, owner, rest)) continue;
        if (gMainController)
            gMainController->PostRequest("OUTLINER::CONSOLE::VIEW3D::PROPERTY_OBJECT::PROPERTY_MATERIAL::"
                                         "PROPERTY_MODIFIER::PROPERTY_DATAPROC");
        return true;
    }
    if (owner != "SceneObjCtrl") return false;
    wxString r = rest;
    const wxString verb = TakeFirstToken(r, "::");
    const wxString name = TakeFirstToken(r, "::");
    bool done = false;
    if (verb == "Obj") {
        if (SceneObj_cls* object = mRoot.FindByName(name)) {
            const wxString subOwner = TakeFirstToken(r, "::");
            done = object->ExecuteCommand(lines, subOwner, r);
        }
    }
    if (done && gMainController)
        gMainController->PostRequest(
            "OUTLINER::TIMELINE::CONSOLE::GRAPH::COLOR_CURVE::VIEW3D::PROPERTY_OBJECT::"
            "PROPERTY_MATERIAL::PROPERTY_MODIFIER::PROPERTY_DATAPROC");
    return true;
}
