#pragma once
#include <wx/string.h>

#include "core/clsclassfactory.h"
#include "sceneobj/clssceneobjkind.h"

class ParentObj_cls;
class SceneObj_cls;

// Scene objects by class name: (parent, type text, name) -> a new object
// whose parent is set but which is not yet in the parent's child list. The
// flags are the kind's row.
using SceneObjFactory =
    ClassFactory<SceneObj_cls, SceneObjKind, ParentObj_cls*, const wxString&, const wxString&>;
