#include "panel/clsobjectpage.h"

#include "panel/clsmultiinputpanel.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "panel/clsparticlepanel.h"
#include "sceneobj/object/clscamera.h"
#include "panel/clscamerapanel.h"
#include "sceneobj/object/clscustomgrid.h"
#include "panel/clscustomgridpanel.h"
#include "sceneobj/object/clslightsource.h"
#include "panel/clslightsourcepanel.h"
#include "sceneobj/object/clsmeshobj.h"
#include "panel/clsmeshobjpanel.h"
#include "sceneobj/object/clsprimitive.h"
#include "panel/clsprimitivepanel.h"
#include "sceneobj/object/clstextobj.h"
#include "panel/clstextobjpanel.h"
#include "sceneobj/object/clsworld.h"
#include "panel/clsworldpanel.h"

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

namespace {
// An object whose class name claims a kind but whose type is another gets
// no page of that kind.
template <class Page, class Object> std::unique_ptr<ObjectPage> MakePage(SceneObj_cls& object) {
    auto* typed = dynamic_cast<Object*>(&object);
    if (!typed) return nullptr;
    return std::make_unique<Page>(*typed);
}
} // namespace

const std::vector<ObjectPageRow>& ObjectPageRows() {
    static const std::vector<ObjectPageRow> rows = {
        {"Camera_cls", &MakePage<CameraPage, Camera_cls>},
        {"World_cls", &MakePage<WorldPage, World_cls>},
        {"LightSource_cls", &MakePage<LightSourcePage, LightSource_cls>},
        {"Primitive_cls", &MakePage<PrimitivePage, Primitive_cls>},
        {"MeshObj_cls", &MakePage<MeshObjPage, MeshObj_cls>},
        {"TextObj_cls", &MakePage<TextObjPage, TextObj_cls>},
        {"CustomGrid_cls", &MakePage<CustomGridPage, CustomGrid_cls>},
        {"Particle_cls", &MakePage<ParticlePage, Particle_cls>},
    };
    return rows;
}

std::unique_ptr<ObjectPage> ObjectPage::Create(SceneObj_cls& object) {
    for (const ObjectPageRow& row : ObjectPageRows())
        if (object.IsClass(row.className))
            if (std::unique_ptr<ObjectPage> page = row.create(object)) return page;
    return std::make_unique<ObjectPage>(object);
}
