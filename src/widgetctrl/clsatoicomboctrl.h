#pragma once
// Read-only drop-down list of a choice row; keeps its own copy of the
// choices so that the current text turns back into an index.
#include <cstdint>

#include <wx/arrstr.h>
#include <wx/combobox.h>

class AtoiComboCtrl_cls : public wxComboBox {
public:
    AtoiComboCtrl_cls(wxWindow* parent, const wxString& text, const wxArrayString& choices);

    // Index of the first choice equal to the current text, or -1.
    int32_t FindValueIndex() const;

    wxArrayString mChoices;
    uint32_t mChoiceCount = 0;
};
