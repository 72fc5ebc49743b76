/*
 * Declares the page for one mesh, which builds its input sections and answers the base page's
 * requests for a file choice, a reload, info text and the material link.
 */
#pragma once
// The mesh object's page: its "Mesh" section and the Wavefront format rows.
#include "panel/clsobjectpage.h"

class MeshObj_cls;

class MeshObjPage : public ObjectPage {
public:
    explicit MeshObjPage(MeshObj_cls& mesh);

    MultiInputPanel_cls* CreateMeshPanel(wxWindow* parent);
    MultiInputPanel_cls* CreateWavefrontFormatPanel(wxWindow* parent);
    void CreatePageSections(wxWindow* parent, std::vector<ObjectPageSection>& out) override;
    bool DescribeFileChoice(int buttonId, ObjectPageFileChoice& out) override;
    void ReloadOwnData() override;
    wxString InfoText() override;
    void CreateFormatSections(wxWindow* parent, std::vector<ObjectPageSection>& out) override;

    ConfItem* MaterialLinkItem() override { return SurfaceLinkItem(); }

private:
    // Held by reference, so the page must not be used after the mesh is gone.
    MeshObj_cls& mObj;
};
