#pragma once
// The height field object's page: file, sequence, rim, channel and option
// rows, and its colour curve.
#include "panel/clsdataviewerbasepanel.h"

class HeightField_cls;

class HeightFieldPage : public DataViewerPage {
public:
    explicit HeightFieldPage(HeightField_cls& heightField);

    MultiInputPanel_cls* CreateHeightFieldPanel(wxWindow* parent);
    void CreatePageSections(wxWindow* parent, std::vector<ObjectPageSection>& out) override;
    void CreateMaterialSections(wxWindow* parent, std::vector<ObjectPageSection>& out) override;
    wxString InfoText() override;
    bool DescribeFileChoice(int buttonId, ObjectPageFileChoice& out) override;
    void ReloadOwnData() override;
    // The file row turns to the error colour when the chosen path finds no
    // image, to the warning colour when it was found only through the path
    // rewrite.
    void AfterPageRefresh(MNumPainBase_cls& sections) override;

    ConfItem* MaterialLinkItem() override { return SurfaceLinkItem(); }
    ShaderRows MaterialShaderRows() const override { return ShaderRows::HeightField; }
    MaterialTexture_cls* MaterialSectionTexture() override;
    // A height field's texture has no mapping choice.
    bool UpdateMaterialRows(MNumPainBase_cls& sections) override {
        return UpdateTextureRows(sections, false);
    }

private:
    HeightField_cls& mObj;
};
