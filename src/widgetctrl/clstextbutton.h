#pragma once
// A static text that works as a flat button and as the title of a drop-down
// menu in tool bars.
#include <cstdint>

#include <wx/stattext.h>

class wxMenu;

class TextButton_cls : public wxStaticText {
public:
    TextButton_cls(wxWindow* parent, wxWindowID id, const wxString& label);

    // Pops the menu up on the host (the window the button sits on) just below the button.
    void ShowPopupMenu(wxWindow* host, wxMenu* menu);

    void OnLeftDown(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);

    wxWindow* mCommandTarget = nullptr; // not owned; null: the parent
    uint8_t mMenuOpen = 0;

private:
    void SetLook(const wxColour& colour);
    wxDECLARE_EVENT_TABLE();
};
