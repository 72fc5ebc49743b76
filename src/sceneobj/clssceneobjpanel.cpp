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

// A class that shows nothing on the object page keeps these.
void SceneObj_cls::CreatePageSections(wxWindow*, std::vector<ObjectPageSection>&) {}
void SceneObj_cls::PullPageValues(double) {}
bool SceneObj_cls::UpdatePageRows(MNumPainBase_cls&) {
    return false;
}
void SceneObj_cls::ApplyPageValues() {}
void SceneObj_cls::AfterPageRefresh(MNumPainBase_cls&) {}
bool SceneObj_cls::DescribeFileChoice(int, ObjectPageFileChoice&) {
    return false;
}
ConfItem* SceneObj_cls::PickTargetItem(const wxString&) {
    return nullptr;
}
ConfItem* SceneObj_cls::FontItem(int) {
    return nullptr;
}
ConfItem* SceneObj_cls::PageColourItem(int) {
    return nullptr;
}
bool SceneObj_cls::RunPageCommand(int) {
    return false;
}
