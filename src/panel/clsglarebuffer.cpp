/*
 * Holds a glare filter's settings and current group values for the property page. SyncFromFilter()
 * reads both from the source, and ApplyPanelValues() writes them back in the same order. The panel
 * also reacts to itself: a change of type reaches OnHook1(), and OnRowChanged() then shows or
 * hides the line that applies to one type.
 */
#include "panel/clsglarebuffer.h"

#include <vector>

#include <wx/intl.h>
#include <wx/window.h>

#include "filter/clsglare.h"
#include "panel/clsfilterpanelrows.h"
#include "panel/clsmultiinputpanel.h"

GlareBuffer_cls::GlareBuffer_cls(Glare_cls& source) : FilterBase_cls(source), mSource(source) {
    AddSettings(*this, "");
    // These five are not covered by AddSettings(), so they get a zero to fall back on if the
    // source lacks their group.
    for (ConfItem* item : {&mWidth, &mOffset, &mCrit, &mEnhance, &mFade})
        item->SetKeyAndValue("", "0");
    SyncFromFilter();
}

GlareBuffer_cls::~GlareBuffer_cls() {
    ClearItems();
}

void GlareBuffer_cls::SyncFromFilter() {
    CopyValuesFrom(mSource);
    FilterPanelRows::StoreGroupNow(mSource, kWidthGroup, mWidth);
    FilterPanelRows::StoreGroupNow(mSource, kOffsetGroup, mOffset);
    FilterPanelRows::StoreGroupNow(mSource, kCritGroup, mCrit);
    // Enhance and fade share one group, so it is read into a temporary vector and split: "1.5
    // 0.25" gives enhance 1.5 and fade 0.25. With fewer than two values both items stay as they
    // were.
    ConfItem both{ConfItemKind_RealVector};
    FilterPanelRows::StoreGroupNow(mSource, kEnhanceFadeGroup, both);
    const std::vector<float> v = both.GetFloatVector();
    if (v.size() >= 2) {
        mEnhance.mValue = wxString::FromCDouble(v[0], 6);
        mFade.mValue = wxString::FromCDouble(v[1], 6);
    }
}

void GlareBuffer_cls::ApplyPanelValues() {
    mSource.ApplyChangesFrom(*this);
    FilterPanelRows::ApplyGroupValues(mSource, kWidthGroup, mWidth);
    FilterPanelRows::ApplyGroupValues(mSource, kOffsetGroup, mOffset);
    FilterPanelRows::ApplyGroupValues(mSource, kCritGroup, mCrit);
    // The shared group is written whole and in the order SyncFromFilter() reads it, enhance first.
    // Swapping the two would exchange their values.
    mSource.SetValuesFromFilterPanel(
        kEnhanceFadeGroup, {static_cast<float>(mEnhance.GetDouble()), static_cast<float>(mFade.GetDouble())});
}

MultiInputPanel_cls* GlareBuffer_cls::CreatePanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, mSource.GetName(), 0);
    panel->Hide();
    panel->AddLineLabel(1, _("Type"));
    const int typeRow = FilterPanelRows::AddChoice(*panel, mType, "", {_("Streaks"), _("Fog glow")});
    mNumberRow = panel->AddLineLabel(2, _("Number/Offset"));
    FilterPanelRows::AddNumber(*panel, mNumber, "", 1.0, kMaxRays, 1.0);
    FilterPanelRows::AddNumber(*panel, mOffset, "", 1.0, -1.0, 1.0);
    panel->AddLineLabel(2, _("Width/Quality"));
    FilterPanelRows::AddNumber(*panel, mWidth, "", 0.0, 0.2, 0.1);
    FilterPanelRows::AddNumber(*panel, mQuality, "", 1.0, kMaxQuality, 1.0);
    panel->AddLineLabel(1, _("Criterion"));
    FilterPanelRows::AddNumber(*panel, mCrit, "", 0.0, 16.0, 0.1);
    panel->AddLineLabel(2, _("Enhance/Fade"));
    FilterPanelRows::AddNumber(*panel, mEnhance, "", 0.0, 16.0, 0.1);
    FilterPanelRows::AddNumber(*panel, mFade, "", 1.0, -1.0, 0.0);
    panel->BuildLayout();
    // Hooks the type row alone; edits in the other rows do not trigger the visibility check.
    panel->AddChangeHook(this, &HookItem_cls::OnHook1, wxEVT_COMBOBOX, typeRow, mSource.GetName());
    mPanel = panel;
    // Brings the line in step with the type already stored. mPanel must be set before this, as
    // OnRowChanged() returns at once without it.
    OnRowChanged();
    panel->Show();
    return panel;
}

void GlareBuffer_cls::OnHook1(wxCommandEvent&) {
    OnRowChanged();
}

void GlareBuffer_cls::OnRowChanged() {
    if (!mPanel || mNumberRow < 0) return;
    const long long type = mType.GetInt();
    // Any other type value leaves the line as it is.
    if (type != 0 && type != 1) return;
    // Type 0 shows the line and type 1 hides it. When Show() returns false the layout work is
    // skipped.
    if (!mPanel->GetRow(mNumberRow).Show(type == 0)) return;
    wxWindow* page = mPanel->GetParent() ? mPanel->GetParent() : mPanel;
    // Freezing the page holds back repainting until both layouts are done; every Freeze() needs
    // its Thaw().
    page->Freeze();
    mPanel->Layout();
    page->Layout();
    page->Thaw();
}
