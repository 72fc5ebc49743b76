/*
 * Declares the page that edits a world's fog and render settings. Building the fog section stores
 * row numbers that the visibility and colour updates use afterwards, so the build has to come
 * first. The world is held by reference and must outlive the page.
 */
#pragma once
// The world's page: its "Fog" and "Render" sections.
#include "panel/clsobjectpage.h"

class World_cls;

class WorldPage : public ObjectPage {
public:
    explicit WorldPage(World_cls& world);

    MultiInputPanel_cls* CreateFogPanel(wxWindow* parent);
    MultiInputPanel_cls* CreateRenderPanel(wxWindow* parent);
    bool UpdateFogPanelState(MultiInputPanel_cls* panel);
    void CreatePageSections(wxWindow* parent, std::vector<ObjectPageSection>& out) override;
    void PullPageValues(double t) override;
    bool UpdatePageRows(MNumPainBase_cls& sections) override;
    void ApplyPageValues() override;
    void AfterPageRefresh(MNumPainBase_cls& sections) override;
    ConfItem* PageColourItem(int buttonId) override;
    void ApplyPageColours() override;
    void RefreshFogColours(wxWindow* page);

private:
    World_cls& mObj;
    // The value -1 means not built yet.
    int mRowFogColorLine = -1, mRowFogColorButton = -1, mRowObjColorLine = -1, mRowObjColorButton = -1;
    int mRowDistanceLine = -1, mRowStartEndLine = -1, mRowOptionLine = -1;
};
