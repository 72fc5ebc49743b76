#pragma once
#include <memory>

#include <wx/string.h>

#include "sceneobj/clssceneobj.h"

class FogProp_cls;
class RenderProp_cls;

// The scene-wide settings object (fog, render settings); it has no geometry.
class World_cls : public SceneObj_cls {
    friend class WorldPage;

public:
    World_cls(ParentObj_cls* parent, const wxString& name);
    ~World_cls() override;

    static std::unique_ptr<SceneObj_cls> Create(ParentObj_cls* parent, const wxString& type,
                                                const wxString& name);

    // Scale of the ensemble sample count at time t: the first value of the
    // "Ensemble" group.
    float GetEnsembleFactor(double t);

    // Sets up GL fog and the shaders' fog state for everything drawn after
    // the world; fog off leaves both untouched.
    void ApplyFog();
    // Fog colour at the current time, alpha 1.
    void GetFogColour(float out[4]);
    // Whether the background is cleared with the fog colour.
    bool OverwritesBackground() const;
    // Writes edited mirrors into their groups as keys at the current time.
    void LinkParamFields();

    void DrawOwn(const DrawPass& pass, int lightArg, bool showData) override;
    // Fog holds in the X-ray pass too, whatever the world's "XRay=".
    void DrawXRayAlways() override { ApplyFog(); }
    void WriteClassBlock(wxString& out) override;

    FogProp_cls& GetFogProp() const { return *mFogProp; }
    RenderProp_cls& GetRenderProp() const { return *mRenderProp; }

private:
    // Owned through the attribute list.
    FogProp_cls* mFogProp = nullptr;
    RenderProp_cls* mRenderProp = nullptr;
};
