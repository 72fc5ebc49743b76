// The property section of a custom grid.
#include <wx/intl.h>

#include "core/clscommandids.h"
#include "panel/clsmultiinputpanel.h"
#include "sceneobj/object/clscustomgrid.h"

// The rows edit this grid's own settings directly. The number given to each AddLineLabel matches
// the count of controls added after it, so adding or removing a control means changing that number
// too.
MultiInputPanel_cls* CustomGrid_cls::CreateGridPanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, "Custom Grid", 0);
    panel->AddLineLabel(2, _("Type/Width"));
    // The position in this list is the stored grid type and must match the cases in DrawLines: 0
    // is the X-Y grid, 6 the cube.
    const wxString types[7] = {"X-Y Grid",     "X-Z Grid",     "Y-Z Grid", "X-Y Circular",
                               "X-Z Circular", "Y-Z Circular", "Cubic"};
    panel->AppendTexts(7, types);
    panel->AddInputRow(&mGridType, "");
    panel->AddInputRow(&mGridLineWidth, "");
    panel->AddLineLabel(3, "min/max/num");
    panel->AddInputRow(&mGridMin, "");
    panel->AddInputRow(&mGridMax, "");
    // Set just ahead of the row for the number of intervals. Zero is a valid lower end, as
    // DrawLines then draws the middle position.
    panel->pendingClamp = 1;
    panel->pendingMin = 0;
    panel->pendingMax = 100;
    panel->pendingStep = 4;
    panel->AddInputRow(&mGridNum, "");
    panel->AddLineLabel(2, _("Label"));
    panel->AddInputRow(&mGridAxis, _("Axis"));
    panel->AddInputRow(&mGridCoord, _("Coordinate"));
    mScaleLine = panel->AddLineLabel(3, _("Scale"));
    panel->AddInputRow(&mScale3D, _("3D Scale"));
    panel->AddInputRow(&mGridTextScale, "");
    panel->AddBitmapButton(CommandId::kCustomGridFont, "Font", 24);
    panel->AddLineLabel(2, _("Option"));
    panel->AddInputRow(&mXRay, _("X-Ray"));
    panel->AddInputRow(&mDepthTest, _("Depth Test"));
    panel->BuildLayout();
    return panel;
}

void CustomGrid_cls::CreatePageSections(wxWindow* parent, std::vector<ObjectPageSection>& out) {
    out.push_back({CreateGridPanel(parent), "Custom Grid", {}});
}

// Maps the font button of the panel to the setting it edits. Any other id gives null, which the
// caller must expect.
ConfItem* CustomGrid_cls::FontItem(int buttonId) {
    return buttonId == CommandId::kCustomGridFont ? &mFontDesc : nullptr;
}
