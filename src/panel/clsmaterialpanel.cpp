// The property sections of the material parts and of the grid material.
#include <wx/intl.h>
#include <wx/window.h>

#include "core/clscommandids.h"
#include "panel/clsmultiinputpanel.h"
#include "sceneobj/object/clsmaterialcustomgrid.h"
#include "sceneobj/object/clsmaterialoption.h"
#include "sceneobj/object/clsmaterialtexture.h"
#include "sceneobj/object/clstextprop.h"
#include "param/clscolorprovider.h"

MultiInputPanel_cls* MaterialOption_cls::CreateOptionPanel(wxWindow* parent, bool cullAndAdditive) {
    auto* panel = new MultiInputPanel_cls(parent, "Option", 0);
    panel->labelWidth = 100;
    if (cullAndAdditive) {
        panel->AddLineLabel(2, "");
        panel->AddInputRow(&mCullBack, _("Cull Back"));
        panel->AddInputRow(&mAdditive, _("Additive"));
    }
    panel->AddLineLabel(2, "");
    panel->AddInputRow(&mDepthMask, _("Depth Mask"));
    panel->AddInputRow(&mWireframe, _("Wire Frame"));
    panel->BuildLayout();
    return panel;
}

MultiInputPanel_cls* MaterialTexture_cls::CreateTexturePanel(wxWindow* parent, int& pathLine) {
    auto* panel = new MultiInputPanel_cls(parent, "Texture", 0);
    panel->labelWidth = 80;
    mPathLine = panel->AddLineLabel(4, _("TexturePath"));
    panel->AddInputRow(&mTexturePath, "");
    panel->AddButton(CommandId::kMaterialTextureFile, "..", 30);
    panel->AddBitmapButton(CommandId::kMaterialTextureClear, _("Clear"), 24);
    panel->AddInputRow(&mTextureUse, "");
    mOffsetLine = panel->AddLineLabel(2, _("Offset"));
    panel->AddInputRow(&mTextureOffset, _("Offset"));
    panel->AddInputRow(&mTextureSequence, _("Image Sequence"));
    const wxString mappings[4] = {"Along X", "Along Y", "Along Z", "UV"};
    panel->AppendTexts(4, mappings);
    mMappingRow = panel->AddInputRow(&mMapping, _("Mapping"));
    mInterpolateLine = panel->AddLineLabel(2, _("Interpolate"));
    const wxString filters[2] = {"Nearest", "Linear"};
    panel->AppendTexts(2, filters);
    panel->AddInputRow(&mTexFilter, "");
    const wxString wraps[3] = {"Clamp at edge", _("Repeat"), "Clamp"};
    panel->AppendTexts(3, wraps);
    panel->AddInputRow(&mTexWrap, "");
    panel->BuildLayout();
    pathLine = mPathLine;
    return panel;
}

MultiInputPanel_cls* MaterialCustomGrid_cls::CreateMaterialPanel(wxWindow* parent,
                                                                 const wxString& panelName) {
    mPanelName = panelName;
    auto* panel = new MultiInputPanel_cls(parent, panelName, 0);
    panel->labelWidth = 90;
    mEmitLine = panel->AddLineLabel(2, _("Emit"));
    panel->pendingClamp = 1;
    panel->pendingMin = 0;
    panel->pendingMax = 1;
    panel->pendingStep = 0.1;
    panel->AddInputRow(&mEmit, "");
    mEmitButtonRow = panel->AddBitmapButton(CommandId::kMaterialEmitColour, " ", 30);
    panel->AddInputRow(&mAlphaFactor, _("Alpha Factor"));
    panel->BuildLayout();
    return panel;
}
