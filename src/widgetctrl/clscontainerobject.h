#pragma once
#include <wx/object.h>
#include <wx/string.h>

// Carries one text as the user data of an event binding.
class ContainerObject_cls : public wxObject {
public:
    explicit ContainerObject_cls(const wxString& text) : mText(text) {}
    ~ContainerObject_cls() override = default;

    wxString mText;
};
