#pragma once
#include <cstdint>

#include <wx/frame.h>

// Frame base of tool windows that hide instead of closing.
class wxFrameEX : public wxFrame {
public:
    wxFrameEX(wxWindow* parent, const wxString& title, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxDEFAULT_FRAME_STYLE);
    ~wxFrameEX() override;

    void OnClose(wxCloseEvent& event);

    uint8_t mHideOnClose = 1;

private:
    wxDECLARE_EVENT_TABLE();
};
