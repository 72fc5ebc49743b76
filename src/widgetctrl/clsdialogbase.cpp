/*
 * Supplies the common frame of dialogs, their OK/Cancel row and the rule that keeps a window
 * inside the primary work area.
 */
#include "widgetctrl/clsdialogbase.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/sizer.h>

#include "widgetctrl/clsuifonts.h"

DialogBase_cls::DialogBase_cls(wxWindow* parent, wxWindowID, const wxString& title, const wxPoint& pos)
    : wxDialog(parent, wxID_ANY, title, pos, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX,
               "dialog") {}

// The stretch spacer takes the spare width and so pushes both buttons to the right.
void AddOkCancelButtons(wxWindow* dialog, wxSizer* sizer) {
    if (!dialog || !sizer) return;
    const wxSize size(-1, ButtonHeightForDensity());
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddStretchSpacer(1);
    auto* ok = new wxButton(dialog, wxID_OK, "OK", wxDefaultPosition, size, 0, wxDefaultValidator, "button");
    auto* cancel =
        new wxButton(dialog, wxID_CANCEL, "Cancel", wxDefaultPosition, size, 0, wxDefaultValidator, "button");
    row->Add(ok, 0, wxEXPAND);
    row->Add(cancel, 0, wxEXPAND);
    sizer->Add(row, 0, wxEXPAND, 0);
}

// First shifts left and up, but not past 0; what still sticks out is then cut off. In an area 1000
// wide at 0, x 100 with width 1100 exceeds by 200, moves only 100 to x 0, and 100 remains.
wxRect KeepRectInArea(wxRect r, const wxRect& d) {
    if (r.x + r.width - 1 > d.x + d.width - 1)
        r.x -= std::min((r.x + r.width - 1) - (d.x + d.width - 1), r.x);
    if (r.y + r.height - 1 > d.y + d.height - 1)
        r.y -= std::min((r.y + r.height - 1) - (d.y + d.height - 1), r.y);
    const int overX = (r.x + r.width) - (d.x + d.width);
    if (overX > 0) {
        // The remainder comes off both sides: x 0, width 1100 becomes x 100, width 900. The width
        // stops at 0 instead of turning negative.
        if (2 * overX > r.width) {
            r.x += r.width / 2;
            r.width = 0;
        } else {
            r.x += overX;
            r.width -= 2 * overX;
        }
    }
    const int overY = (r.y + r.height) - (d.y + d.height);
    if (overY > 0) {
        if (2 * overY > r.height) {
            r.y += r.height / 2;
            r.height = 0;
        } else {
            r.y += overY;
            r.height -= 2 * overY;
        }
    }
    return r;
}

void KeepWindowOnScreen(wxWindow* window) {
    if (!window) return;
    const wxRect r = KeepRectInArea(window->GetRect(), PrimaryWorkArea());
    window->SetSize(r);
}
