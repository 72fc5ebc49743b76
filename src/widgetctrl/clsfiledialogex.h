#pragma once
#include <cstdint>

#include <wx/string.h>

class wxFileDialog;
class wxWindow;

// Holder of the one shared file dialog. Users create it, set its title and
// wildcard, show it through RunModal (which skips the dialog while one is
// showing already) and release it with Finish.
class FileDialogEX {
public:
    FileDialogEX() = default;
    ~FileDialogEX();
    FileDialogEX(const FileDialogEX&) = delete;
    FileDialogEX& operator=(const FileDialogEX&) = delete;

    // Style 1 opens, 6 saves with an overwrite prompt. Refused (false, the
    // current dialog kept) while a dialog is showing.
    bool Create(wxWindow* parent, long style);
    void SetStartPath(wxString dir, wxString file);
    void SetWildcard(wxString text);
    // ShowModal unless one is showing (then Cancel at once); sets
    // FileDialogJustClosed after the dialog closes.
    int RunModal();
    wxString GetPath() const;
    // Destroys the dialog (delayed) and forgets it.
    void Finish();

    // "IMAGE" and "IMAGE|EXR" expand to the image filter list; any other
    // text is the wildcard itself.
    static wxString BuildWildcard(const wxString& text);

    wxFileDialog* dialog = nullptr; // owned
    uint8_t showing = 0;
};

// Owned by the program-wide objects.
inline FileDialogEX* gFileDialogEX = nullptr;

// Set when a file dialog has just closed; the 3D view ignores the drag it may leave.
inline unsigned char FileDialogJustClosed = 0;
