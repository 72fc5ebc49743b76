/*
 * Manages the life of one file dialog: Create replaces any earlier one, RunModal shows it and
 * Finish releases it. The showing flag, set for the length of the modal loop, makes Create and
 * RunModal refuse calls that arrive from inside that loop.
 */
#include "widgetctrl/clsfiledialogex.h"

#include <wx/filedlg.h>
#include <wx/log.h>

FileDialogEX::~FileDialogEX() {
    Finish();
}

bool FileDialogEX::Create(wxWindow* parent, long style) {
    // Destroying a dialog that is still in its modal loop would pull the
    // window out from under that loop.
    if (showing) {
        wxLogMessage("A file dialog is already open; the new one is not created");
        return false;
    }
    Finish();
    dialog = new wxFileDialog(parent, "FileDialogEX", wxEmptyString, wxEmptyString, wxEmptyString, style,
                              wxDefaultPosition, wxDefaultSize, "filedlg");
    return true;
}

void FileDialogEX::SetStartPath(wxString dir, wxString file) {
    if (!dialog) return;
    if (!dir.empty()) dialog->SetDirectory(dir);
    if (!file.empty()) dialog->SetFilename(file);
}

wxString FileDialogEX::BuildWildcard(const wxString& text) {
    // A wildcard is a chain of description|patterns pairs, with the patterns split by semicolons.
    // The first pair joins all image types, so it is the filter selected at first.
    if (text != "IMAGE" && text != "IMAGE|EXR") return text;
    const bool exr = text == "IMAGE|EXR";
    wxString all = "image (*.png, *.jpg, *.tiff, *.tga, *.bmp";
    if (exr) all << ", *.exr";
    all << ")|";
    for (const char* p : {"*.png", "*.PNG", "*.jpg", "*.JPG", "*.jpeg", "*.JPEG", "*.tif", "*.TIF", "*.tga",
                          "*.TGA", "*.bmp", "*.BMP"})
        all << p << ";";
    if (exr) all << "*.exr;*.EXR;";
    wxString w = all;
    w << "|png (*.png)|*.png;*.PNG";
    w << "|jpg (*.jpg)|*.jpg;*.JPG;*.jpeg;*.JPEG";
    w << "|tiff (*.tiff)|*.tif;*.TIF;*.tiff;*.TIFF";
    w << "|tga (*.tga)|*.tga;*.TGA";
    w << "|bmp (*.bmp)|*.bmp;*.BMP";
    if (exr) w << "|exr (*.exr)|*.exr;*.EXR";
    w << "|all|*";
    return w;
}

void FileDialogEX::SetWildcard(wxString text) {
    if (dialog) dialog->SetWildcard(BuildWildcard(text));
}

int FileDialogEX::RunModal() {
    // Cancel lets callers treat a missing or busy dialog like one the user dismissed.
    if (!dialog || showing) return wxID_CANCEL;
    showing = 1;
    const int result = dialog->ShowModal();
    FileDialogJustClosed = 1;
    showing = 0;
    return result;
}

wxString FileDialogEX::GetPath() const {
    return dialog ? dialog->GetPath() : wxString();
}

void FileDialogEX::Finish() {
    if (!dialog) return;
    // Destroy defers the deletion of a top-level window, so the pointer is cleared at once; a
    // second Finish then does nothing.
    dialog->Destroy();
    dialog = nullptr;
}
