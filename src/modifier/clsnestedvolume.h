#pragma once
// Names another volume box that is drawn nested inside the owning one, with
// the nesting shape, its size and the rim around it. The volume box's own
// draw reads it; it has no executor.
#include <wx/string.h>

#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"

class NestedVolume_cls : public ModifierBase_cls {
public:
    NestedVolume_cls(const wxString& name, const wxString& objectName);
    ~NestedVolume_cls() override;

    // Names this entry and its volume box, so that a chain of boxes whose
    // entries hold the same value told out of range tells which box it is.
    wxString RangeRecordSubject() const override;

    ConfItem mTarget{ConfItemKind_Text};
    ConfItem mNestSize{ConfItemKind_Real};
    ConfItem mNestRim{ConfItemKind_Real};
    ConfItem mNestType{ConfItemKind_Choice};
};
