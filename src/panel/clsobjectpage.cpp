#include "panel/clsobjectpage.h"

#include "panel/clsmultiinputpanel.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/object/clsmaterial.h"
#include "sceneobj/object/clsmaterialcustomgrid.h"

ObjectPage::ObjectPage(SceneObj_cls& object) : mObject(object), mKind(object.GetClassName()) {}

ObjectPage::~ObjectPage() = default;

MultiInputPanel_cls* ObjectPage::CreateInterpolatePanel(wxWindow* parent) {
    // Recorded in the undo history: an edit left out of it would leave the
    // project looking unchanged, and closing would not offer to save it.
    auto* panel = new MultiInputPanel_cls(parent, "Interpolate", 0);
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

// The surface material's sections, for every kind whose material is one:
// the texture of primitives and height fields, the options of all; a grid
// material shows its own rows and options.
void ObjectPage::CreateMaterialSections(wxWindow* parent, std::vector<ObjectPageSection>& out) {
    Attribute_cls* attribute = mObject.GetMaterial();
    if (auto* material = dynamic_cast<Material_cls*>(attribute)) {
        if (mKind == "Primitive_cls" || mKind == "HeightField_cls") {
            int pathLine = -1;
            out.push_back({material->mTexture.CreateTexturePanel(parent, pathLine), "Texture", {}});
        }
        out.push_back({material->mOption.CreateOptionPanel(parent, true), "Option", {}});
    } else if (auto* grid = dynamic_cast<MaterialCustomGrid_cls*>(attribute)) {
        out.push_back({grid->CreateMaterialPanel(parent, "Material"), "Material", {}});
        out.push_back({grid->mOption.CreateOptionPanel(parent, true), "Option", {}});
    }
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
