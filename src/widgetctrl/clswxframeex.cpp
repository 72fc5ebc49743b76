/*
 * Answers a close request by hiding the frame while mHideOnClose is non-zero, which keeps the
 * window for showing again, and by destroying it otherwise.
 */
#include "widgetctrl/clswxframeex.h"

wxBEGIN_EVENT_TABLE(wxFrameEX, wxFrame)
    EVT_CLOSE(wxFrameEX::OnClose)
wxEND_EVENT_TABLE()

wxFrameEX::wxFrameEX(wxWindow* parent, const wxString& title, const wxPoint& pos, const wxSize& size,
                     long style)
    : wxFrame(parent, wxID_ANY, title, pos, size, style) {}

wxFrameEX::~wxFrameEX() = default;

void wxFrameEX::OnClose(wxCloseEvent&) {
    // The close event is consumed either way.
    if (mHideOnClose)
        Hide();
    else
        Destroy();
}
