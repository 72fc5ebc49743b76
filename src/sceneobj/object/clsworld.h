#pragma once
#include <wx/string.h>

#include "sceneobj/clssceneobj.h"

struct SceneObjKind;

// The scene-wide settings object (fog, render settings); it has no geometry.
class World_cls : public SceneObj_cls {
public:
    World_cls(ParentObj_cls* parent, const wxString& name);
    ~World_cls() override;

    static SceneObjKind Kind();

    // Sets up GL fog for everything drawn after the world.
    void ApplyFog();
};
