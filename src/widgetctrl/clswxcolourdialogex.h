#pragma once
#include <wx/colordlg.h>

// The one shared colour dialog, with the full editor shown. A ShowModal while
// it is already open (a second quick click from a nested loop) answers Cancel.
class wxColourDialogEX : public wxColourDialog {
public:
    wxColourDialogEX();
    ~wxColourDialogEX() override;

    void SetColour(wxColour colour) { mColour = colour; }
    int ShowModal() override;

    wxColour mColour;
    wxColourData mData;

    static int sBusy;
};

// Made on the main thread; owned by the program-wide objects.
inline wxColourDialogEX* gColourDialogEX = nullptr;
