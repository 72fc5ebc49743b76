#pragma once
// The streamline object's page: data, colour curve, line and shader sections.
#include "panel/clsdataviewerbasepanel.h"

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

private:
    Streamline_cls& mObj;
};
