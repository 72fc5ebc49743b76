#include "modifier/clsmodifierbase.h"

ModifierBase_cls::ModifierBase_cls(const wxString& className, const wxString& name)
    : Attribute_cls(className, name) {
    AddItem(&mValidity, "Validity=", "1", "");
}

ModifierBase_cls::ModifierBase_cls(const ModifierBase_cls& entry) : Attribute_cls(entry) {
    AddItem(&mValidity, "Validity=", entry.mValidity.GetValue(), entry.mValidity.mRefreshTag);
    mValidity.mChangeCounter = entry.mValidity.mChangeCounter;
    SetListName(entry.GetListName());
}

ModifierBase_cls::~ModifierBase_cls() = default;
