/*
 * Makes a static text act as a flat button: a left press posts a button command, and a right press
 * is forwarded to the parent under the parent's id. Hovering, leaving and ShowPopupMenu share the
 * background colour as feedback, and mMenuOpen tells OnLeave when an open menu owns it.
 */
#include "widgetctrl/clstextbutton.h"

#include <wx/menu.h>

#include "core/clsrequire.h"
#include "param/clscolorprovider.h"

wxBEGIN_EVENT_TABLE(TextButton_cls, wxStaticText)
    EVT_LEFT_DOWN(TextButton_cls::OnLeftDown)
    EVT_RIGHT_DOWN(TextButton_cls::OnRightDown)
    EVT_ENTER_WINDOW(TextButton_cls::OnEnter) EVT_LEAVE_WINDOW(TextButton_cls::OnLeave)
wxEND_EVENT_TABLE()

TextButton_cls::TextButton_cls(wxWindow* parent, wxWindowID id, const wxString& label)
    : wxStaticText(parent, id, label, wxDefaultPosition, wxDefaultSize, 0, "staticText") {}

void TextButton_cls::SetLook(const wxColour& colour) {
    SetBackgroundColour(colour);
    Refresh();
}

void TextButton_cls::OnLeftDown(wxMouseEvent&) {
    wxWindow* target = mCommandTarget ? mCommandTarget : GetParent();
    if (!target) return;
    wxCommandEvent event(wxEVT_BUTTON, GetId());
    wxPostEvent(target->GetEventHandler(), event);
}

void TextButton_cls::OnRightDown(wxMouseEvent& event) {
    wxWindow* parent = GetParent();
    if (!parent) return;
    wxMouseEvent copy(event);
    copy.SetId(parent->GetId());
    wxPostEvent(parent->GetEventHandler(), copy);
}

void TextButton_cls::OnEnter(wxMouseEvent&) {
    SetLook(REQUIRE_GLOBAL(gColorProvider).GetColour("TextActive"));
}

void TextButton_cls::OnLeave(wxMouseEvent&) {
    // Opening the menu can take the mouse off the text; the selected colour has to outlast that.
    if (!mMenuOpen) SetLook(wxNullColour);
}

void TextButton_cls::ShowPopupMenu(wxWindow* host, wxMenu* menu) {
    if (!host || !menu) return;
    const wxPoint pos = GetPosition();
    const int h = GetSize().y;
    SetLook(REQUIRE_GLOBAL(gColorProvider).GetColour("TextSelected"));
    // PopupMenu blocks until the menu closes, so the new colour must be painted now.
    Update();
    mMenuOpen = 1;
    host->PopupMenu(menu, pos.x, pos.y + h - 1);
    SetLook(wxNullColour);
    mMenuOpen = 0;
}
