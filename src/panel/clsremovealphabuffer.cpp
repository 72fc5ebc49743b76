/*
 * Holds a separate copy of an alpha removal filter's settings and builds a panel whose rows are
 * bound to that copy, not to the source.
 */
#include "panel/clsremovealphabuffer.h"

#include <wx/intl.h>

#include "filter/clsremovealpha.h"
#include "panel/clsmultiinputpanel.h"

RemoveAlphaBuffer_cls::RemoveAlphaBuffer_cls(RemoveAlpha_cls& source)
    : FilterBase_cls(source), mSource(source) {
    AddSettings(*this, "");
    CopyValuesFrom(source);
}

RemoveAlphaBuffer_cls::~RemoveAlphaBuffer_cls() {
    // RemoveAlphaSettings is destroyed before FilterBase_cls, so the items are cleared while the
    // settings still exist.
    ClearItems();
}

MultiInputPanel_cls* RemoveAlphaBuffer_cls::CreatePanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, mSource.GetName(), 0);
    panel->Hide();
    panel->AddLineLabel(3, "");
    panel->AddInputRow(&mExtremeAlpha, _("Extreme Alpha"));
    panel->AddInputRow(&mConvert, _("Convert to Gray"));
    panel->AddInputRow(&mBackgroundTile, _("Tiled BG"));
    panel->BuildLayout();
    panel->Show();
    return panel;
}
