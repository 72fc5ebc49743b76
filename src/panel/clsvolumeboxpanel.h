#pragma once
// The volume box's pages: the quality and data rows and the exporter rows of
// the object page, and the shader, texture and option rows that the
// material page shows.
#include <vector>

#include "panel/clsdataviewerbasepanel.h"
#include "panel/clsexporterbasepanel.h"

class MultiInputPanel_cls;
class VolumeBox_cls;
class wxWindow;

class VolumeBoxPage : public DataViewerPage, public ExporterPage {
public:
    explicit VolumeBoxPage(VolumeBox_cls& volume);

    MultiInputPanel_cls* CreateQualityDataPanel(wxWindow* parent);
    MultiInputPanel_cls* CreateExporterPanel(wxWindow* parent);
    MultiInputPanel_cls* CreateShaderPanel(wxWindow* parent);
    MultiInputPanel_cls* CreateTexturePanel(wxWindow* parent);
    MultiInputPanel_cls* CreateOptionPanel(wxWindow* parent);
    // The format page's "DF3Option" (depth of gzip DF3 files) and
    // "VDBOption" (how VDB files are read) on the volume's format list.
    MultiInputPanel_cls* CreateDF3OptionPanel(wxWindow* parent);
    MultiInputPanel_cls* CreateVDBPage(wxWindow* parent);
    // The information page's "Volume.InfoIndex": the voxel whose raw value
    // the information text shows.
    MultiInputPanel_cls* CreateInfoIndexPanel(wxWindow* parent);

    void CreatePageSections(wxWindow* parent, std::vector<ObjectPageSection>& out) override;
    void CreateFormatSections(wxWindow* parent, std::vector<ObjectPageSection>& out) override;
    void AfterPageRefresh(MNumPainBase_cls& sections) override;
    bool DescribeFileChoice(int buttonId, ObjectPageFileChoice& out) override;
    void ReloadOwnData() override;
    bool RunPageCommand(int buttonId) override;
    void CreateInfoSections(wxWindow* parent, std::vector<ObjectPageSection>& out) override;
    wxString InfoText() override;
    // Texture, shader, colour curve and option rows; the page adds "Coloring".
    void CreateMaterialSections(wxWindow* parent, std::vector<ObjectPageSection>& out) override;

    // Row of the data "File Path" line of the last build, -1 before one.
    int mPathLine = -1;

    // A volume box links to another volume box and has no surface shader.
    ConfItem* MaterialLinkItem() override { return SurfaceLinkItem(); }
    wxString MaterialLinkList() const override { return "VOLUME"; }
    ShaderRows MaterialShaderRows() const override { return ShaderRows::None; }

private:
    VolumeBox_cls& mObj;
};
