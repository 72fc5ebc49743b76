/*
 * On a click, puts the button's event text into the command event before skipping it, so that
 * handlers further up can read it with GetString.
 */
#include "widgetctrl/clswxbuttonex.h"

wxButtonEX::wxButtonEX(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                       const wxSize& size, long style)
    : wxButton(parent, id, label, pos, size, style) {
    Bind(wxEVT_BUTTON, &wxButtonEX::OnClick, this, GetId());
}

wxButtonEX::~wxButtonEX() = default;

void wxButtonEX::OnClick(wxCommandEvent& event) {
    event.SetString(mEventText);
    event.Skip(); // on to the parent as usual
}
