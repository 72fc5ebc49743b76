/*
 * Opens a colour dialog preset with the full editor and the colour given, holding a static busy
 * flag while its nested event loop runs.
 */
#include "widgetctrl/clswxcolourdialogex.h"

int wxColourDialogEX::sBusy = 0;

namespace {
wxColourData FullEditorData() {
    wxColourData d;
    d.SetChooseFull(true);
    return d;
}
} // namespace

wxColourDialogEX::wxColourDialogEX() : wxColourDialog(nullptr, nullptr), mData(FullEditorData()) {
    GetColourData().SetChooseFull(true);
}

wxColourDialogEX::~wxColourDialogEX() = default;

int wxColourDialogEX::ShowModal() {
    if (sBusy == 1) return wxID_CANCEL;
    sBusy = 1;
    mData.SetChooseFull(true);
    GetColourData().SetChooseFull(true);
    if (mColour.IsOk()) GetColourData().SetColour(mColour);
    // Copied before the dialog runs, so mData holds the starting colour; the user's choice is in
    // GetColourData().
    mData = GetColourData();
    const int result = wxColourDialog::ShowModal();
    sBusy = 0;
    return result;
}
