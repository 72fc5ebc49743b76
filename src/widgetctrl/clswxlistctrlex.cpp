/*
 * Fills rows of a report-style list from text vectors, one text per column, and passes
 * right-button releases on to the parent.
 */
#include "widgetctrl/clswxlistctrlex.h"

#include <cstdio>

wxBEGIN_EVENT_TABLE(wxListCtrlEX, wxListCtrl)
    EVT_RIGHT_UP(wxListCtrlEX::OnRightUp)
wxEND_EVENT_TABLE()

wxListCtrlEX::wxListCtrlEX(wxWindow* parent)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxBORDER_SUNKEN,
                 wxDefaultValidator, "listCtrl") {}

void wxListCtrlEX::InsertRow(std::vector<wxString> texts) {
    if (texts.empty()) return; // callers always pass a first column
    long index = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (index < 0) index = GetItemCount();
    wxListItem item;
    item.SetId(index);
    item.SetText(texts[0]);
    item.SetData(static_cast<long>(0));
    item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_DATA);
    // Column 0 went in with the item; the other columns need the index that InsertItem returns.
    const long row = InsertItem(item);
    for (size_t i = 1; i < texts.size(); ++i)
        SetItem(row, static_cast<int>(i), texts[i]);
}

void wxListCtrlEX::SetRowTexts(long row, std::vector<wxString> texts) {
    for (size_t i = 0; i < texts.size(); ++i)
        SetItem(row, static_cast<int>(i), texts[i]);
}

void wxListCtrlEX::OnRightUp(wxMouseEvent& event) {
    // The event is queued as a copy, so the parent handles it after this handler has returned and
    // the list has been repainted.
    if (GetParent()) wxPostEvent(GetParent()->GetEventHandler(), event);
    std::printf("OnMounse\n");
    Refresh();
    Update();
    // The range is inclusive; an empty list would ask for row -1.
    if (GetItemCount() > 0) RefreshItems(0, GetItemCount() - 1);
    event.Skip();
}
