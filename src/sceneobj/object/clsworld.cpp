#include "sceneobj/object/clsworld.h"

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

std::unique_ptr<SceneObj_cls> World_cls::Create(ParentObj_cls* parent, const wxString&,
                                                const wxString& name) {
    return std::make_unique<World_cls>(parent, name);
}

void World_cls::DrawOwn(const DrawPass&, int, bool) {
    ApplyFog();
}
