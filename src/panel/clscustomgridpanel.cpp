// The property section of a custom grid.
#include <wx/intl.h>

#include "core/clscommandids.h"
#include "panel/clsmultiinputpanel.h"
#include "sceneobj/object/clscustomgrid.h"
#include "panel/clscustomgridpanel.h"

CustomGridPage::CustomGridPage(CustomGrid_cls& grid) : ObjectPage(grid), mObj(grid) {}

MultiInputPanel_cls* CustomGridPage::CreateGridPanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, "Custom Grid", 0);
    panel->AddLineLabel(2, _("Type/Width"));
    const wxString types[7] = {"X-Y Grid",     "X-Z Grid",     "Y-Z Grid", "X-Y Circular",
                               "X-Z Circular", "Y-Z Circular", "Cubic"};
    panel->AppendTexts(7, types);
    panel->AddInputRow(&mObj.mGridType, "");
    panel->AddInputRow(&mObj.mGridLineWidth, "");
    panel->AddLineLabel(3, "min/max/num");
    panel->AddInputRow(&mObj.mGridMin, "");
    panel->AddInputRow(&mObj.mGridMax, "");
    panel->pendingClamp = 1;
    panel->pendingMin = 0;
    panel->pendingMax = 100;
    panel->pendingStep = 4;
    panel->AddInputRow(&mObj.mGridNum, "");
    panel->AddLineLabel(2, _("Label"));
    panel->AddInputRow(&mObj.mGridAxis, _("Axis"));
    panel->AddInputRow(&mObj.mGridCoord, _("Coordinate"));
    mScaleLine = panel->AddLineLabel(3, _("Scale"));
    panel->AddInputRow(&mObj.mScale3D, _("3D Scale"));
    panel->AddInputRow(&mObj.mGridTextScale, "");
    panel->AddBitmapButton(CommandId::kCustomGridFont, "Font", 24);
    panel->AddLineLabel(2, _("Option"));
    panel->AddInputRow(&mObj.mXRay, _("X-Ray"));
    panel->AddInputRow(&mObj.mDepthTest, _("Depth Test"));
    panel->BuildLayout();
    return panel;
}

void CustomGridPage::CreatePageSections(wxWindow* parent, std::vector<ObjectPageSection>& out) {
    out.push_back({CreateGridPanel(parent), "Custom Grid", {}});
}

ConfItem* CustomGridPage::FontItem(int buttonId) {
    return buttonId == CommandId::kCustomGridFont ? &mObj.mFontDesc : nullptr;
}
