// The world's "Fog" and "Render" property panels.
#include <wx/intl.h>
#include <wx/window.h>

#include "core/clschoicevalues.h"
#include "core/clscommandids.h"
#include "core/clsenumnametable.h"
#include "core/clsrequire.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "sceneobj/object/clsfogprop.h"
#include "sceneobj/object/clsrenderprop.h"
#include "sceneobj/object/clsworld.h"
#include "panel/clsworldpanel.h"

namespace {} // namespace

WorldPage::WorldPage(World_cls& world) : ObjectPage(world), mObj(world) {}

// Besides building the rows, this records the numbers of the lines and colour buttons that change
// later. A new build overwrites them, so they fit only the panel built last.
MultiInputPanel_cls* WorldPage::CreateFogPanel(wxWindow* parent) {
    FogProp_cls& p = *mObj.mFogProp;
    const EnumNameTable_cls& names = REQUIRE_GLOBAL(gEnumNameTable);
    auto* panel = new MultiInputPanel_cls(parent, "Fog", 0);
    panel->AddLineLabel(2, _("Type/Density"));
    panel->AppendTexts(4, names.GetNames("FogType"));
    panel->AddInputRow(&p.mFogType, "");
    // The range is set before the row it applies to; here the density runs from 0 to 10 in steps
    // of 0.1.
    panel->SetNextRange(0, 10, 0.1);
    panel->AddInputRow(&p.mFogDensity, "");
    mRowDistanceLine = panel->AddLineLabel(1, _("Distance"));
    panel->AppendTexts(2, names.GetNames("FogDistance"));
    panel->AddInputRow(&p.mFogDistance, "");
    mRowFogColorLine = panel->AddLineLabel(2, _("Fog Color"));
    panel->AddInputRow(&p.mFogColor, "");
    mRowFogColorButton = panel->AddButton(CommandId::kFogColour, " ", 30);
    mRowObjColorLine = panel->AddLineLabel(2, _("Obj Color"));
    panel->AddInputRow(&p.mObjColor, "");
    mRowObjColorButton = panel->AddButton(CommandId::kFogObjectColour, " ", 30);
    mRowStartEndLine = panel->AddLineLabel(2, _("Start/End"));
    panel->SetNextRange(0, 1000, 1);
    panel->AddInputRow(&p.mFogStart, "");
    panel->SetNextRange(0, 10000, 100);
    panel->AddInputRow(&p.mFogEnd, "");
    mRowOptionLine = panel->AddLineLabel(2, _("Option"));
    panel->AddInputRow(&p.mFogOverwrite, _("Overwrite BG"));
    panel->AddInputRow(&p.mFogOverwriteObj, _("Overwrite Obj"));
    panel->BuildLayout();
    // Has to come after the row numbers are stored and the layout is built, so that the new panel
    // opens with only the lines its fog type needs.
    UpdateFogPanelState(panel);
    return panel;
}

MultiInputPanel_cls* WorldPage::CreateRenderPanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, "Render", 0);
    panel->AddInputRow(&mObj.mRenderProp->mEnsembleFactor, _("SampleFactor"));
    panel->BuildLayout();
    return panel;
}

// Shows the lines that the fog type uses and returns whether any line changed. With FogType_None
// all five are hidden, with FogType_Linear all five are shown, and any other type shows four and
// hides Start/End.
bool WorldPage::UpdateFogPanelState(MultiInputPanel_cls* panel) {
    const long long type = mObj.mFogProp->mFogType.GetInt();
    bool changed = false;
    for (int row : {mRowDistanceLine, mRowFogColorLine, mRowObjColorLine, mRowOptionLine})
        changed |= ShowRow(panel, row, type != FogType_None);
    changed |= ShowRow(panel, mRowStartEndLine, type == FogType_Linear);
    // A new layout is made only when some line appeared or vanished, and only if there is a panel.
    if (changed && panel) panel->Layout();
    return changed;
}

// Paints the two colour buttons with the colours they stand for. The buttons carry a blank label,
// so the background is what the user sees.
void WorldPage::RefreshFogColours(wxWindow* page) {
    if (!page) return;
    auto* panel = dynamic_cast<MultiInputPanel_cls*>(page->FindWindow(_("Fog")));
    if (!panel) return;
    // The two arrays are matched by index: entry 0 is the fog colour, entry 1 the object colour.
    const int rows[2] = {mRowFogColorButton, mRowObjColorButton};
    const ConfItem* items[2] = {&mObj.mFogProp->mFogColor, &mObj.mFogProp->mObjColor};
    for (int k = 0; k < 2; ++k) {
        // A row number is -1 before the first build. Such a number, or one past the panel's last
        // row, is passed over before GetRow is called.
        if (rows[k] < 0 || static_cast<size_t>(rows[k]) >= panel->GetRowCount()) continue;
        if (wxWindow* button = panel->GetRow(rows[k]).mainControl) {
            button->SetBackgroundColour(items[k]->GetColour());
            button->Refresh();
        }
    }
}

void WorldPage::CreatePageSections(wxWindow* parent, std::vector<ObjectPageSection>& out) {
    out.push_back({CreateFogPanel(parent), _("Fog"), {-1}});
    out.push_back({CreateRenderPanel(parent), _("Render"), {-1}});
}

// Only the sample factor is stored for the time t; the fog texts are updated without it.
void WorldPage::PullPageValues(double t) {
    mObj.mFogProp->UpdateParamTexts();
    mObj.mRenderProp->StoreGroupText(t, "Ensemble", mObj.mRenderProp->mEnsembleFactor);
}

bool WorldPage::UpdatePageRows(MNumPainBase_cls& sections) {
    return UpdateFogPanelState(sections.FindSection("Fog"));
}

void WorldPage::ApplyPageValues() {
    mObj.LinkParamFields();
}

void WorldPage::AfterPageRefresh(MNumPainBase_cls& sections) {
    RefreshFogColours(&sections);
}

// Maps the ids given to the buttons in CreateFogPanel to the items they edit. The pointer leads
// into the world's fog settings, and null means the button is not a colour button of this page.
ConfItem* WorldPage::PageColourItem(int buttonId) {
    if (buttonId == CommandId::kFogColour) return &mObj.mFogProp->mFogColor;
    if (buttonId == CommandId::kFogObjectColour) return &mObj.mFogProp->mObjColor;
    return nullptr;
}

// A picked colour takes the same route as any edited value: the world links its parameter fields
// again.
void WorldPage::ApplyPageColours() {
    mObj.LinkParamFields();
}
