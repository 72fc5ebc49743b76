#pragma once
// The particle object's page: its data, exporter, common material,
// information, colour curve and interpolation sections, and how they follow
// the object's state.
#include <memory>
#include <vector>

#include <wx/string.h>

#include "panel/clsdataviewerbasepanel.h"
#include "panel/clsexporterbasepanel.h"
#include "panel/clsparticleformatpanel.h"
#include "panel/clsparticlematerialsection.h"

class Particle_cls;

class ParticlePage : public DataViewerPage, public ExporterPage {
public:
    explicit ParticlePage(Particle_cls& particle);

    // Each section is laid out before it is returned; the rows the object
    // changes later are remembered in mPanelRows.
    MultiInputPanel_cls* CreateDataPanel(wxWindow* parent);
    MultiInputPanel_cls* CreateExporterPanel(wxWindow* parent);
    MultiInputPanel_cls* CreateMaterialCommonPanel(wxWindow* parent);
    MultiInputPanel_cls* CreateInfoIndexPanel(wxWindow* parent);
    // One line per colour curve, replacing the base's single-curve rows.
    MultiInputPanel_cls* CreateColorCurvePanel(wxWindow* parent);
    MultiInputPanel_cls* CreateInterpolationPanel(wxWindow* parent);
    // Texture lines by their load state, material colour swatches by value.
    void CheckTextureRows(MNumPainBase_cls& sections);
    // Shows the ID warning when "InterpolateBy=" does not suit the format;
    // true (and the host laid out again) when its state changed.
    bool UpdateIDRows(MNumPainBase_cls& sections);
    bool FormatHasIDs() const;
    // The raw-export layout of the current snapshot or frame; empty when
    // there is nothing to describe. ShowExportFormat shows it in a box.
    wxString DescribeExportFormat();
    void ShowExportFormat();
    void EditDependScript(int materialIndex);
    void CreatePageSections(wxWindow* parent, std::vector<ObjectPageSection>& out) override;
    void CreateInfoSections(wxWindow* parent, std::vector<ObjectPageSection>& out) override;
    wxString InfoText() override;
    // Tells the index of the particle whose ID is "InfoID=" in the current
    // frame, or that there is none.
    void SearchInfoID();
    void CreateFormatSections(wxWindow* parent, std::vector<ObjectPageSection>& out) override;
    // The common material rows, one section per material (kept in
    // mMaterialSections until the next build), the colour curves and the
    // interpolation rows.
    void CreateMaterialSections(wxWindow* parent, std::vector<ObjectPageSection>& out) override;
    bool FormatSectionsMatch() override;
    void FillFormatRows(MNumPainBase_cls& sections) override;
    // A field row's button or choice, as one undo step of the description.
    void EditFormatFields(bool body, ParticleFormatPanel::FieldOp op, int row);
    bool UpdatePageRows(MNumPainBase_cls& sections) override;
    void AfterPageRefresh(MNumPainBase_cls& sections) override;
    bool DescribeFileChoice(int buttonId, ObjectPageFileChoice& out) override;
    void ReloadOwnData() override;
    bool RunPageCommand(int buttonId) override;

    // Row numbers of the last built sections (-1 before a build).
    struct PanelRows {
        int pathLine = -1;
        int sortFrequency = -1;
        int sortObject = -1;
        int exportFormat = -1;
        int textureLine[3] = {-1, -1, -1};
        int pointSizeLine = -1;
        int distanceBase = -1;
        int pointSize = -1;
        int alphaCrit = -1;
        int sphereDepth = -1;
        int idWarning = -1;
    };
    PanelRows mPanelRows;

    // Material page: the particle link, materials, texture slots and curves.
    ConfItem* MaterialLinkItem() override;
    wxString MaterialLinkList() const override { return "PARTICLE"; }
    int CountMaterials() const override;
    int CountTextureSlots() const override;
    bool EditsColorCurves() const override { return true; }
    ConfItem* TextureSlotItem(int slot) override;
    bool PullMaterialFields(double t) override;
    bool ApplyMaterialFields() override;
    bool UpdateMaterialRows(MNumPainBase_cls& sections) override;
    bool UpdateMaterialSwatches(MNumPainBase_cls& sections) override;
    ConfItem* MaterialColourItem(int materialIndex, int buttonId) override;
    bool RunMaterialCommand(int buttonId, int materialIndex) override;

private:
    // The material-n section whose material is still the object's n-th, or
    // null (the page is rebuilt when materials change).
    const ParticleMaterialSection* LiveMaterialSection(int n) const;

    Particle_cls& mObj;
    std::unique_ptr<ParticleFormatPanel> mFormatPanel;
    std::vector<ParticleMaterialSection> mMaterialSections;
};
