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

    // Material page: the grid material's own rows and options, its emission
    // and alpha factor written as keys.
    void CreateMaterialSections(wxWindow* parent, std::vector<ObjectPageSection>& out) override;
    bool MaterialSectionIsMirrored(const wxString& sectionName) const override;
    bool PullMaterialFields(double t) override;
    bool ApplyMaterialFields() override;
    bool UpdateMaterialSwatches(MNumPainBase_cls& sections) override;
    ConfItem* MaterialColourItem(int materialIndex, int buttonId) override;

private:
    CustomGrid_cls& mObj;
    int32_t mScaleLine = -1;
};
