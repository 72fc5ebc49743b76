/*
 * Builds the text object's property rows and keeps them in step with its external-link setting.
 * Values live in the referenced object, which must outlive the page.
 */
#pragma once
// The text object's page: its "Text" section.
#include <cstdint>

#include "panel/clsobjectpage.h"

class TextObj_cls;

class TextObjPage : public ObjectPage {
public:
    explicit TextObjPage(TextObj_cls& text);

    MultiInputPanel_cls* CreateTextPanel(wxWindow* parent);
    bool UpdateTextPanelState(MultiInputPanel_cls& panel) const;
    void CreatePageSections(wxWindow* parent, std::vector<ObjectPageSection>& out) override;
    void PullPageValues(double t) override;
    bool UpdatePageRows(MNumPainBase_cls& sections) override;
    void ApplyPageValues() override;
    bool DescribeFileChoice(int buttonId, ObjectPageFileChoice& out) override;
    ConfItem* FontItem(int buttonId) override;

private:
    TextObj_cls& mObj;
    // Row indexes, -1 until CreateTextPanel sets them.
    int32_t mFileLine = -1;
    int32_t mTextRow = -1;
    int32_t mScaleRow = -1;
};
