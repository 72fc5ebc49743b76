#pragma once
#include <wx/dialog.h>

class wxSizer;

// Dialog of the shortcut editor: caption, system menu and close box.
class wxDialogEX : public wxDialog {
public:
    explicit wxDialogEX(wxWindow* parent, const wxString& title = wxEmptyString);
    // OK and Cancel sharing the row's width equally.
    static void AddOkCancelButtons(wxWindow* dialog, wxSizer* sizer);
};
