#pragma once
// The material page's sections of the material parts: each builds its rows
// bound to the part's items and remembers in the part the rows it changes
// later.
class MaterialCustomGrid_cls;
class MaterialOption_cls;
class MaterialParticle_cls;
class MaterialStreamline_cls;
class MaterialTexture_cls;
class MultiInputPanel_cls;
class Streamline_cls;
class wxString;
class wxWindow;

class MaterialSections {
public:
    // "Option": depth mask and wire frame, with cull-back and additive rows.
    static MultiInputPanel_cls* Option(MaterialOption_cls& mat, wxWindow* parent, bool cullAndAdditive);
    // "Texture": path, offset, mapping and interpolation; pathLine receives
    // the path line's row.
    static MultiInputPanel_cls* Texture(MaterialTexture_cls& mat, wxWindow* parent, int& pathLine);
    // The grid material's emission and alpha factor.
    static MultiInputPanel_cls* GridMaterial(MaterialCustomGrid_cls& mat, wxWindow* parent,
                                             const wxString& panelName);
    // One particle material's section, with add and delete buttons as asked.
    static MultiInputPanel_cls* ParticleMaterial(MaterialParticle_cls& mat, wxWindow* parent,
                                                 const wxString& panelName, int materialIndex,
                                                 bool showAddButton, bool showDeleteButton);
    // Shows the particle material's rows its settings use; true when any changed.
    static bool UpdateParticleMaterial(MaterialParticle_cls& mat, MultiInputPanel_cls* panel);
    // One streamline material's section, with add and delete buttons as asked.
    static MultiInputPanel_cls* StreamlineMaterial(MaterialStreamline_cls& mat, wxWindow* parent,
                                                   const wxString& panelName, int materialIndex,
                                                   bool showAddButton, bool showDeleteButton);
    // Shows the streamline's texture rows by its first material's path; true
    // when any changed.
    static bool UpdateStreamlineTexture(Streamline_cls& mat, MultiInputPanel_cls* panel, int pathLine);
};
