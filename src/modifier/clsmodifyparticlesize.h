#pragma once
// Multiplies each particle's size factor or alpha by a factor read from one
// of the object's colour curves, at a per-particle quantity (index, size, ID,
// a value column or a coordinate) placed on the curve by its data range.
#include <wx/string.h>

#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"
#include "param/clsmodifierfactory.h"

class ModifyParticleSize_cls : public ModifierBase_cls {
public:
    ModifyParticleSize_cls(const wxString& name, const wxString& objectName);
    ~ModifyParticleSize_cls() override;

    static ModifierFlags Flags();

    ConfItem mTargetType{ConfItemKind_Choice};
    ConfItem mTargetAttrib{ConfItemKind_Choice};
    ConfItem mDependType{ConfItemKind_Choice};
    ConfItem mColorCurveIndex{ConfItemKind_Int};
    ConfItem mChannelType{ConfItemKind_Choice};
};
