#pragma once
// What the panels' object pickers list: the objects of the program's scene
// and the texts of its text store, read at the moment a picker opens.
#include "panel/clsobjectpickermenu.h"

class ScenePickerSource : public ObjectPickerSource {
public:
    std::vector<std::pair<wxString, wxString>> ListObjects() const override;
    bool FindObject(const wxString& name, PickerObject& out) const override;
    bool FindItem(const wxString& objectName, const wxString& itemName, PickerItem& out) const override;
    wxArrayString ListTexts() const override;
};
