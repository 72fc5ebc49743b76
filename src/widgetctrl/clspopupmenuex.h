#pragma once
#include <cstdint>

#include <wx/menu.h>

class wxFrame;

// A popup menu that shows the highlighted item's help text in field 0 of its
// frame's status bar while it is open.
class PopupMenuEX_cls : public wxMenu {
public:
    explicit PopupMenuEX_cls(wxFrame* owner);

    void OnMenuOpen(wxMenuEvent& event);
    void OnMenuClose(wxMenuEvent& event);
    void OnMenuHighlight(wxMenuEvent& event);

    wxFrame* mOwner = nullptr; // not owned
    uint8_t mStatusPushed = 0;

private:
    void Push(const wxString& text);
    void Pop();
    wxDECLARE_EVENT_TABLE();
};
