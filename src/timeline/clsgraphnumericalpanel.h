#pragma once
// The side panel of the curve editors: the linked group's channel values at
// the navigator and the fields of the active key as typed rows, each bound to
// a settings item of the editor. An entered value calls back into the
// editor, which writes it into the group through its undoable key commands.
#include <wx/arrstr.h>

#include "panel/clshookitem.h"
#include "panel/clsmnumpainbase.h"

class BitmapPanel_cls;
class ConfItem;
class EditorBase_cls;
class MultiInputPanel_cls;
class ParamGroup;

// The colour-curve editor's own items that its side panel edits.
struct ColourCurveRows {
    ConfItem* rangeMin = nullptr;
    ConfItem* rangeMax = nullptr;
    ConfItem* templateAlpha = nullptr;
};

class GraphNumericalPanel_cls : public MNumPainBase_cls, public HookItem_cls {
public:
    static constexpr int kTemplateCount = 12;

    // With `colour` the panel also shows the curve's data range, the colour
    // rows and the templates.
    GraphNumericalPanel_cls(EditorBase_cls* editor, const wxSize& size,
                            const ColourCurveRows* colour = nullptr);
    ~GraphNumericalPanel_cls() override;

    // Shows the rows of the group's channels (named after them), or hides
    // every channel and key row without a group.
    void SetGroup(const ParamGroup* group);

    void OnValuesEntered(wxCommandEvent& event);
    void OnActiveKeyEntered(wxCommandEvent& event);
    void OnHook1(wxCommandEvent& event) override { OnValuesEntered(event); }
    void OnHook2(wxCommandEvent& event) override { OnActiveKeyEntered(event); }
    void OnHook3(wxCommandEvent& event) override { OnUseAlpha(event); }
    void OnUseAlpha(wxCommandEvent& event);
    void OnTemplate(wxCommandEvent& event);
    // Every template button shows its template with or without alpha, by
    // "TemplateAlpha=".
    void ApplyTemplateAlpha();

    // Names of the closed sections; the editor's "ClosedItem=" is bound to it.
    wxArrayString closedSections;
    MultiInputPanel_cls* parameterSection = nullptr;
    MultiInputPanel_cls* activeKeySection = nullptr;
    MultiInputPanel_cls* templateSection = nullptr;
    BitmapPanel_cls* templateButtons[kTemplateCount] = {};
    // Row indices for showing and hiding; the colour-curve lines are -1 here.
    int rangeLine = -1;
    int rgbLine = -1;
    int firstChannelRow = -1;
    int keyLine = -1;
    int typeRow = -1;
    int easeRow = -1;

private:
    void BuildParameterSection();
    void BuildActiveKeySection();
    void BuildTemplateSection();
    void Relayout();

    EditorBase_cls* mEditor = nullptr;
    ColourCurveRows mColour;
    bool mColourMode = false;
    wxDECLARE_EVENT_TABLE();
};
