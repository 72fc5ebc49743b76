#include "sceneobj/object/clsworld.h"

#include <vector>

#include <wx/arrstr.h>

#include "param/clsparamgroup.h"

World_cls::World_cls(ParentObj_cls* parent, const wxString& name) : SceneObj_cls(parent) {
    mDrawPriority = 3;
    mClassName = "World_cls";
    InitCommonSettings(name);
    wxArrayString dims;
    dims.Add("fac");
    auto ensemble = std::make_unique<ParamGroup>("Ensemble", dims);
    ensemble->SetInitialValues(1, 0, 0, 0);
    mGroups.push_back(std::move(ensemble));
}

float World_cls::GetEnsembleFactor(double t) {
    ParamGroup* group = FindParamGroup("Ensemble", "");
    if (!group) return 1.0f;
    const std::vector<double> v = group->Evaluate(t, true);
    return v.empty() ? 1.0f : static_cast<float>(v[0]);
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
