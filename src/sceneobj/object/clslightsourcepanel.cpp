// The property section of a light source.
#include <wx/intl.h>

#include "panel/clsmultiinputpanel.h"
#include "sceneobj/object/clslightsource.h"

// The row numbers of the fade distance, spot and cubic map rows are kept because
// UpdateLightPanelState shows or hides rows by them; it is called last, once the rows exist.
MultiInputPanel_cls* LightSource_cls::CreateLightPanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, "LightSource", 0);
    panel->AddLineLabel(2, _("Type/Fade"));
    // The order of the texts must follow the stored type numbers: 0 parallel, 1 point, 2 spot.
    const wxString types[3] = {_("Parallel Light"), _("Point Light"), _("SpotLight")};
    panel->AppendTexts(3, types);
    panel->AddInputRow(&mType, "");
    const wxString fades[3] = {_("No Fade"), _("power 1"), _("power 2")};
    panel->AppendTexts(3, fades);
    panel->AddInputRow(&mFadeType, "");
    mFadeDistanceRow = panel->AddInputRow(&mFadeDistance, _("Fade Distance"));
    mSpotLine = panel->AddLineLabel(2, _("Spot Angle/Exp."));
    panel->AddInputRow(&mSpotAngle, "");
    panel->AddInputRow(&mSpotExponent, "");
    panel->pendingClamp = 1;
    panel->pendingMin = 0;
    panel->pendingMax = 10;
    panel->pendingStep = 1;
    panel->AddInputRow(&mSoftSize, _("Soft Size"));
    panel->AddLineLabel(2, _("Option"));
    panel->AddInputRow(&mXRay, _("X-Ray"));
    panel->AddInputRow(&mCastShadow, _("Cast Shadow"));
    mCubicMapLine = panel->AddLineLabel(1, " ");
    panel->AddInputRow(&mCubicMap, _("Use Cubic Map"));
    panel->BuildLayout();
    UpdateLightPanelState(*panel);
    return panel;
}

void LightSource_cls::UpdateLightPanelState(MultiInputPanel_cls& panel) const {
    const long long type = mType.GetInt();
    // A number outside the panel's rows is ignored, so GetRow is called only with a valid one.
    auto show = [&panel](int row, bool on) {
        if (row >= 0 && static_cast<size_t>(row) < panel.GetRowCount()) panel.GetRow(row).Show(on);
    };
    // A spot light shows both the cubic map and spot rows, a point light only the cubic map row,
    // and a parallel light neither.
    show(mCubicMapLine, type != 0);
    show(mSpotLine, type == 2);
    show(mFadeDistanceRow, mFadeType.GetInt() != 0);
    panel.Layout();
}
