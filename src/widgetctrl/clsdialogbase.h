#pragma once
#include <wx/dialog.h>

class wxSizer;

// Base of the modal parameter dialogs: caption, system menu and close box, no
// resize border.
class DialogBase_cls : public wxDialog {
public:
    // The id is not used: every dialog gets an automatic id.
    DialogBase_cls(wxWindow* parent, wxWindowID id, const wxString& title,
                   const wxPoint& pos = wxDefaultPosition);
};

// Appends an OK/Cancel row (ids wxID_OK 5100 and wxID_CANCEL 5101) at the
// right end of the sizer, its buttons as high as the screen density asks.
void AddOkCancelButtons(wxWindow* dialog, wxSizer* sizer);

// Moves, and when larger than the display shrinks, a window into the client
// area of the primary display.
void KeepWindowOnScreen(wxWindow* window);
// The same rule on a rectangle against a given area.
wxRect KeepRectInArea(wxRect rect, const wxRect& area);
