// The streamline material's section of the material page.
#include "panel/clsstreamlinematerialsection.h"

#include <wx/intl.h>
#include <wx/window.h>

#include "core/clscommandids.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "sceneobj/object/clsmaterialstreamline.h"
#include "widgetctrl/clsbitmappanel.h"

StreamlineMaterialSection::StreamlineMaterialSection(MaterialStreamline_cls& material, const wxString& name)
    : mMaterial(&material), mName(name) {}

MultiInputPanel_cls* StreamlineMaterialSection::Build(wxWindow* parent, bool showAddButton,
                                                      bool showDeleteButton) {
    // The material must still be alive here, since the watch is dereferenced without a test. The
    // rows then point at the material's own items, not at copies.
    MaterialStreamline_cls& mat = *mMaterial;
    auto* panel = new MultiInputPanel_cls(parent, mName, 0);
    panel->labelWidth = 90;
    panel->AddLineLabel(3, "");
    panel->AddInputRow(&mat.mCustomName, "");
    if (showAddButton) panel->AddButton(CommandId::kMaterialAdd, "+", 30);
    // Stays -1 when no delete button is wanted. The row number is kept because the control is
    // fetched only after BuildLayout.
    int deleteRow = -1;
    if (showDeleteButton) deleteRow = panel->AddBitmapButton(CommandId::kMaterialDelete, "Delete", 24);

    panel->AddLineLabel(2, _("Emit"));
    // Limits and step are left in the panel's pending fields before the AddInputRow call they are
    // meant for, so this order matters.
    panel->pendingClamp = 1;
    panel->pendingMin = 0.0;
    panel->pendingMax = 1.0;
    panel->pendingStep = 0.1;
    panel->AddInputRow(&mat.mEmit, "");
    // Every material's button sends the same command; the page knows the
    // material by the section, whatever the count.
    mRowEmitButton = panel->AddBitmapButton(CommandId::kMaterialEmitColour, " ", 30);

    panel->AddLineLabel(2, _("Alpha Factor"));
    panel->AddInputRow(&mat.mAlphaFactor, "");
    panel->pendingChoices.Add("Alpha Blend");
    panel->pendingChoices.Add("Additive");
    panel->AddInputRow(&mat.mOwnBlendType, "");
    panel->BuildLayout();
    if (deleteRow >= 0) {
        if (auto* button = dynamic_cast<BitmapPanel_cls*>(panel->GetRow(deleteRow).mainControl)) {
            const wxString pressed = "wxART_CLOSE_PANEL_P";
            button->SetImageNames("wxART_CLOSE_PANEL", &pressed);
            button->SetDisabledArt("wxART_CLOSE_PANEL_D");
        }
    }
    return panel;
}

void StreamlineMaterialSection::ShowSwatch(MultiInputPanel_cls* panel) const {
    // Before Build the row number is -1, so ValidRow has to pass before GetRow is called. A
    // deleted material leaves the button as it was.
    if (!mMaterial || !ValidRow(panel, mRowEmitButton)) return;
    MultiInputRow& row = panel->GetRow(mRowEmitButton);
    row.SetBackgroundColour(mMaterial->mEmit.GetColour());
    // The colour is set on the row, so the button drawn in it is asked to repaint.
    if (row.mainControl) row.mainControl->Refresh();
}
