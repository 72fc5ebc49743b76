#pragma once
// One particle material's section of the material page: builds its rows
// bound to the material's items, remembers the rows that change later, and
// shows, hides, enables and disables them by the material's settings. The
// page that built it keeps it as long as the section's rows exist, and uses
// it only while the object still holds the material (a deleted material
// rebuilds the page). It watches the material: once the material is deleted
// the section shows and changes nothing.
#include <wx/string.h>

#include "core/clswatch.h"

class MaterialParticle_cls;
class MultiInputPanel_cls;
class wxWindow;

class ParticleMaterialSection {
public:
    // The section of `material` named `name` ("Material.<n>" on the page).
    ParticleMaterialSection(MaterialParticle_cls& material, const wxString& name);

    // Builds the section's rows, with add and delete buttons as asked, and
    // shows those the settings use. The section panel belongs to `parent`.
    MultiInputPanel_cls* Build(wxWindow* parent, bool showAddButton, bool showDeleteButton);
    // Shows the rows the material's settings use in the built panel (null:
    // nothing); true when any changed.
    bool UpdateRows(MultiInputPanel_cls* panel) const;
    // Paints the colour buttons with the material's colours.
    void ShowSwatches(MultiInputPanel_cls* panel) const;

    const wxString& GetName() const { return mName; }
    // The material the rows were built for, to tell whether the object
    // still holds it; null once it is deleted.
    const MaterialParticle_cls* GetMaterial() const { return mMaterial.get(); }

private:
    Watch<MaterialParticle_cls> mMaterial;
    wxString mName;
    // Rows of the built section that change later (-1 before a build).
    int mRowDepend = -1;
    int mLineScript = -1;
    int mLineShader = -1; // its rows: point, billboard, sphere shader, blend type
    int mLineLod = -1;
    int mRowFlat = -1;
    int mLineToon = -1;
    int mRowSizePoint = -1; // the sphere size row follows it
    int mRowEmitButton = -1;
    int mLineAmbient = -1;
    int mRowAmbientButton = -1;
    int mLineDiffuse = -1;
    int mRowDiffuseButton = -1;
    int mLineSpecular = -1;
    int mRowSpecularButton = -1;
    int mLineAlphaMod = -1;
};
