// The object's own rows on the format page of the property panel.
#include "panel/clsmultiinputpanel.h"
#include "sceneobj/clssceneobj.h"

MultiInputPanel_cls* SceneObj_cls::CreateInterpolatePanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, "Interpolate", 1);
    panel->AddLineLabel(1, " ");
    panel->AddInputRow(&mUseImageInterp, "Use Image Interpolation");
    panel->BuildLayout();
    return panel;
}
