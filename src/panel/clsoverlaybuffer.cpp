/*
 * Gives the property page a copy of an overlay filter to edit. SyncFromFilter fills the copy, the
 * panel's rows are bound to its items, and ApplyToFilter sends the edits back. Alpha travels apart
 * from the settings, through the filter's value group.
 */
#include "panel/clsoverlaybuffer.h"

#include <wx/intl.h>

#include "core/clscommandids.h"
#include "filter/clsoverlay.h"
#include "panel/clsfilterpanelrows.h"
#include "panel/clsmultiinputpanel.h"

OverlayBuffer_cls::OverlayBuffer_cls(Overlay_cls& source) : FilterBase_cls(source), mSource(source) {
    AddSettings(*this, "");
    mAlpha.SetKeyAndValue("Alpha=", wxString::FromCDouble(kAlphaInitial));
    SyncFromFilter();
}

OverlayBuffer_cls::~OverlayBuffer_cls() {
    // OverlaySettings, the later base, is destroyed before FilterBase_cls, so the item list is
    // emptied while the settings still exist.
    ClearItems();
}

void OverlayBuffer_cls::SyncFromFilter() {
    CopyValuesFrom(mSource);
    FilterPanelRows::StoreGroupNow(mSource, kAlphaGroup, mAlpha);
}

void OverlayBuffer_cls::ApplyPanelValues() {
    FilterPanelRows::ApplyGroupValues(mSource, kAlphaGroup, mAlpha);
}

MultiInputPanel_cls* OverlayBuffer_cls::CreatePanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, mSource.GetName(), 0);
    // Hidden until BuildLayout has placed the rows, so the half-built panel is not seen.
    panel->Hide();
    mPathRow = panel->AddLineLabel(2, _("File Path"));
    panel->AddInputRow(&mPath, "");
    // The page answers the button with a file dialog for this filter.
    const int button = panel->AddButton(CommandId::kOverlayFile, "..", 30);
    panel->GetRow(button).eventText = mSource.GetName();
    panel->AddLineLabel(2, _("Offset"));
    panel->AddInputRow(&mSequenceOffset, "");
    panel->AddInputRow(&mSequence, _("Image Sequence"));
    panel->AddLineLabel(2, _("Alpha"));
    FilterPanelRows::AddNumber(*panel, mAlpha, "", 0.0, 1.0, 0.2);
    panel->AddInputRow(&mFit, _("Fit"));
    panel->BuildLayout();
    panel->Show();
    return panel;
}

void OverlayBuffer_cls::ApplyToFilter() {
    mSource.ApplyChangesFrom(*this);
    ApplyPanelValues();
}
