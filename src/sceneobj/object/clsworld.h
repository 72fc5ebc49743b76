#pragma once
#include <memory>

#include <wx/string.h>

#include "sceneobj/clssceneobj.h"

class FogProp_cls;
class MultiInputPanel_cls;
class RenderProp_cls;
class wxWindow;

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

    // ---- property panels (clsworldpanel.cpp) ----
    MultiInputPanel_cls* CreateFogPanel(wxWindow* parent);
    MultiInputPanel_cls* CreateRenderPanel(wxWindow* parent);
    bool UpdateFogPanelState(MultiInputPanel_cls* panel);
    void CreatePageSections(wxWindow* parent, std::vector<ObjectPageSection>& out) override;
    void PullPageValues(double t) override;
    bool UpdatePageRows(MNumPainBase_cls& sections) override;
    void ApplyPageValues() override;
    void AfterPageRefresh(MNumPainBase_cls& sections) override;
    ConfItem* PageColourItem(int buttonId) override;
    void ApplyPageColours() override { LinkParamFields(); }
    void RefreshFogColours(wxWindow* page);

    FogProp_cls& GetFogProp() const { return *mFogProp; }
    RenderProp_cls& GetRenderProp() const { return *mRenderProp; }

private:
    // Owned through the attribute list.
    FogProp_cls* mFogProp = nullptr;
    RenderProp_cls* mRenderProp = nullptr;
    int mRowFogColorLine = -1, mRowFogColorButton = -1, mRowObjColorLine = -1, mRowObjColorButton = -1;
    int mRowDistanceLine = -1, mRowStartEndLine = -1, mRowOptionLine = -1;
};
