#pragma once
// The side panel of the curve editors: the linked group's channel values at
// the navigator and the fields of the active key as typed rows, each bound to
// a settings item of the editor. An entered value calls back into the
// editor, which writes it into the group through its undoable key commands.
#include <wx/arrstr.h>

#include "panel/clshookitem.h"
#include "panel/clsmnumpainbase.h"

class EditorBase_cls;
class MultiInputPanel_cls;
class ParamGroup;

class GraphNumericalPanel_cls : public MNumPainBase_cls, public HookItem_cls {
public:
    GraphNumericalPanel_cls(EditorBase_cls* editor, const wxSize& size);
    ~GraphNumericalPanel_cls() override;

    // Shows the rows of the group's channels (named after them), or hides
    // every channel and key row without a group.
    void SetGroup(const ParamGroup* group);

    void OnValuesEntered(wxCommandEvent& event);
    void OnActiveKeyEntered(wxCommandEvent& event);
    void OnHook1(wxCommandEvent& event) override { OnValuesEntered(event); }
    void OnHook2(wxCommandEvent& event) override { OnActiveKeyEntered(event); }

    // Names of the closed sections; the editor's "ClosedItem=" is bound to it.
    wxArrayString closedSections;
    MultiInputPanel_cls* parameterSection = nullptr;
    MultiInputPanel_cls* activeKeySection = nullptr;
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
    void Relayout();

    EditorBase_cls* mEditor = nullptr;
};
