#pragma once
// The light source's page: its "LightSource" section.
#include <cstdint>

#include "panel/clsobjectpage.h"

class LightSource_cls;

class LightSourcePage : public ObjectPage {
public:
    explicit LightSourcePage(LightSource_cls& light);

    MultiInputPanel_cls* CreateLightPanel(wxWindow* parent);
    // Shows the rows the light type and fade use.
    void UpdateLightPanelState(MultiInputPanel_cls& panel) const;
    void CreatePageSections(wxWindow* parent, std::vector<ObjectPageSection>& out) override;
    void PullPageValues(double t) override;
    bool UpdatePageRows(MNumPainBase_cls& sections) override;
    void ApplyPageValues() override;

    bool ColouringIsLight() const override { return true; }

private:
    LightSource_cls& mObj;
    int32_t mFadeDistanceRow = -1;
    int32_t mCubicMapLine = -1;
    int32_t mSpotLine = -1;
};
