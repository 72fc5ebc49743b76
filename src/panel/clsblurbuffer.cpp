/*
 * Holds an editable copy of a blur filter for its property page. Values are pulled from the filter
 * into the copy, the panel's rows edit the copy, and ApplyToFilter writes the result back. The
 * width travels separately from the other settings, through its own value group.
 */
#include "panel/clsblurbuffer.h"

#include <wx/intl.h>

#include "core/clsrequire.h"
#include "filter/clsblur.h"
#include "panel/clsfilterpanelrows.h"
#include "panel/clsmultiinputpanel.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"

BlurBuffer_cls::BlurBuffer_cls(Blur_cls& source) : FilterBase_cls(source), mSource(source) {
    AddSettings(*this, "");
    mWidth.SetKeyAndValue("", wxString::FromCDouble(kWidthInitial));
    SyncFromFilter();
}

BlurBuffer_cls::~BlurBuffer_cls() {
    ClearItems();
}

void BlurBuffer_cls::SyncFromFilter() {
    CopyValuesFrom(mSource);
    FilterPanelRows::StoreGroupNow(mSource, kWidthGroup, mWidth);
}

// The rows refer to this object's items, so it must outlive the panel. The panel stays hidden
// until its layout is complete.
MultiInputPanel_cls* BlurBuffer_cls::CreatePanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, mSource.GetName(), 0);
    panel->Hide();
    panel->AddLineLabel(2, _("Type"));
    FilterPanelRows::AddChoice(*panel, mType, _("Type"), {_("Horizontal"), _("Vertical"), _("Both")});
    FilterPanelRows::AddChoice(*panel, mKernel, _("Type"), {_("Box"), _("Gaussian")});
    panel->AddLineLabel(2, _("Width/Quality"));
    FilterPanelRows::AddNumber(*panel, mWidth, "", 0.0, 0.2, 0.1);
    FilterPanelRows::AddNumber(*panel, mQuality, "", 0.0, 32.0, 1.0);
    panel->AddLineLabel(1, _("Gamma Correction"));
    panel->AddInputRow(&mUseGamma, _("Use"));
    panel->BuildLayout();
    panel->Show();
    return panel;
}

void BlurBuffer_cls::ApplyToFilter() {
    mSource.ApplyChangesFrom(*this);
    FilterPanelRows::ApplyGroupValues(mSource, Blur_cls::kWidthGroup, mWidth);
}
