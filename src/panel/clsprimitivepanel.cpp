// The property section of a primitive.
#include <wx/intl.h>

#include "core/clschoicevalues.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "sceneobj/object/clsprimitive.h"
#include "panel/clsprimitivepanel.h"
#include "mygl/clstexturecache.h"
#include "panel/clsrowstatuscolour.h"
#include "sceneobj/object/clsmaterial.h"

// The page keeps a reference to the primitive, so the primitive has to outlive the page.
PrimitivePage::PrimitivePage(Primitive_cls& primitive) : ObjectPage(primitive), mObj(primitive) {}

// The choices and the clamp range 0 to 4 are set on the panel just before the AddInputRow call
// they are meant for, so these steps have to keep their order.
MultiInputPanel_cls* PrimitivePage::CreatePrimitivePanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, "Primitive", 0);
    const wxArrayString& names = mObj.TypeNames();
    for (const wxString& n : names)
        panel->pendingChoices.Add(n);
    panel->AddInputRow(&mObj.mType, _("Type"));
    panel->pendingClamp = 1;
    panel->pendingMin = 0;
    panel->pendingMax = 4;
    // The index is kept because UpdatePrimitivePanelState and UpdatePageRows find the row by it;
    // it is -1 until this panel has been built.
    mDepthRow = panel->AddInputRow(&mObj.mSphereDepth, _("Division Depth"));
    panel->AddLineLabel(2, _("Option"));
    panel->AddInputRow(&mObj.mXRay, _("X-Ray"));
    panel->AddInputRow(&mObj.mCastShadow, _("Cast Shadow"));
    panel->BuildLayout();
    // Runs after the layout is built, so that a primitive that is not a sphere starts with the
    // depth row hidden.
    UpdatePrimitivePanelState(*panel);
    return panel;
}

void PrimitivePage::UpdatePrimitivePanelState(MultiInputPanel_cls& panel) const {
    // The sign is tested before the cast, since -1 as size_t would be a huge index.
    if (mDepthRow < 0 || static_cast<size_t>(mDepthRow) >= panel.GetRowCount()) return;
    panel.GetRow(mDepthRow).Show(mObj.mType.GetInt() == PrimitiveType_Sphere);
    panel.Layout();
}

void PrimitivePage::CreateFormatSections(wxWindow* parent, std::vector<ObjectPageSection>& out) {
    out.push_back({CreateInterpolatePanel(parent), "Interpolate", {}});
}

void PrimitivePage::CreatePageSections(wxWindow* parent, std::vector<ObjectPageSection>& out) {
    // UpdatePageRows looks the section up by this same name, so the two strings have to match.
    out.push_back({CreatePrimitivePanel(parent), "Primitive", {}});
}

bool PrimitivePage::UpdatePageRows(MNumPainBase_cls& sections) {
    MultiInputPanel_cls* panel = sections.FindSection("Primitive");
    if (!panel || mDepthRow < 0 || static_cast<size_t>(mDepthRow) >= panel->GetRowCount()) return false;
    // The layout is redone only when Show reports a change, and the caller gets that same result.
    const bool changed = panel->GetRow(mDepthRow).Show(mObj.mType.GetInt() == PrimitiveType_Sphere);
    if (changed) panel->Layout();
    return changed;
}

void PrimitivePage::CreateMaterialSections(wxWindow* parent, std::vector<ObjectPageSection>& out) {
    AddSurfaceMaterialSections(parent, out, true);
}

MaterialTexture_cls* PrimitivePage::MaterialSectionTexture() {
    return &mObj.GetSurfaceMaterial().mTexture;
}

bool PrimitivePage::UpdateMaterialSwatches(MNumPainBase_cls& sections) {
    MultiInputPanel_cls* texture = sections.FindSection("Texture");
    if (!texture) return false;
    const MaterialTexture_cls& tex = mObj.GetSurfaceMaterial().mTexture;
    const wxString path = tex.mTexturePath.GetValue();
    // The path "None" and a missing cache both count as state 1. State 0 gives ok 0 and the
    // "Error" colour, state 2 gives ok 1 with warning 1 and the "Warning" colour, and state 1
    // gives white.
    const int state = path == "None" ? 1 : (gTextureCache ? gTextureCache->Lookup(path) : 1);
    SetRowStatusColour(texture, tex.mPathLine + 1, state != 0 ? 1 : 0, state == 2 ? 1 : 0);
    // The "Coloring" swatches are the page's.
    return false;
}
