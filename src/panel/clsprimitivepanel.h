#pragma once
// The primitive's page: its "Primitive" section.
#include <cstdint>

#include "panel/clsobjectpage.h"

class Primitive_cls;

class PrimitivePage : public ObjectPage {
public:
    explicit PrimitivePage(Primitive_cls& primitive);

    MultiInputPanel_cls* CreatePrimitivePanel(wxWindow* parent);
    void UpdatePrimitivePanelState(MultiInputPanel_cls& panel) const;
    void CreatePageSections(wxWindow* parent, std::vector<ObjectPageSection>& out) override;
    void CreateFormatSections(wxWindow* parent, std::vector<ObjectPageSection>& out) override;
    bool UpdatePageRows(MNumPainBase_cls& sections) override;

    // Material page: texture and options, the link row, and the texture
    // file's load state.
    void CreateMaterialSections(wxWindow* parent, std::vector<ObjectPageSection>& out) override;
    ConfItem* MaterialLinkItem() override { return SurfaceLinkItem(); }
    MaterialTexture_cls* MaterialSectionTexture() override;
    bool UpdateMaterialSwatches(MNumPainBase_cls& sections) override;

private:
    Primitive_cls& mObj;
    int32_t mDepthRow = -1;
};
