// The property rows of the sequence remap and the particle tweak.
#include <wx/intl.h>
#include <wx/window.h>

#include "modifier/clsparticletweakpanel.h"
#include "modifier/clssequenceremappanel.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"

MultiInputPanel_cls* SequenceRemapPanel_cls::CreateControls(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, GetName(), 0);
    panel->AddLineLabel(2, _("Option"));
    panel->AddInputRow(&mClamp, _("Clamp"));
    panel->AddInputRow(&mRepeat, _("Repeat"));
    panel->AddInputRow(&mRemap, _("Remap"));
    panel->BuildLayout();
    return panel;
}

MultiInputPanel_cls* ParticleTweakPanel_cls::CreateControls(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, GetName(), 0);
    panel->columnWidth = panel->labelWidth + 160;
    panel->AddLineLabel(3, _("Billboard Focus (YPR)"));
    for (ConfItem& angle : mFocus) {
        panel->pendingStep = 10;
        panel->AddInputRow(&angle, "");
    }
    panel->pendingChoices.Add("YPR");
    panel->pendingChoices.Add("RPY");
    panel->AddInputRow(&mBillboardRotOrder, _("Rotate Order"));
    const wxString saving = _("A few modifiers use them. If unchecked, you can save memory usage, but some "
                              "modifiers become invalid.");
    panel->AddLineLabel(1, _("Store Values*"));
    const int values = panel->AddInputRow(&mStoreValue, "");
    panel->AddLineLabel(1, _("Store ID(long long)"));
    const int ids = panel->AddInputRow(&mStoreIDLongLong, "");
    panel->AddLineLabel(2, _("Tex Atras"));
    panel->AddInputRow(&mTexAtrasX, "");
    panel->AddInputRow(&mTexAtrasY, "");
    panel->AddInputRow(&mShadowClipMax, _("Shadow Clip"));
    panel->BuildLayout();
    const wxString tips[2] = {_("Store values* in interpolated data structure.") + " " + saving,
                              _("Store ID(long long) in interpolated data structure.") + " " + saving};
    const int rows[2] = {values, ids};
    for (int i = 0; i < 2; ++i)
        if (wxWindow* box = panel->GetRow(rows[i]).mainControl) box->SetToolTip(tips[i]);
    return panel;
}
