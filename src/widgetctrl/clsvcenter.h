#pragma once
// A sizer that centres one window vertically between two stretch spacers.
#include <wx/sizer.h>

class VCenter_cls : public wxBoxSizer {
public:
    explicit VCenter_cls(wxWindow* window);
};

// Takes the first line off the text (the line break is dropped) and returns
// it; a text without a line break is returned whole and left empty.
wxString SplitFirstLine(wxString& text, wxString& firstLine);
