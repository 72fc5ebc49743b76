// The property sections of the material parts and of the grid material.
#include <wx/intl.h>
#include <wx/window.h>

#include "core/clscommandids.h"
#include "panel/clsmaterialsections.h"
#include "panel/clsmultiinputpanel.h"
#include "sceneobj/dataviewer/clsstreamline.h"
#include "sceneobj/object/clsmaterialcustomgrid.h"
#include "sceneobj/object/clsmaterialoption.h"
#include "sceneobj/object/clsmaterialstreamline.h"
#include "sceneobj/object/clsmaterialtexture.h"
#include "sceneobj/object/clstextprop.h"
#include "param/clscolorprovider.h"

// The optional first line takes three row numbers, its label and two inputs, so the depth mask
// line moves down by three when cullAndAdditive is set. Nothing may rely on fixed row numbers in
// this section.
MultiInputPanel_cls* MaterialSections::Option(MaterialOption_cls& mat, wxWindow* parent,
                                              bool cullAndAdditive) {
    auto* panel = new MultiInputPanel_cls(parent, "Option", 0);
    panel->labelWidth = 100;
    if (cullAndAdditive) {
        panel->AddLineLabel(2, "");
        panel->AddInputRow(&mat.mCullBack, _("Cull Back"));
        panel->AddInputRow(&mat.mAdditive, _("Additive"));
    }
    panel->AddLineLabel(2, "");
    panel->AddInputRow(&mat.mDepthMask, _("Depth Mask"));
    panel->AddInputRow(&mat.mWireframe, _("Wire Frame"));
    panel->BuildLayout();
    return panel;
}

// The row numbers handed back during building are stored in the material, because
// UpdateStreamlineTexture needs them later to show and hide rows. They fit this panel alone:
// building another panel for the same material overwrites them.
MultiInputPanel_cls* MaterialSections::Texture(MaterialTexture_cls& mat, wxWindow* parent, int& pathLine) {
    auto* panel = new MultiInputPanel_cls(parent, "Texture", 0);
    panel->labelWidth = 80;
    // The four cells are the path, the file button, the clear button and the texture-use input.
    // The clear button is later found as the path line plus 3, so with the line at row 0 it is row
    // 3; a cell inserted before it breaks that sum.
    mat.mPathLine = panel->AddLineLabel(4, _("TexturePath"));
    panel->AddInputRow(&mat.mTexturePath, "");
    panel->AddButton(CommandId::kMaterialTextureFile, "..", 30);
    panel->AddBitmapButton(CommandId::kMaterialTextureClear, _("Clear"), 24);
    panel->AddInputRow(&mat.mTextureUse, "");
    mat.mOffsetLine = panel->AddLineLabel(2, _("Offset"));
    panel->AddInputRow(&mat.mTextureOffset, _("Offset"));
    panel->AddInputRow(&mat.mTextureSequence, _("Image Sequence"));
    const wxString mappings[4] = {"Along X", "Along Y", "Along Z", "UV"};
    // Choice texts are queued first and belong to the next input row, so this call has to stay
    // directly before the mapping row.
    panel->AppendTexts(4, mappings);
    mat.mMappingRow = panel->AddInputRow(&mat.mMapping, _("Mapping"));
    mat.mInterpolateLine = panel->AddLineLabel(2, _("Interpolate"));
    const wxString filters[2] = {"Nearest", "Linear"};
    panel->AppendTexts(2, filters);
    panel->AddInputRow(&mat.mTexFilter, "");
    const wxString wraps[3] = {"Clamp at edge", _("Repeat"), "Clamp"};
    panel->AppendTexts(3, wraps);
    panel->AddInputRow(&mat.mTexWrap, "");
    panel->BuildLayout();
    pathLine = mat.mPathLine;
    return panel;
}

// The first material decides for the whole streamline, and its stored row numbers are used, so the
// panel has to be the one Texture built for that material. Without a panel or a material nothing
// is touched and the result is false.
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
    // The |= form makes each ShowRow call run even when an earlier one has already reported a
    // change; a short-circuiting || would skip the later rows.
    changed |= ShowRow(panel, material->mInterpolateLine, texture);
    changed |= ShowRow(panel, material->mMappingRow, false);
    if (changed) panel->Layout();
    return changed;
}

MultiInputPanel_cls* MaterialSections::GridMaterial(MaterialCustomGrid_cls& mat, wxWindow* parent,
                                                    const wxString& panelName) {
    mat.mPanelName = panelName;
    auto* panel = new MultiInputPanel_cls(parent, panelName, 0);
    panel->labelWidth = 90;
    mat.mEmitLine = panel->AddLineLabel(2, _("Emit"));
    // These pending values describe the emission input added next, limiting it to 0 to 1 in steps
    // of 0.1, so they have to be set before it.
    panel->pendingClamp = 1;
    panel->pendingMin = 0;
    panel->pendingMax = 1;
    panel->pendingStep = 0.1;
    panel->AddInputRow(&mat.mEmit, "");
    mat.mEmitButtonRow = panel->AddBitmapButton(CommandId::kMaterialEmitColour, " ", 30);
    panel->AddInputRow(&mat.mAlphaFactor, _("Alpha Factor"));
    panel->BuildLayout();
    return panel;
}
