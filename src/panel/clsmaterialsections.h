#pragma once
// The material page's sections of the material parts shared by several
// kinds (options, texture) and of the grid material: each builds its rows
// bound to the part's items; the texture and grid parts keep the rows that
// change later. A particle or streamline material's section is an object of
// its own that keeps its rows itself (ParticleMaterialSection,
// StreamlineMaterialSection).
class MaterialCustomGrid_cls;
class MaterialOption_cls;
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
    // Shows the streamline's texture rows by its first material's path; true
    // when any changed.
    static bool UpdateStreamlineTexture(Streamline_cls& mat, MultiInputPanel_cls* panel, int pathLine);
};
