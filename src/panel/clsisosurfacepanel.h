#pragma once
// The isosurface's page: the link, threshold and option rows and the
// exporter rows of the object page.
#include <cstdint>
#include <vector>

#include "panel/clsdataviewerbasepanel.h"
#include "panel/clsexporterbasepanel.h"

class Isosurface_cls;
class MultiInputPanel_cls;
class wxWindow;

class IsosurfacePage : public DataViewerPage, public ExporterPage {
public:
    explicit IsosurfacePage(Isosurface_cls& isosurface);

    MultiInputPanel_cls* CreateIsosurfacePanel(wxWindow* parent);
    MultiInputPanel_cls* CreateExporterPanel(wxWindow* parent);

    void CreatePageSections(wxWindow* parent, std::vector<ObjectPageSection>& out) override;
    void PullPageValues(double t) override;
    void ApplyPageValues() override;
    void AfterPageRefresh(MNumPainBase_cls& sections) override;
    bool DescribeFileChoice(int buttonId, ObjectPageFileChoice& out) override;
    ConfItem* PickTargetItem(const wxString& requester) override;
    bool RunPageCommand(int buttonId) override;

    // The threshold input's row of the last build, -1 before one.
    int32_t mThresholdRow = -1;

    ConfItem* MaterialLinkItem() override { return SurfaceLinkItem(); }

private:
    Isosurface_cls& mObj;
};
