#pragma once
#include <memory>

#include <wx/string.h>

#include "sceneobj/clssceneobj.h"

// The scene-wide settings object (fog, render settings); it has no geometry.
class World_cls : public SceneObj_cls {
public:
    World_cls(ParentObj_cls* parent, const wxString& name);
    ~World_cls() override;

    static std::unique_ptr<SceneObj_cls> Create(ParentObj_cls* parent, const wxString& type,
                                                const wxString& name);

    // Scale of the ensemble sample count at time t: the first value of the
    // "Ensemble" group.
    float GetEnsembleFactor(double t);

    // Sets up GL fog for everything drawn after the world.
    void ApplyFog();

    void DrawOwn(const DrawPass& pass, int lightArg, bool showData) override;
    // Fog holds in the X-ray pass too, whatever the world's "XRay=".
    void DrawXRayAlways() override { ApplyFog(); }
};
