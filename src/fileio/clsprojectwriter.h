#pragma once
#include <wx/string.h>

// The whole document as command text, in the order of the project reader's
// owner table: replaying it rebuilds the layout, the settings lists, the
// scene, the texts and the time controller. Its first line is the text marker,
// so its escaped values read back byte for byte.
wxString BuildProjectText();
// Writes the project to path (UTF-8, never compressed). The file is replaced
// only when the whole text was written; on failure the old file stays and
// false is returned.
bool WriteProjectFile(wxString path);
