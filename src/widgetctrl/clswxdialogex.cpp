/*
 * Creates a dialog without a resize border and appends a row of OK and Cancel buttons to a sizer.
 */
#include "widgetctrl/clswxdialogex.h"

#include <wx/button.h>
#include <wx/sizer.h>

wxDialogEX::wxDialogEX(wxWindow* parent, const wxString& title)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX, "dialog") {}

void wxDialogEX::AddOkCancelButtons(wxWindow* dialog, wxSizer* sizer) {
    if (!dialog || !sizer) return;
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The stock ids let a wxDialog end itself on either button without handlers here; the equal
    // proportions of 1 split the row.
    row->Add(new wxButton(dialog, wxID_OK, "OK", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                          "button"),
             1, wxEXPAND);
    row->Add(new wxButton(dialog, wxID_CANCEL, "Cancel", wxDefaultPosition, wxDefaultSize, 0,
                          wxDefaultValidator, "button"),
             1, wxEXPAND);
    sizer->Add(row, 0, wxEXPAND);
}
