#pragma once
#include <wx/string.h>

#include "core/clsclassfactory.h"

class ParentObj_cls;
class SceneObj_cls;

// Scene objects by class name: (parent, type text, name) -> a new object
// whose parent is set but which is not yet in the parent's child list.
using SceneObjFactory =
    ClassFactory<SceneObj_cls, NoClassFlags, ParentObj_cls*, const wxString&, const wxString&>;
