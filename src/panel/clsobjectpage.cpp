#include "panel/clsobjectpage.h"

#include "panel/clsmultiinputpanel.h"
#include "sceneobj/clssceneobj.h"

ObjectPage::ObjectPage(SceneObj_cls& object) : mObject(object), mKind(object.GetClassName()) {}

ObjectPage::~ObjectPage() = default;

MultiInputPanel_cls* ObjectPage::CreateInterpolatePanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, "Interpolate", 1);
    panel->AddLineLabel(1, " ");
    panel->AddInputRow(&mObject.mUseImageInterp, "Use Image Interpolation");
    panel->BuildLayout();
    return panel;
}

// A class that shows nothing on the object page keeps these.
void ObjectPage::CreatePageSections(wxWindow*, std::vector<ObjectPageSection>&) {}

void ObjectPage::CreateFormatSections(wxWindow*, std::vector<ObjectPageSection>&) {}

void ObjectPage::CreateInfoSections(wxWindow*, std::vector<ObjectPageSection>&) {}

wxString ObjectPage::InfoText() {
    return "Empty";
}
void ObjectPage::PullPageValues(double) {}
bool ObjectPage::UpdatePageRows(MNumPainBase_cls&) {
    return false;
}
void ObjectPage::ApplyPageValues() {}
void ObjectPage::AfterPageRefresh(MNumPainBase_cls&) {}
bool ObjectPage::DescribeFileChoice(int, ObjectPageFileChoice&) {
    return false;
}
ConfItem* ObjectPage::PickTargetItem(const wxString&) {
    return nullptr;
}
ConfItem* ObjectPage::FontItem(int) {
    return nullptr;
}
ConfItem* ObjectPage::PageColourItem(int) {
    return nullptr;
}
bool ObjectPage::RunPageCommand(int) {
    return false;
}

std::unique_ptr<ObjectPage> ObjectPage::Create(SceneObj_cls& object) {
    if (std::unique_ptr<ObjectPage> page = ObjectPageFactory::Create(object.GetClassName(), object))
        return page;
    return std::make_unique<ObjectPage>(object);
}
