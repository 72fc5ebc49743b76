#pragma once
// Plain text on the clipboard.
#include <wx/string.h>

// The clipboard's text, or an empty text when it cannot be opened or holds none.
wxString ReadClipboardText();
// Puts the text on the clipboard; false when the clipboard cannot be opened.
bool WriteClipboardText(const wxString& text);
