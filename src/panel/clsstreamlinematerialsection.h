#pragma once
// One streamline material's section of the material page: builds its rows
// bound to the material's items and remembers its colour button. The page
// that built it keeps it as long as the section's rows exist, and uses it
// only while the object still holds the material (a deleted material
// rebuilds the page).
#include <wx/string.h>

#include "core/clswatch.h"

class MaterialStreamline_cls;
class MultiInputPanel_cls;
class wxWindow;

class StreamlineMaterialSection {
public:
    // The section of `material` named `name` ("Material.<n>" on the page).
    StreamlineMaterialSection(MaterialStreamline_cls& material, const wxString& name);

    // Builds the section's rows, with add and delete buttons as asked. The
    // section panel belongs to `parent`.
    MultiInputPanel_cls* Build(wxWindow* parent, bool showAddButton, bool showDeleteButton);
    // Paints the emit colour button with the material's colour.
    void ShowSwatch(MultiInputPanel_cls* panel) const;

    const wxString& GetName() const { return mName; }
    // The material the rows were built for, to tell whether the object
    // still holds it; null once it is deleted.
    const MaterialStreamline_cls* GetMaterial() const { return mMaterial.get(); }

private:
    Watch<MaterialStreamline_cls> mMaterial;
    wxString mName;
    int mRowEmitButton = -1; // -1 before a build
};
