// The property section of a primitive.
#include <wx/intl.h>

#include "panel/clsmultiinputpanel.h"
#include "sceneobj/object/clsprimitive.h"

MultiInputPanel_cls* Primitive_cls::CreatePrimitivePanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, "Primitive", 0);
    const wxArrayString& names = TypeNames();
    for (const wxString& n : names)
        panel->pendingChoices.Add(n);
    panel->AddInputRow(&mType, _("Type"));
    // The pending limits are set before the row they belong to. They keep the depth within 0 to 4,
    // the same range to which DrawShape clamps it.
    panel->pendingClamp = 1;
    panel->pendingMin = 0;
    panel->pendingMax = 4;
    mDepthRow = panel->AddInputRow(&mSphereDepth, _("Division Depth"));
    panel->AddLineLabel(2, _("Option"));
    panel->AddInputRow(&mXRay, _("X-Ray"));
    panel->AddInputRow(&mCastShadow, _("Cast Shadow"));
    panel->BuildLayout();
    // Needs mDepthRow, so it can only follow the row's creation.
    UpdatePrimitivePanelState(*panel);
    return panel;
}

void Primitive_cls::UpdatePrimitivePanelState(MultiInputPanel_cls& panel) const {
    if (mDepthRow < 0 || static_cast<size_t>(mDepthRow) >= panel.GetRowCount()) return;
    // Index 2 is "Sphere", the only shape whose mesh depends on the depth.
    panel.GetRow(mDepthRow).Show(mType.GetInt() == 2);
    panel.Layout();
}
