// The streamline material's section of the material page.
#include <wx/intl.h>
#include <wx/stattext.h>
#include <wx/window.h>

#include "core/clscommandids.h"
#include "core/clsenumnametable.h"
#include "panel/clsmaterialsections.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "sceneobj/dataviewer/clsstreamline.h"
#include "sceneobj/object/clsmaterialstreamline.h"
#include "widgetctrl/clsbitmappanel.h"

namespace {} // namespace

MultiInputPanel_cls* MaterialSections::StreamlineMaterial(MaterialStreamline_cls& mat, wxWindow* parent,
                                                          const wxString& panelName, int /*materialIndex*/,
                                                          bool showAddButton, bool showDeleteButton) {
    mat.mPanelName = panelName;
    auto* panel = new MultiInputPanel_cls(parent, panelName, 0);
    panel->labelWidth = 90;
    panel->AddLineLabel(3, "");
    panel->AddInputRow(&mat.mCustomName, "");
    if (showAddButton) panel->AddButton(CommandId::kMaterialAdd, "+", 30);
    int deleteRow = -1;
    if (showDeleteButton) deleteRow = panel->AddBitmapButton(CommandId::kMaterialDelete, "Delete", 24);

    mat.mEmitLine = panel->AddLineLabel(2, _("Emit"));
    panel->pendingClamp = 1;
    panel->pendingMin = 0.0;
    panel->pendingMax = 1.0;
    panel->pendingStep = 0.1;
    panel->AddInputRow(&mat.mEmit, "");
    // Every material's button sends the same command; the page knows the
    // material by the section, whatever the count.
    mat.mEmitButton = panel->AddBitmapButton(CommandId::kMaterialEmitColour, " ", 30);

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

bool MaterialSections::UpdateStreamlineTexture(Streamline_cls& mat, MultiInputPanel_cls* panel,
                                               int pathLine) {
    MaterialStreamline_cls* material = mat.GetStreamlineMaterial(0);
    if (!panel || !material) return false;
    const bool texture = material->mTexturePath.GetValue() != "None";
    // The clear button three rows below the path line; the offset and the
    // filtering only matter with an image, and the lines bring their own
    // coordinates, so the texture's axis mapping never applies.
    EnableRow(panel, pathLine + 3, texture);
    bool changed = ShowRow(panel, material->mOffsetLine, texture);
    changed |= ShowRow(panel, material->mInterpolateLine, texture);
    changed |= ShowRow(panel, material->mMappingRow, false);
    if (changed) panel->Layout();
    return changed;
}
