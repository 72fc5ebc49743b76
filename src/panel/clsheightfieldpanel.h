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

private:
    HeightField_cls& mObj;
};
