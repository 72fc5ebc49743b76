#pragma once
// Material kinds by class name: which object class takes a material of the
// kind and what the object picker offers under one besides its groups. An
// object makes its own material (its place among the attributes is the
// object's); the row says whether a class text names one it takes.
#include <wx/string.h>

#include "core/clsclassfactory.h"

class Attribute_cls;

struct MaterialKindFlags {
    const char* objectClass = nullptr; // the class of the objects that take it
    const char* pickerItem = nullptr;  // an item the picker lists under it, or null
};

// (material name, object name) -> the new material.
using MaterialKindFactory = ClassFactory<Attribute_cls, MaterialKindFlags, const wxString&, const wxString&>;

// True when `materialClass` is a material kind that objects of
// `objectClass` take.
inline bool TakesMaterialKind(const wxString& objectClass, const wxString& materialClass) {
    const MaterialKindFlags* flags = MaterialKindFactory::FindFlags(materialClass);
    return flags && flags->objectClass && objectClass == flags->objectClass;
}
