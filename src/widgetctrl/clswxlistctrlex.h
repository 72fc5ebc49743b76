#pragma once
#include <vector>

#include <wx/listctrl.h>

// Report-style list whose right-button release reaches the parent (for its
// context menu).
class wxListCtrlEX : public wxListCtrl {
public:
    explicit wxListCtrlEX(wxWindow* parent);

    // Inserts before the first selected row, or appends when none is selected.
    void InsertRow(std::vector<wxString> texts);
    void SetRowTexts(long row, std::vector<wxString> texts);

    void OnRightUp(wxMouseEvent& event);

private:
    wxDECLARE_EVENT_TABLE();
};
