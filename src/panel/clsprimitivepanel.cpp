// The property section of a primitive.
#include <wx/intl.h>

#include "core/clschoicevalues.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "sceneobj/object/clsprimitive.h"
#include "panel/clsprimitivepanel.h"

PrimitivePage::PrimitivePage(Primitive_cls& primitive) : ObjectPage(primitive), mObj(primitive) {}

MultiInputPanel_cls* PrimitivePage::CreatePrimitivePanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, "Primitive", 0);
    const wxArrayString& names = mObj.TypeNames();
    for (const wxString& n : names)
        panel->pendingChoices.Add(n);
    panel->AddInputRow(&mObj.mType, _("Type"));
    panel->pendingClamp = 1;
    panel->pendingMin = 0;
    panel->pendingMax = 4;
    mDepthRow = panel->AddInputRow(&mObj.mSphereDepth, _("Division Depth"));
    panel->AddLineLabel(2, _("Option"));
    panel->AddInputRow(&mObj.mXRay, _("X-Ray"));
    panel->AddInputRow(&mObj.mCastShadow, _("Cast Shadow"));
    panel->BuildLayout();
    UpdatePrimitivePanelState(*panel);
    return panel;
}

void PrimitivePage::UpdatePrimitivePanelState(MultiInputPanel_cls& panel) const {
    if (mDepthRow < 0 || static_cast<size_t>(mDepthRow) >= panel.GetRowCount()) return;
    panel.GetRow(mDepthRow).Show(mObj.mType.GetInt() == PrimitiveType_Sphere);
    panel.Layout();
}

void PrimitivePage::CreateFormatSections(wxWindow* parent, std::vector<ObjectPageSection>& out) {
    out.push_back({CreateInterpolatePanel(parent), "Interpolate", {}});
}

void PrimitivePage::CreatePageSections(wxWindow* parent, std::vector<ObjectPageSection>& out) {
    out.push_back({CreatePrimitivePanel(parent), "Primitive", {}});
}

bool PrimitivePage::UpdatePageRows(MNumPainBase_cls& sections) {
    MultiInputPanel_cls* panel = sections.FindSection("Primitive");
    if (!panel || mDepthRow < 0 || static_cast<size_t>(mDepthRow) >= panel->GetRowCount()) return false;
    const bool changed = panel->GetRow(mDepthRow).Show(mObj.mType.GetInt() == PrimitiveType_Sphere);
    if (changed) panel->Layout();
    return changed;
}
