/*
 * Reads and writes clipboard text, holding the clipboard open only for the length of each call.
 */
#include "widgetctrl/clsclipboardtext.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

wxString ReadClipboardText() {
    wxString text;
    wxClipboardLocker lock;
    if (!lock) return text;
    if (!wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && !wxTheClipboard->IsSupported(wxDF_TEXT))
        return text;
    wxTextDataObject data;
    if (wxTheClipboard->GetData(data)) text = data.GetText();
    return text;
}

bool WriteClipboardText(const wxString& text) {
    wxClipboardLocker lock;
    if (!lock) return false;
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    return wxTheClipboard->SetData(new wxTextDataObject(text));
}
