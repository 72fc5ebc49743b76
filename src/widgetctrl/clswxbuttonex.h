#pragma once
#include <wx/button.h>

// Push button of the input rows that carries an event text to its parent.
class wxButtonEX : public wxButton {
public:
    wxButtonEX(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = 0);
    ~wxButtonEX() override;

    void OnClick(wxCommandEvent& event);

    wxString mEventText;
};
