#include "timeline/clsgraphnumericalpanel.h"

#include <algorithm>

#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/combobox.h>

#include "core/clsenumnametable.h"
#include "panel/clshideandshowbutton.h"
#include "panel/clsmultiinputpanel.h"
#include "param/clscolorprovider.h"
#include "param/clsparamgroup.h"
#include "timeline/clseditorbase.h"

namespace {
const char* const kSectionName = "GraphNumericalPanel";
const wxString kSidePanelKeyTypes[3] = {"Step", "Linear", "Hermite (AUTO)"};
} // namespace

GraphNumericalPanel_cls::GraphNumericalPanel_cls(EditorBase_cls* editor, const wxSize& size)
    : MNumPainBase_cls(editor, size, true), mEditor(editor) {
    if (gColorProvider) SetBackgroundColour(gColorProvider->GetColour("EditPanel"));
    BuildParameterSection();
    BuildActiveKeySection();
    AddSection(parameterSection, closedSections, "parameter", false, false);
    AddSection(activeKeySection, closedSections, "active key", false, false);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    BuildLayout(sizer);
    SetSizer(sizer);
    SetMinSize(size);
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
    for (int i = 0; i < EditorBase_cls::kChannelSlots; ++i) {
        s.pendingStep = 0.1;
        const int row = s.AddInputRow(&mEditor->mCurrent[i], wxString::Format("%d", i));
        if (i == 0) firstChannelRow = row;
    }
    s.RebuildLayout();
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
    s.AddChangeHook(this, &HookItem_cls::OnHook2, wxEVT_COMBOBOX, -1, s.GetName());
}

void GraphNumericalPanel_cls::SetGroup(const ParamGroup* group) {
    MultiInputPanel_cls& p = *parameterSection;
    MultiInputPanel_cls& k = *activeKeySection;
    const int channels = group ? std::min(group->DimCount(), EditorBase_cls::kChannelSlots) : 0;
    for (int i = 0; i < EditorBase_cls::kChannelSlots; ++i) {
        MultiInputRow& row = p.GetRow(firstChannelRow + i);
        if (i < channels) {
            row.label = group->mDims[static_cast<size_t>(i)].GetName();
            if (row.labelControl) row.labelControl->SetLabel(row.label);
        }
        row.Show(i < channels);
    }
    for (int index : {keyLine, typeRow, easeRow})
        if (index >= 0) k.GetRow(index).Show(group != nullptr);
    Relayout();
}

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

void GraphNumericalPanel_cls::OnValuesEntered(wxCommandEvent&) {
    mEditor->ApplyCurrentValues(false);
}

void GraphNumericalPanel_cls::OnActiveKeyEntered(wxCommandEvent&) {
    mEditor->ApplyActiveKeyFields();
}
