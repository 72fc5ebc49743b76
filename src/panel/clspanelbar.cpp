/*
 * Fills a panel's bar with its management buttons and keeps them reachable when space runs short.
 * The static adders put buttons and gaps into a sizer, and the later steps find them there again
 * by command id and spacer size, so the sizer itself is the shared state. Collapse and Expand swap
 * gaps, toggle buttons and then call Layout. Layout lets the base class place the items first and
 * then pulls the management buttons back inside the right edge.
 */
#include "panel/clspanelbar.h"

#include <algorithm>

#include <wx/intl.h>
#include <wx/sizer.h>

#include "core/clscommandids.h"
#include "core/clsrequire.h"
#include "param/clscolorprovider.h"
#include "panel/clspanelkind.h"
#include "widgetctrl/clsbitmappanel.h"

namespace {
// The management buttons that collapsing hides, in this order.
const int kManagementIds[] = {CommandId::kPanelZoomIn,    CommandId::kPanelZoomOut,
                              CommandId::kSplitTopBottom, CommandId::kSplitSideBySide,
                              CommandId::kClosePanel,     CommandId::kHidePanelBar};
// Kept out of kManagementIds because it is toggled the opposite way: it is visible only while the
// bar is collapsed.
constexpr int kShowId = CommandId::kShowPanelBar;
// Also the mark by which Collapse recognises a gap, so a fixed spacer of this width elsewhere in
// the bar's sizer is collapsed too.
constexpr int kGap = 8;

bool IsManagementId(int id) {
    for (int m : kManagementIds)
        if (m == id) return true;
    return false;
}

BitmapPanel_cls* MakeBarButton(PanelBar_cls* bar, int id, const wxString& icon, const wxString& pressed,
                               const wxString& tip) {
    auto* b = new BitmapPanel_cls(bar, id, wxDefaultPosition, wxSize(20, 20));
    b->AddImageNames(icon, &pressed);
    b->mSendsCommands = 1;
    b->SetToolTip(tip);
    return b;
}
} // namespace

PanelBar_cls::PanelBar_cls(wxWindow* panel) : wxPanelEX(panel, wxID_ANY, wxDefaultPosition, wxDefaultSize) {
    REQUIRE_GLOBAL(gColorProvider).SetPanelBackground(this, "BarPanel");
}

// A null sizer is ignored. The proportion of 0 matters: Collapse and Expand only swap spacers that
// do not stretch.
void InsertSquareSpacer(wxSizer* sizer, size_t index, int size) {
    if (sizer) sizer->Insert(index, size, size, 0, 0, 0);
}

// The panel's own controls must be in the sizer before the first management button, because
// FirstManagementItem treats everything from that button on as part of the group kept in view.
void PanelBar_cls::AddZoomButtons(PanelBar_cls* bar, wxSizer* sizer) {
    sizer->Add(MakeBarButton(bar, CommandId::kPanelZoomIn, "wxART_ZOOM_P", "wxART_ZOOM_P_P", _("Zoom in")), 0,
               0);
    sizer->Add(MakeBarButton(bar, CommandId::kPanelZoomOut, "wxART_ZOOM_M", "wxART_ZOOM_M_P", _("Zoom out")),
               0, 0);
    sizer->AddSpacer(kGap);
}

void PanelBar_cls::AddSplitButtons(PanelBar_cls* bar, wxSizer* sizer) {
    sizer->Add(MakeBarButton(bar, CommandId::kSplitTopBottom, "wxART_SPLITTER_H", "wxART_SPLITTER_H_P",
                             _("Split top and bottom")),
               0, 0);
    sizer->Add(MakeBarButton(bar, CommandId::kSplitSideBySide, "wxART_SPLITTER_V", "wxART_SPLITTER_V_P",
                             _("Split side by side")),
               0, 0);
    sizer->AddSpacer(kGap);
    sizer->Add(MakeBarButton(bar, CommandId::kClosePanel, "wxART_SPLITTER_D", "wxART_SPLITTER_D_P",
                             _("Close this panel")),
               0, 0);
}

void PanelBar_cls::AddHideShowButtons(PanelBar_cls* bar, wxSizer* sizer) {
    BitmapPanel_cls* hide =
        MakeBarButton(bar, CommandId::kHidePanelBar, "wxART_HIDE", "wxART_HIDE_P", _("Hide the panel bar"));
    BitmapPanel_cls* show =
        MakeBarButton(bar, kShowId, "wxART_SHOW", "wxART_SHOW_P", _("Show the panel bar"));
    // The bar starts expanded, so only the hide button is visible at first.
    show->Hide();
    // Narrower than kGap, so Collapse leaves this spacer in place.
    sizer->AddSpacer(4);
    sizer->Add(hide, 0, 0);
    sizer->Add(show, 0, 0);
}

bool PanelBar_cls::Layout() {
    // The shift works on the rectangles set here; in the opposite order the base layout would
    // overwrite it.
    const bool laidOut = wxPanelEX::Layout();
    KeepManagementButtonsInView();
    return laidOut;
}

// A bar narrower than its controls (a split panel, a small window) would cut
// off the buttons at its end, and with them the only way to close or split
// the panel again. They stay at the right edge; the panel's own controls that
// they would cover move out of view until the bar is wide enough again.
size_t PanelBar_cls::FirstManagementItem() const {
    wxSizer* sizer = GetSizer();
    const size_t count = sizer ? sizer->GetItemCount() : 0;
    // Spacers have no window and are passed over. Hidden buttons count as well, so the index is
    // the same for a collapsed and an expanded bar.
    for (size_t i = 0; i < count; ++i)
        if (wxWindow* w = sizer->GetItem(i)->GetWindow())
            if (IsManagementId(w->GetId()) || w->GetId() == kShowId) return i;
    return count;
}

// Adds up the minimum widths of the shown items from the first management button on. With all
// three groups added and buttons 20 wide, an expanded bar needs 40 + 8 + 40 + 8 + 20 + 4 + 20 =
// 140, whatever stands before them. The height stays that of the base class, and so does the width
// when there is no such button.
wxSize PanelBar_cls::DoGetBestSize() const {
    wxSize best = wxPanelEX::DoGetBestSize();
    wxSizer* sizer = GetSizer();
    if (!sizer) return best;
    const size_t count = sizer->GetItemCount();
    int width = 0;
    for (size_t i = FirstManagementItem(); i < count; ++i)
        if (sizer->GetItem(i)->IsShown()) width += sizer->GetItem(i)->CalcMin().x;
    if (width > 0) best.x = std::min(best.x, width);
    return best;
}

void PanelBar_cls::KeepManagementButtonsInView() {
    wxSizer* sizer = GetSizer();
    if (!sizer) return;
    const size_t count = sizer->GetItemCount();
    const size_t first = FirstManagementItem();
    // GetRight is the last pixel inside the rectangle, hence the + 1 below: an item at x 130 with
    // width 20 gives 149 and ends at 150.
    int right = 0;
    for (size_t i = first; i < count; ++i)
        if (sizer->GetItem(i)->IsShown())
            right = std::max(right, sizer->GetItem(i)->GetRect().GetRight() + 1);
    const int width = GetClientSize().x;
    const int shift = right - width;
    // Nothing to do without management buttons or when the last one already ends inside the bar.
    if (first == count || shift <= 0) return;
    int left = width;
    // Moves the whole group by the same distance, gaps included. If it spans 60 to 200 in a bar
    // 150 wide, the shift is 50, the group then spans 10 to 150 and left becomes 10.
    for (size_t i = first; i < count; ++i) {
        wxSizerItem* item = sizer->GetItem(i);
        if (!item->IsShown()) continue;
        wxRect r = item->GetRect();
        r.x -= shift;
        item->SetDimension(r.GetPosition(), r.GetSize());
        left = std::min(left, r.x);
    }
    // A control reaching into the group is placed beyond the right edge instead of being hidden,
    // so its shown state is untouched and the next base layout can bring it back. With left at 10,
    // a control covering 0 to 19 moves to x 150.
    for (size_t i = 0; i < first; ++i) {
        wxSizerItem* item = sizer->GetItem(i);
        const wxRect r = item->GetRect();
        if (item->IsShown() && r.GetRight() >= left)
            item->SetDimension(wxPoint(width + r.x, r.y), r.GetSize());
    }
}

void PanelBar_cls::Collapse() {
    wxSizer* sizer = GetSizer();
    Freeze();
    if (sizer) {
        for (size_t i = 0; i < sizer->GetItemCount(); ++i) {
            wxSizerItem* item = sizer->GetItem(i);
            if (item->IsSpacer() && item->GetMinSize().x == kGap && item->GetProportion() == 0) {
                // Remove deletes the item, so it must not be used afterwards. The replacement goes
                // in at the same index, which keeps the count and the loop position valid.
                sizer->Remove(static_cast<int>(i));
                InsertSquareSpacer(sizer, i, 0);
            } else if (wxWindow* w = item->GetWindow()) {
                if (IsManagementId(w->GetId()))
                    w->Hide();
                else if (w->GetId() == kShowId)
                    w->Show();
            }
        }
    }
    // Laid out while still frozen, so that the intermediate arrangement is not painted.
    Layout();
    Thaw();
    expanded = false;
}

void PanelBar_cls::Expand() {
    wxSizer* sizer = GetSizer();
    Freeze();
    if (sizer) {
        for (size_t i = 0; i < sizer->GetItemCount(); ++i) {
            wxSizerItem* item = sizer->GetItem(i);
            // The proportion test spares stretching spacers, which also have a minimum size of 0
            // by 0. A fixed empty spacer is taken for a collapsed gap and becomes kGap wide.
            if (item->IsSpacer() && item->GetProportion() == 0 && item->GetMinSize() == wxSize(0, 0)) {
                sizer->Remove(static_cast<int>(i));
                InsertSquareSpacer(sizer, i, kGap);
            } else if (wxWindow* w = item->GetWindow()) {
                if (IsManagementId(w->GetId()))
                    w->Show();
                else if (w->GetId() == kShowId)
                    w->Hide();
            }
        }
    }
    Layout();
    Thaw();
    expanded = true;
}
