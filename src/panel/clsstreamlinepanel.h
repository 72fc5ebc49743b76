#pragma once
// The streamline object's page: data, colour curve, line and shader sections.
#include <vector>

#include "panel/clsdataviewerbasepanel.h"
#include "panel/clsstreamlinematerialsection.h"

class Streamline_cls;

class StreamlinePage : public DataViewerPage {
public:
    explicit StreamlinePage(Streamline_cls& streamline);

    MultiInputPanel_cls* CreateDataPanel(wxWindow* parent);
    MultiInputPanel_cls* CreateLinePanel(wxWindow* parent);
    // The shader choice and the first material's "Mapping Type" (none while
    // the object has no streamline material).
    MultiInputPanel_cls* CreateShaderPanel(wxWindow* parent);
    // The format page's "Format.Main": the column layout of the files.
    MultiInputPanel_cls* CreateFormatMainPanel(wxWindow* parent);
    void CreatePageSections(wxWindow* parent, std::vector<ObjectPageSection>& out) override;
    void CreateFormatSections(wxWindow* parent, std::vector<ObjectPageSection>& out) override;
    bool DescribeFileChoice(int buttonId, ObjectPageFileChoice& out) override;
    void ReloadOwnData() override;
    wxString InfoText() override;
    // Line rows, one section per material (kept in mMaterialSections until
    // the next build), shader rows, and the first material's texture, the
    // colour curve and the first material's options.
    void CreateMaterialSections(wxWindow* parent, std::vector<ObjectPageSection>& out) override;

    // Material page: the streamline materials, the first one's texture.
    int CountMaterials() const override;
    MaterialTexture_cls* MaterialSectionTexture() override;
    bool PullMaterialFields(double t) override;
    bool ApplyMaterialFields() override;
    bool UpdateMaterialRows(MNumPainBase_cls& sections) override;
    bool UpdateMaterialSwatches(MNumPainBase_cls& sections) override;
    ConfItem* MaterialColourItem(int materialIndex, int buttonId) override;
    bool RunMaterialCommand(int buttonId, int materialIndex) override;

private:
    Streamline_cls& mObj;
    std::vector<StreamlineMaterialSection> mMaterialSections;
};
