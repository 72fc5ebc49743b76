// The property section of a light source.
#include <wx/intl.h>

#include "core/clschoicevalues.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "param/clsparamgroup.h"
#include "sceneobj/object/clslightsource.h"
#include "panel/clslightsourcepanel.h"
#include "sceneobj/object/clsmateriallight.h"

LightSourcePage::LightSourcePage(LightSource_cls& light) : ObjectPage(light), mObj(light) {}

// The order of the choice texts has to match the stored numbers: the first fade text stands for 0,
// which UpdateLightPanelState reads as no fade. The row numbers kept here are what that method and
// CreatePageSections rely on later.
MultiInputPanel_cls* LightSourcePage::CreateLightPanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, "LightSource", 0);
    panel->AddLineLabel(2, _("Type/Fade"));
    const wxString types[3] = {_("Parallel Light"), _("Point Light"), _("SpotLight")};
    panel->AppendTexts(3, types);
    panel->AddInputRow(&mObj.mType, "");
    const wxString fades[3] = {_("No Fade"), _("power 1"), _("power 2")};
    panel->AppendTexts(3, fades);
    panel->AddInputRow(&mObj.mFadeType, "");
    mFadeDistanceRow = panel->AddInputRow(&mObj.mFadeDistance, _("Fade Distance"));
    mSpotLine = panel->AddLineLabel(2, _("Spot Angle/Exp."));
    panel->AddInputRow(&mObj.mSpotAngle, "");
    panel->AddInputRow(&mObj.mSpotExponent, "");
    panel->pendingClamp = 1;
    panel->pendingMin = 0;
    panel->pendingMax = 10;
    panel->pendingStep = 1;
    panel->AddInputRow(&mObj.mSoftSize, _("Soft Size"));
    panel->AddLineLabel(2, _("Option"));
    panel->AddInputRow(&mObj.mXRay, _("X-Ray"));
    panel->AddInputRow(&mObj.mCastShadow, _("Cast Shadow"));
    mCubicMapLine = panel->AddLineLabel(1, " ");
    panel->AddInputRow(&mObj.mCubicMap, _("Use Cubic Map"));
    panel->BuildLayout();
    // Rows that do not apply to the current type are hidden before the page first shows the panel.
    UpdateLightPanelState(*panel);
    return panel;
}

// Shows only the rows that matter for the current type and fade. A spot light without fade shows
// the spot and cubic map lines and hides the fade distance; a parallel light hides both lines.
void LightSourcePage::UpdateLightPanelState(MultiInputPanel_cls& panel) const {
    const long long type = mObj.mType.GetInt();
    auto show = [&panel](int row, bool on) {
        // A row number that is negative or past the end is skipped, so a panel with fewer rows
        // does no harm.
        if (row >= 0 && static_cast<size_t>(row) < panel.GetRowCount()) panel.GetRow(row).Show(on);
    };
    show(mCubicMapLine, type != LightType_Parallel);
    show(mSpotLine, type == LightType_Spot);
    show(mFadeDistanceRow, mObj.mFadeType.GetInt() != 0);
    panel.Layout();
}

void LightSourcePage::CreatePageSections(wxWindow* parent, std::vector<ObjectPageSection>& out) {
    MultiInputPanel_cls* panel = CreateLightPanel(parent);
    // Angle and exponent are the two rows added straight after the spot label: with the label at
    // row 4 they are rows 5 and 6. A row inserted between them would shift these numbers.
    out.push_back({panel, "LightSource", {mSpotLine + 1, mSpotLine + 2}});
}

// Copies the pair evaluated at time t into the two items. Without a material, a "SpotParam" group
// or two values, the items keep what they hold.
void LightSourcePage::PullPageValues(double t) {
    ParamGroup* spot = mObj.mMaterial ? mObj.mMaterial->FindParamGroup("SpotParam") : nullptr;
    if (!spot) return;
    const std::vector<double> v = spot->Evaluate(t, false);
    if (v.size() < 2) return;
    // The group holds the angle first and the exponent second, the same order ApplyPageValues
    // passes them in.
    mObj.mSpotAngle.SetDouble(v[0]);
    mObj.mSpotExponent.SetDouble(v[1]);
}

bool LightSourcePage::UpdatePageRows(MNumPainBase_cls& sections) {
    MultiInputPanel_cls* panel = sections.FindSection("LightSource");
    if (!panel) return false;
    // The state updater lays the panel out itself; tell the page whether
    // anything switched by comparing before and after.
    std::vector<bool> before;
    for (size_t i = 0; i < panel->GetRowCount(); ++i) {
        const MultiInputRow& row = panel->GetRow(static_cast<int>(i));
        // A row without a control counts as not shown. IsShown reports the control's own flag, so
        // a hidden parent does not disturb the comparison.
        before.push_back(row.mainControl && row.mainControl->IsShown());
    }
    UpdateLightPanelState(*panel);
    for (size_t i = 0; i < panel->GetRowCount(); ++i) {
        const MultiInputRow& row = panel->GetRow(static_cast<int>(i));
        // The first difference settles the answer. Indexing before is valid because the update
        // changes visibility and not the number of rows.
        if (before[i] != (row.mainControl && row.mainControl->IsShown())) return true;
    }
    return false;
}

// The counterpart of PullPageValues: angle and exponent are written together as one pair, and
// nothing is written while the light has no material.
void LightSourcePage::ApplyPageValues() {
    if (mObj.mMaterial)
        mObj.mMaterial->SetPairFromPanel(mObj.GetName(), "SpotParam", mObj.mSpotAngle, mObj.mSpotExponent);
}
