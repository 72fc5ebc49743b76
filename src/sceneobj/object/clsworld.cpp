#include "sceneobj/object/clsworld.h"

#include "sceneobj/clsdrawpass.h"
#include "sceneobj/clssceneobjkindtable.h"

World_cls::World_cls(ParentObj_cls* parent, const wxString& name) : SceneObj_cls(parent) {
    mDrawPriority = 3;
    mClassName = "World_cls";
    InitCommonSettings(name);
}

World_cls::~World_cls() = default;

void World_cls::ApplyFog() {
    // The fog settings come with the world's fog parameter set; until it
    // exists the scene is drawn without fog.
}

SceneObjKind World_cls::Kind() {
    SceneObjKind kind;
    kind.draw = [](SceneObj_cls& o, const DrawPass&, int, bool) {
        if (auto* self = dynamic_cast<World_cls*>(&o)) self->ApplyFog();
    };
    // Fog holds in the X-ray pass too, whatever the world's "XRay=".
    kind.xRayAlways = [](SceneObj_cls& o) {
        if (auto* self = dynamic_cast<World_cls*>(&o)) self->ApplyFog();
    };
    kind.create = [](ParentObj_cls* parent, const wxString&, const wxString& name) -> SceneObj_cls* {
        return new World_cls(parent, name);
    };
    return kind;
}
