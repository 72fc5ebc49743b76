/*
 * Builds a read-only drop-down and finds the index of its current text by scanning its own copy of
 * the choices.
 */
#include "widgetctrl/clsatoicomboctrl.h"

AtoiComboCtrl_cls::AtoiComboCtrl_cls(wxWindow* parent, const wxString& text, const wxArrayString& choices)
    : wxComboBox(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, choices,
                 wxCB_READONLY | wxCB_DROPDOWN, wxDefaultValidator, "comboBox"),
      mChoices(choices), mChoiceCount(static_cast<uint32_t>(choices.size())) {}

int32_t AtoiComboCtrl_cls::FindValueIndex() const {
    const wxString current = GetValue();
    // Duplicate texts resolve to the lowest index.
    for (uint32_t i = 0; i < mChoiceCount; ++i)
        if (mChoices[i] == current) return static_cast<int32_t>(i);
    return -1;
}
