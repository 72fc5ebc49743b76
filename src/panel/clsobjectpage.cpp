/*
 * Holds the base behaviour of an object's property page and the call that chooses between it and a
 * kind's own page. Create asks the factory by class name, and the base page stands in when that
 * gives nothing. Most hooks here add no section, find no item or report no change, so a kind
 * overrides just what it shows. The material hooks do more: they build sections from the object's
 * surface material, and the row update later finds the texture section by the name it was pushed
 * under.
 */
#include "panel/clsobjectpage.h"

#include "panel/clsmaterialsections.h"
#include "panel/clsmultiinputpanel.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/object/clsmaterial.h"
#include "panel/clsmnumpainbase.h"
#include "sceneobj/object/clsmaterialtexture.h"

// The class name is copied, so GetKind() still answers after the object is gone.
ObjectPage::ObjectPage(SceneObj_cls& object) : mObject(&object), mKind(object.GetClassName()) {}

ObjectPage::~ObjectPage() = default;

MultiInputPanel_cls* ObjectPage::CreateInterpolatePanel(wxWindow* parent) {
    // Recorded in the undo history: an edit left out of it would leave the
    // project looking unchanged, and closing would not offer to save it.
    auto* panel = new MultiInputPanel_cls(parent, "Interpolate", 0);
    panel->AddLineLabel(1, " ");
    panel->AddInputRow(&mObject->mUseImageInterp, "Use Image Interpolation");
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

// The surface material's options; kinds with a texture section or another
// material show theirs.
void ObjectPage::CreateMaterialSections(wxWindow* parent, std::vector<ObjectPageSection>& out) {
    AddSurfaceMaterialSections(parent, out, false);
}

void ObjectPage::AddSurfaceMaterialSections(wxWindow* parent, std::vector<ObjectPageSection>& out,
                                            bool texture) {
    Material_cls* material = SurfaceMaterialOf(*mObject);
    // An object without a surface material gets neither section.
    if (!material) return;
    if (texture) {
        int pathLine = -1;
        out.push_back({MaterialSections::Texture(material->mTexture, parent, pathLine), "Texture", {}});
    }
    out.push_back({MaterialSections::Option(material->mOption, parent, true), "Option", {}});
}

ConfItem* ObjectPage::SurfaceLinkItem() {
    Material_cls* material = SurfaceMaterialOf(*mObject);
    return material ? &material->mLink : nullptr;
}

// "Material.Option" and "LineProperty" give true; "Material.Common" and "Texture" give false.
bool ObjectPage::MaterialSectionIsMirrored(const wxString& sectionName) const {
    return (sectionName.StartsWith("Material.") && sectionName != "Material.Common") ||
           sectionName == "LineProperty";
}

MaterialTexture_cls* ObjectPage::MaterialSectionTexture() {
    return nullptr;
}

// Does nothing until a kind overrides MaterialSectionTexture(), since the base returns null there.
bool ObjectPage::UpdateMaterialRows(MNumPainBase_cls& sections) {
    return UpdateTextureRows(sections, true);
}

bool ObjectPage::UpdateTextureRows(MNumPainBase_cls& sections, bool mapping) {
    MultiInputPanel_cls* texture = sections.FindSection("Texture");
    MaterialTexture_cls* tex = MaterialSectionTexture();
    if (!texture || !tex) return false;
    const bool set = tex->mTexturePath.GetValue() != "None";
    // This row is greyed rather than hidden, so it does not count as a change of layout.
    EnableRow(texture, tex->mPathLine + 3, set);
    bool changed = ShowRow(texture, tex->mOffsetLine, set);
    // The |= calls ShowRow each time; a short-circuiting || would leave later rows as they were
    // once one had changed.
    changed |= ShowRow(texture, tex->mInterpolateLine, set);
    changed |= ShowRow(texture, tex->mMappingRow, set && mapping);
    if (changed) texture->Layout();
    return changed;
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
    // MakeObjectPage also answers null when the object's type does not fit its class name; that
    // case ends at the base page too, so the caller gets a page either way.
    if (std::unique_ptr<ObjectPage> page = ObjectPageFactory::Create(object.GetClassName(), object))
        return page;
    return std::make_unique<ObjectPage>(object);
}
