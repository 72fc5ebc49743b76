#pragma once
// The side panel at the right of every 3D view: four collapsible sections
// that show and edit the view, the active object's transform, the camera
// binding and the display settings by number.
#include <wx/arrstr.h>

#include "panel/clshookitem.h"
#include "panel/clsmnumpainbase.h"

class MultiInputPanel_cls;
class View3D_cls;

class GLNumericalPanel_cls : public MNumPainBase_cls, public HookItem_cls {
public:
    GLNumericalPanel_cls(View3D_cls* owner, const wxSize& size);
    ~GLNumericalPanel_cls() override;

    // Shows and hides rows to fit the current settings.
    void UpdateRows();
    // An edit of the view's own items: the view refreshes.
    void OnViewEdited(wxCommandEvent& event);
    // An edit of the object rows: written into the active object.
    void OnObjectEdited(wxCommandEvent& event);
    void OnHook1(wxCommandEvent& event) override { OnViewEdited(event); }
    void OnHook2(wxCommandEvent& event) override { OnObjectEdited(event); }

    // Names of the closed sections; the view's "ColsedItem=" is bound to it.
    wxArrayString closedSections;
    MultiInputPanel_cls* viewSection = nullptr;
    MultiInputPanel_cls* objectSection = nullptr;
    MultiInputPanel_cls* displaySection = nullptr;
    MultiInputPanel_cls* cameraSection = nullptr;
    int angleLine = -1, sizeLine = -1, pivotRow = -1;
    int objectPosRow = -1, objectRotRow = -1, objectScaleRow = -1, quaternionRow = -1;
    int cameraRow = -1, lockRow = -1, cameraTypeRow = -1, firstBufferRow = -1;

private:
    View3D_cls* view = nullptr;
};
