#pragma once
// How texts that come from outside the program (file paths above all) are
// put into log records.
#include <wx/string.h>

namespace RecordText {

// A path as a record tells it. Control characters, line and paragraph
// separators and the characters that change the direction of the text around
// them are written as escapes ("\n", "\x1B", "\u202E"), so a file name can
// neither break a record into lines nor make it read otherwise than it was
// written. Everything else, other scripts included, stays as it is.
wxString Path(const wxString& path);

// A step of a data series as every record of it names it: "step 3 (<path>)",
// or with what it holds, "step 3 (<path>, 64 x 64 x 64 voxels, 8-bit)".
wxString Step(int step, const wxString& path, const wxString& holds = wxString());

} // namespace RecordText
