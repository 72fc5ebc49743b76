// The property section of a custom grid.
#include <wx/intl.h>

#include "core/clscommandids.h"
#include "panel/clsmaterialsections.h"
#include "panel/clsmultiinputpanel.h"
#include "sceneobj/object/clscustomgrid.h"
#include "panel/clscustomgridpanel.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputrow.h"
#include "sceneobj/object/clsmaterialcustomgrid.h"

// The base class and mObj refer to the same grid, which is not owned and must outlive the page.
CustomGridPage::CustomGridPage(CustomGrid_cls& grid) : ObjectPage(grid), mObj(grid) {}

MultiInputPanel_cls* CustomGridPage::CreateGridPanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, "Custom Grid", 0);
    // The number given with each label matches the count of controls added after it, here type and
    // width; adding a control to a line means raising it.
    panel->AddLineLabel(2, _("Type/Width"));
    const wxString types[7] = {"X-Y Grid",     "X-Z Grid",     "Y-Z Grid", "X-Y Circular",
                               "X-Z Circular", "Y-Z Circular", "Cubic"};
    // The 7 must match the length of the array, and the texts go in just before the type row that
    // they belong to.
    panel->AppendTexts(7, types);
    // Rows get the address of the grid's own field, not a copy of its value.
    panel->AddInputRow(&mObj.mGridType, "");
    panel->AddInputRow(&mObj.mGridLineWidth, "");
    panel->AddLineLabel(3, "min/max/num");
    panel->AddInputRow(&mObj.mGridMin, "");
    panel->AddInputRow(&mObj.mGridMax, "");
    // These limits, 0 to 100, are set after the min and max rows and right before the count row;
    // set any earlier, they would already be in place when those two rows are added.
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

// Maps the font button to the grid's font description; any other id gives null.
ConfItem* CustomGridPage::FontItem(int buttonId) {
    return buttonId == CommandId::kCustomGridFont ? &mObj.mFontDesc : nullptr;
}

// ---------------------------------------------------------------- material page

void CustomGridPage::CreateMaterialSections(wxWindow* parent, std::vector<ObjectPageSection>& out) {
    MaterialCustomGrid_cls& grid = mObj.GetGridMaterial();
    out.push_back({MaterialSections::GridMaterial(grid, parent, "Material"), "Material", {}});
    out.push_back({MaterialSections::Option(grid.mOption, parent, true), "Option", {}});
}

// Adds the "Material" section to those the base class already mirrors; the answer for "Option" is
// left to the base class.
bool CustomGridPage::MaterialSectionIsMirrored(const wxString& sectionName) const {
    return sectionName == "Material" || ObjectPage::MaterialSectionIsMirrored(sectionName);
}

// Counterpart of ApplyMaterialFields: both must use the same group names for the same fields, or a
// value would be read from one group and written to another. Only this direction takes a time.
bool CustomGridPage::PullMaterialFields(double t) {
    MaterialCustomGrid_cls& grid = mObj.GetGridMaterial();
    grid.StoreGroupText(t, "Emission", grid.mEmit);
    grid.StoreGroupText(t, "AlphaFactor", grid.mAlphaFactor);
    return true;
}

bool CustomGridPage::ApplyMaterialFields() {
    MaterialCustomGrid_cls& grid = mObj.GetGridMaterial();
    grid.SetVector3FromPanel(mObj.GetName(), "Emission", grid.mEmit);
    grid.SetScalarFromPanel(mObj.GetName(), "AlphaFactor", grid.mAlphaFactor);
    return true;
}

// Paints the emission button in the current emission colour. The row is fetched only once ValidRow
// has accepted the panel and row number, and the result is true even when nothing was painted.
bool CustomGridPage::UpdateMaterialSwatches(MNumPainBase_cls& sections) {
    MaterialCustomGrid_cls& grid = mObj.GetGridMaterial();
    MultiInputPanel_cls* panel = sections.FindSection("Material");
    if (ValidRow(panel, grid.mEmitButtonRow)) {
        MultiInputRow& row = panel->GetRow(grid.mEmitButtonRow);
        row.SetBackgroundColour(grid.mEmit.GetColour());
        // A new background colour shows only after a repaint, and a row may have no main control.
        if (row.mainControl) row.mainControl->Refresh();
    }
    return true;
}

// Emission is the one colour offered here, so the first argument is ignored and other buttons give
// null.
ConfItem* CustomGridPage::MaterialColourItem(int, int buttonId) {
    return buttonId == CommandId::kMaterialEmitColour ? &mObj.GetGridMaterial().mEmit : nullptr;
}
