#pragma once
#include <wx/string.h>

#include "core/clsclassfactory.h"

class Attribute_cls;

struct ModifierFlags {
    // Data processors live in the object's data-processor list, modifiers in
    // its attribute list.
    bool dataProc = false;
};

// Modifiers and data processors by class name: (attribute name, object name)
// -> the new attribute, its settings list named after both.
using ModifierFactory = ClassFactory<Attribute_cls, ModifierFlags, const wxString&, const wxString&>;
