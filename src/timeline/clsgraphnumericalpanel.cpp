/*
 * Builds the side panel's sections of input rows, shows the rows that suit the linked group and
 * passes user input on. The constructor builds the sections, which record row indices, then the
 * headers and the layout, and ends with SetGroup to hide the rows until a group arrives. The rows
 * are bound to settings items, so the hooks hand the editor no values: one hook per section
 * applies channel values, active key fields or the alpha choice. Template buttons come in through
 * the event table instead and apply a preset to the linked curve.
 */
#include "timeline/clsgraphnumericalpanel.h"

#include <algorithm>

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/combobox.h>

#include "core/clscommandids.h"
#include "core/clsconfitem.h"
#include "core/clsenumnametable.h"
#include "core/clsrequire.h"
#include "panel/clscolormappresets.h"
#include "panel/clshideandshowbutton.h"
#include "panel/clsmultiinputpanel.h"
#include "param/clscolorprovider.h"
#include "param/clsparamgroup.h"
#include "platform/clsplatform.h"
#include "sceneobj/object/clscolorcurve.h"
#include "timeline/clseditorbase.h"
#include "widgetctrl/clsbitmappanel.h"

// clang-format off
wxBEGIN_EVENT_TABLE(GraphNumericalPanel_cls, MNumPainBase_cls)
    EVT_COMMAND_RANGE(CommandId::kColourTemplate0,
                      CommandId::kColourTemplate0 + GraphNumericalPanel_cls::kTemplateCount - 1, wxEVT_BUTTON,
                      GraphNumericalPanel_cls::OnTemplate)
wxEND_EVENT_TABLE()
// clang-format on

namespace {
const char* const kSectionName = "GraphNumericalPanel";
// Used when the name table gives no names. AppendTexts is told to take 3 texts, so the two counts
// must change together.
const wxString kSidePanelKeyTypes[3] = {"Step", "Linear", "Hermite (AUTO)"};
} // namespace

GraphNumericalPanel_cls::GraphNumericalPanel_cls(EditorBase_cls* editor, const wxSize& size,
                                                 const ColourCurveRows* colour)
    : MNumPainBase_cls(editor, size, true), mEditor(editor) {
    if (colour) {
        // Copies the pointers only: the caller's struct may go away, but the items it points to
        // must outlive the panel.
        mColour = *colour;
        mColourMode = true;
    }
    // Windows may be built while the start-up thread still makes the
    // program-wide objects: the checks in building fall back to defaults.
    if (gColorProvider) Platform::SetDrawnBackground(*this, gColorProvider->GetColour("EditPanel"));
    // The first two sections must exist before SetGroup runs at the end, as it uses both without a
    // null check. The template section stays null outside colour mode.
    BuildParameterSection();
    BuildActiveKeySection();
    if (mColourMode) BuildTemplateSection();
    AddSection(parameterSection, closedSections, "parameter", false, false);
    AddSection(activeKeySection, closedSections, "active key", false, false);
    if (templateSection) AddSection(templateSection, closedSections, "template", false, false);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    BuildLayout(sizer);
    SetSizer(sizer);
    SetMinSize(size);
    // Equal minimum and maximum widths fix the panel's width, while -1 leaves its height free.
    SetMaxSize(wxSize(size.x, -1));
    SyncHeaderToggles();
    for (auto& header : headers)
        header->ApplyState();
    SetGroup(nullptr);
}

GraphNumericalPanel_cls::~GraphNumericalPanel_cls() = default;

void GraphNumericalPanel_cls::BuildParameterSection() {
    MultiInputPanel_cls::Create(parameterSection, this, kSectionName, 1);
    MultiInputPanel_cls& s = *parameterSection;
    s.columnWidth = 180;
    s.labelWidth = 80;
    if (mColourMode) {
        // The number given to AddLineLabel matches the count of rows added for that line: two
        // range ends here, and the first three channels for RGB.
        rangeLine = s.AddLineLabel(2, "Mix/Max");
        s.pendingStep = 0.1;
        s.AddInputRow(mColour.rangeMin, "");
        s.pendingStep = 0.1;
        s.AddInputRow(mColour.rangeMax, "");
        rgbLine = s.AddLineLabel(3, "RGB");
        s.GetRow(rgbLine).labelWidth = 30;
    }
    // A row is made for every channel slot up front, and SetGroup later only renames, shows or
    // hides them. It finds them as firstChannelRow + i, so their indices must stay consecutive and
    // no other row may be added inside this loop.
    for (int i = 0; i < EditorBase_cls::kChannelSlots; ++i) {
        s.pendingStep = 0.1;
        wxString label = wxString::Format("%d", i);
        // The first three rows stay unlabelled because the RGB line names them; SetGroup replaces
        // these labels with the channel names of a group.
        if (mColourMode) label = i < 3 ? wxString() : wxString("alpha");
        const int row = s.AddInputRow(&mEditor->mCurrent[i], label);
        if (i == 0) firstChannelRow = row;
    }
    s.RebuildLayout();
    // Reacts to the Enter key rather than to each keystroke, so half-typed numbers are not
    // applied.
    s.AddChangeHook(this, &HookItem_cls::OnHook1, wxEVT_TEXT_ENTER, -1, s.GetName());
}

void GraphNumericalPanel_cls::BuildActiveKeySection() {
    MultiInputPanel_cls::Create(activeKeySection, this, kSectionName, 1);
    MultiInputPanel_cls& s = *activeKeySection;
    s.columnWidth = 180;
    s.labelWidth = 80;
    keyLine = s.AddLineLabel(2, _("NT/Value"));
    s.pendingStep = 0.1;
    s.AddInputRow(&mEditor->mActiveKeyXnorm, "");
    s.pendingStep = 0.1;
    s.AddInputRow(&mEditor->mActiveKeyValue, "");
    const wxString* names = gEnumNameTable ? gEnumNameTable->GetNames("KeyFrameType") : nullptr;
    s.AppendTexts(3, names ? names : kSidePanelKeyTypes);
    typeRow = s.AddInputRow(&mEditor->mActiveKeyType, _("Type"));
    s.pendingStep = 0.1;
    easeRow = s.AddInputRow(&mEditor->mActiveKeyEaseFactor, _("Ease Factor"));
    s.RebuildLayout();
    s.AddChangeHook(this, &HookItem_cls::OnHook2, wxEVT_TEXT_ENTER, -1, s.GetName());
    // Picking a key type from the list sends no Enter event, so the combo box needs its own hook
    // to the same handler.
    s.AddChangeHook(this, &HookItem_cls::OnHook2, wxEVT_COMBOBOX, -1, s.GetName());
}

void GraphNumericalPanel_cls::BuildTemplateSection() {
    MultiInputPanel_cls::Create(templateSection, this, kSectionName, 1);
    MultiInputPanel_cls& s = *templateSection;
    s.columnWidth = 180;
    s.labelWidth = 80;
    s.AddInputRow(mColour.templateAlpha, _("Use Alpha"));
    int rows[kTemplateCount];
    for (int i = 0; i < kTemplateCount; ++i) {
        // Starts a line at buttons 0, 3, 6 and 9, which sets the 12 templates in four lines of
        // three.
        if (i % 3 == 0) s.AddLineLabel(3, "");
        rows[i] = s.AddBitmapButton(CommandId::kColourTemplate0 + i, wxString::Format("template%d", i), -1);
    }
    s.RebuildLayout();
    // The controls are fetched by the saved row indices only after RebuildLayout. A row whose
    // control is no BitmapPanel_cls leaves a null entry, which ApplyTemplateAlpha skips.
    for (int i = 0; i < kTemplateCount; ++i) {
        auto* button = dynamic_cast<BitmapPanel_cls*>(s.GetRow(rows[i]).mainControl);
        templateButtons[i] = button;
        if (!button) continue;
        button->SetColorCurve(gColorMapPresets ? gColorMapPresets->Get(i) : nullptr);
        button->mMargin = wxSize(1, 1);
    }
    // Brings the new buttons into line with the stored alpha setting, since the hook below reacts
    // only to later clicks.
    ApplyTemplateAlpha();
    s.AddChangeHook(this, &HookItem_cls::OnHook3, wxEVT_CHECKBOX, -1, s.GetName());
}

// Mode 1 is set for a non-zero alpha item and mode 0 for zero or a missing item. Called once while
// building and again whenever the check box changes.
void GraphNumericalPanel_cls::ApplyTemplateAlpha() {
    const int mode = mColour.templateAlpha && mColour.templateAlpha->GetInt() != 0 ? 1 : 0;
    for (BitmapPanel_cls* button : templateButtons) {
        if (!button) continue;
        button->mStripMode = mode;
        button->Refresh(false);
    }
    if (templateSection) templateSection->RefreshValues();
}

void GraphNumericalPanel_cls::OnUseAlpha(wxCommandEvent&) {
    ApplyTemplateAlpha();
}

void GraphNumericalPanel_cls::OnTemplate(wxCommandEvent& event) {
    ColorCurve_cls* curve = mEditor->GetLinkedCurve();
    // Command ids run on from kColourTemplate0 in button order, so the third button, with id
    // kColourTemplate0 + 2, fetches preset 2.
    ColorCurve_cls* preset =
        REQUIRE_GLOBAL(gColorMapPresets).Get(event.GetId() - CommandId::kColourTemplate0);
    if (!curve || !preset) return;
    // Cuts the last two colon-separated parts off the link path: "a:b:c:d" becomes "a:b". With
    // fewer than two colons the result is empty.
    const wxString path = mEditor->GetLinkPath().BeforeLast(':').BeforeLast(':');
    const bool useAlpha = mColour.templateAlpha && mColour.templateAlpha->GetInt() != 0;
    curve->ApplyCurve(*preset, path, useAlpha);
}

void GraphNumericalPanel_cls::SetGroup(const ParamGroup* group) {
    MultiInputPanel_cls& p = *parameterSection;
    MultiInputPanel_cls& k = *activeKeySection;
    // Channels beyond the slots get no row. A group of three channels names and shows rows 0 to 2
    // and hides the rest; a null group gives 0 and hides them all.
    const int channels = group ? std::min(group->DimCount(), EditorBase_cls::kChannelSlots) : 0;
    for (int i = 0; i < EditorBase_cls::kChannelSlots; ++i) {
        MultiInputRow& row = p.GetRow(firstChannelRow + i);
        if (i < channels) {
            row.label = group->mDims[static_cast<size_t>(i)].GetName();
            // The text is kept in the row as well, because its label control may be null.
            if (row.labelControl) row.labelControl->SetLabel(row.label);
        }
        row.Show(i < channels);
    }
    // An index of -1 marks a line that was not built, as with both of these outside colour mode.
    for (int index : {rangeLine, rgbLine})
        if (index >= 0) p.GetRow(index).Show(group != nullptr);
    for (int index : {keyLine, typeRow, easeRow})
        if (index >= 0) k.GetRow(index).Show(group != nullptr);
    Relayout();
}

// Has to follow any change of visible rows. The cached best sizes are dropped first, or the
// sections would keep the room of their former rows; then the layout runs outwards from the
// sections to the panel and its parent.
void GraphNumericalPanel_cls::Relayout() {
    for (auto& header : headers)
        header->ApplyState();
    for (MultiInputPanel_cls* s : sections) {
        s->InvalidateBestSize();
        s->Layout();
    }
    Layout();
    if (GetParent()) GetParent()->Layout();
}

// The rows are bound to the editor's mCurrent items, so the editor finds the typed values there.
void GraphNumericalPanel_cls::OnValuesEntered(wxCommandEvent&) {
    mEditor->ApplyCurrentValues(false);
}

// Serves both Enter in a field and a new choice of key type; the fields are applied together,
// whichever one changed.
void GraphNumericalPanel_cls::OnActiveKeyEntered(wxCommandEvent&) {
    mEditor->ApplyActiveKeyFields();
}
