#pragma once
// Hides part of a volume when it is drawn: samples whose texture coordinate
// lies outside (or, for "Diffierence", inside) a box of ranges are dropped by
// the volume program. Like the volume coordinates it rewrites shader source:
// its code replaces the mask block of a volume program's fragment stage. The
// voxel data stays as it is.
#include <wx/string.h>

#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"

class SceneObj_cls;
class VolumeMaskPanel_cls;
class VolumeMaskState_cls;

class VolumeMask_cls : public ModifierBase_cls {
public:
    enum MaskType { Mask_Intersect = 0, Mask_Difference = 1, Mask_Add = 2 };

    VolumeMask_cls(const wxString& name, const wxString& objectName);
    ~VolumeMask_cls() override;

    // True when a program built with the state's compiled values would draw
    // differently now (or was built without mask code).
    bool IsChanged(const VolumeMaskState_cls& state);
    // The current values become the state's stored ones.
    void StoreState(VolumeMaskState_cls& state);
    // The source with its mask block replaced by this entry's code;
    // unchanged when the source has no such block.
    wxString InjectShaderCode(const wxString& source);

    void ApplyPanelValues(VolumeMaskPanel_cls& panel, SceneObj_cls& object);

    ConfItem mMaskType{ConfItemKind_Choice};

private:
    // The three ranges at the current time: minimum and maximum per axis.
    void RangesNow(float lo[3], float hi[3]);
};

// The tags that frame the mask block of a volume program.
extern const char* const kVolumeMaskBeginTag;
extern const char* const kVolumeMaskEndTag;
