#pragma once
// Changes how a volume's texture is addressed when it is drawn: a spherical
// mapping between two radii, or GLSL code the user writes. It works on
// shader source only: its code, filled with its values at the current time,
// replaces the coordinate block of a volume program's fragment stage.
#include <wx/string.h>

#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"

class SceneObj_cls;
class VolumeCoordPanel_cls;
class VolumeCoordState_cls;

class VolumeCoord_cls : public ModifierBase_cls {
public:
    enum CoordType { Coord_Spherical = 0, Coord_Custom = 1 };

    VolumeCoord_cls(const wxString& name, const wxString& objectName);
    ~VolumeCoord_cls() override;

    // True when a program built with the state's compiled values would draw
    // differently now (or was built without coordinate code).
    bool IsChanged(const VolumeCoordState_cls& state);
    // The current values become the state's stored ones.
    void StoreState(VolumeCoordState_cls& state);
    // The source with its coordinate block replaced by this entry's code;
    // unchanged when the source has no such block or the type is unknown.
    wxString InjectShaderCode(const wxString& source);
    void MakeSphericalCode(wxString& source, size_t begin, const wxString& endTag, size_t end);
    void MakeCustomCode(wxString& source, size_t begin, const wxString& endTag, size_t end);

    void ApplyPanelValues(VolumeCoordPanel_cls& panel, SceneObj_cls& object);

    // The code that stands between the tags when no entry is injected.
    static const char* DefaultCustomCode();

    ConfItem mCoordType{ConfItemKind_Choice};
    ConfItem mCustomCoord{ConfItemKind_Text};

private:
    struct Values {
        int type;
        float rMin, rMax, p[3];
    };
    Values ValuesNow();
};

// The text of a function file of the shader library ("GL/FUNCTION/..."),
// read once for the resource folder. A file that cannot be read gives an
// empty text, is told once and is tried again at the next call. Main thread.
const wxString& VolumeFunctionText(const wxString& relativePath);

// The tags that frame the coordinate block of a volume program.
extern const char* const kVolumeCoordBeginTag;
extern const char* const kVolumeCoordEndTag;
