#pragma once
// Keeps the apparent size of particles (drawn size over distance from the
// eye) between a minimum and a maximum, optionally replacing their alpha by a
// negative power of the size change. Runs after the sort keys, whose keys
// give the distance.
#include <wx/string.h>

#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"
#include "param/clsmodifierfactory.h"

class ModifyApparentSizePanel_cls;
class SceneObj_cls;

class ModifyApparentSize_cls : public ModifierBase_cls {
public:
    ModifyApparentSize_cls(const wxString& name, const wxString& objectName);
    ~ModifyApparentSize_cls() override;

    // Empty while off; else "Parameters" at t and the seven settings.
    static wxString GetSignature(const AttributeSnapshot& entry, double t);
    static ModifierFlags Flags();
    void ApplyPanelValues(ModifyApparentSizePanel_cls& panel, SceneObj_cls& object);

    ConfItem mLimitApparentMin{ConfItemKind_Bool};
    ConfItem mModifyAlphaMin{ConfItemKind_Bool};
    ConfItem mPowerAlphaMin{ConfItemKind_Choice};
    ConfItem mLimitApparentMax{ConfItemKind_Bool};
    ConfItem mModifyAlphaMax{ConfItemKind_Bool};
    ConfItem mPowerAlphaMax{ConfItemKind_Choice};
    ConfItem mTargetType{ConfItemKind_Choice};
};
