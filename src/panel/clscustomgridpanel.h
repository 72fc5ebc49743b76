#pragma once
// The custom grid's page: its "Custom Grid" section.
#include <cstdint>

#include "panel/clsobjectpage.h"

class CustomGrid_cls;

class CustomGridPage : public ObjectPage {
public:
    explicit CustomGridPage(CustomGrid_cls& grid);

    MultiInputPanel_cls* CreateGridPanel(wxWindow* parent);
    void CreatePageSections(wxWindow* parent, std::vector<ObjectPageSection>& out) override;
    ConfItem* FontItem(int buttonId) override;

private:
    CustomGrid_cls& mObj;
    int32_t mScaleLine = -1;
};
