#pragma once
// Header of one collapsible section: an open/closed toggle and the section's
// name. Which sections are closed is a list of names owned by the page.
#include <cstdint>

#include <wx/arrstr.h>
#include <wx/event.h>

class BitmapPanel_cls;
class MultiInputPanel_cls;
class wxSizer;
class wxStaticText;

class HideAndShowButton_cls : public wxEvtHandler {
public:
    HideAndShowButton_cls(wxArrayString& closed, MultiInputPanel_cls* sectionPanel,
                          const wxString& sectionName);

    void AddToSizer(wxSizer* sizer);
    void ApplyState();
    void OnToggle(wxCommandEvent& event);

    wxArrayString& closedList;
    MultiInputPanel_cls* section = nullptr;
    wxString name;
    BitmapPanel_cls* toggle = nullptr;
    wxStaticText* label = nullptr;
    uint8_t relayout = 0;
};
