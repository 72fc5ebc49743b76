/*
 * Shows the help of menu items by pushing text onto field 0 of the frame's status bar and popping
 * it again. mStatusPushed records that this menu has a text on that stack, which keeps pushes and
 * pops paired.
 */
#include "widgetctrl/clspopupmenuex.h"

#include <wx/frame.h>
#include <wx/statusbr.h>

wxBEGIN_EVENT_TABLE(PopupMenuEX_cls, wxMenu)
    EVT_MENU_OPEN(PopupMenuEX_cls::OnMenuOpen)
    EVT_MENU_CLOSE(PopupMenuEX_cls::OnMenuClose) EVT_MENU_HIGHLIGHT_ALL(PopupMenuEX_cls::OnMenuHighlight)
wxEND_EVENT_TABLE()

PopupMenuEX_cls::PopupMenuEX_cls(wxFrame* owner) : mOwner(owner) {}

void PopupMenuEX_cls::Push(const wxString& text) {
    if (mOwner && mOwner->GetStatusBar()) mOwner->PushStatusText(text, 0);
}

void PopupMenuEX_cls::Pop() {
    if (mOwner && mOwner->GetStatusBar()) mOwner->PopStatusText(0);
}

void PopupMenuEX_cls::OnMenuOpen(wxMenuEvent&) {
    if (mStatusPushed) return;
    Push(wxEmptyString);
    mStatusPushed = 1;
}

void PopupMenuEX_cls::OnMenuClose(wxMenuEvent&) {
    if (!mStatusPushed) return;
    Pop();
    mStatusPushed = 0;
}

void PopupMenuEX_cls::OnMenuHighlight(wxMenuEvent& event) {
    const int id = event.GetMenuId();
    if (id < 0) return;
    const wxString help = GetHelpString(id);
    if (help.empty()) return;
    // Replaces the former text rather than stacking on it, so one Pop at close is enough.
    if (mStatusPushed) Pop();
    Push(help);
    mStatusPushed = 1;
}
