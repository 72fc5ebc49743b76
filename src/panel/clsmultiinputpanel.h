#pragma once
// The form toolkit of property pages, numeric side panels and parameter
// dialogs: rows are added in order, the layout is built once, and from then
// on committed edits write the bound settings items as undo steps while
// refreshes rewrite the widgets from the items.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>

#include "panel/clshookitem.h"
#include "panel/clsmultiinputrow.h"

class ConfItem;
class wxBoxSizer;
class wxMenu;
class wxSizer;
class wxSizerItem;

class MultiInputPanel_cls : public wxScrolled<wxPanel> {
public:
    MultiInputPanel_cls(wxWindow* parent, const wxString& name, int skipUndoFlag);
    ~MultiInputPanel_cls() override;
    static MultiInputPanel_cls* Create(MultiInputPanel_cls*& out, wxWindow* parent, const wxString& name,
                                       int skipUndoFlag);

    int AddLineLabel(int count, const wxString& label);
    int AddInputRow(ConfItem* item, const wxString& label, bool enabled = true);
    int AddButton(int id, const wxString& label, int width, bool enabled = true);
    int AddBitmapButton(int id, const wxString& label, int width, bool enabled = true);
    void AppendTexts(int count, const wxString* texts);
    // What the next row takes: the choices of its menu, or the first count
    // names of an enum type; its value range (clamped) and drag step.
    void AddChoices(std::initializer_list<wxString> texts);
    void AddEnumChoices(const wxString& typeName, int count);
    void SetNextRange(double lo, double hi, double step = 0.0);
    // The row bound to the item, or -1.
    int RowOfItem(const ConfItem* item) const;
    // Whether a row was bound to data that is deleted since (see
    // MultiInputRow::HoldsDeletedData).
    bool HoldsDeletedData() const;
    void AddChangeHook(HookItem_cls* target, HookItem_cls::Operation op, int eventType, int rowIndex,
                       const wxString& name);

    void BuildLayout();
    void RebuildLayout();
    void RefreshValues();
    void ApplyAll();
    void SetRowValue(int rowIndex, const wxString& text);
    void SetAxisColours(int rowIndex);
    void SetAxisColoursAt(int rowX, int rowY, int rowZ);
    MultiInputRow& FindRowById(int id);
    MultiInputRow& GetRow(int index) { return rows[static_cast<size_t>(index)]; }
    size_t GetRowCount() const { return rows.size(); }

    // The copy/paste menu of a button row, or null when the row offers none.
    wxMenu* BuildRowMenu(const MultiInputRow& row) const;

    void OnRowChanged(wxCommandEvent& event);
    void OnRowRightDown(wxMouseEvent& event);
    void OnColourMenu(wxCommandEvent& event);

    wxBoxSizer* mainSizer = nullptr;
    wxSizerItem* widthSpacer = nullptr;
    std::vector<std::unique_ptr<HookItem_cls>> hooks;
    uint8_t skipUndo = 0;
    uint8_t warning = 0;
    wxWindow* warningIcon = nullptr;
    int32_t columnWidth = 250;
    int32_t labelWidth = 120;
    int32_t pendingMenu = -1;
    uint8_t pendingNoUndo = 0;
    uint8_t pendingClamp = 0;
    double pendingMin = -1.0;
    double pendingMax = -1.0;
    double pendingStep = 0.0;
    int32_t proportion = 1;
    std::vector<MultiInputRow> rows;
    wxArrayString pendingChoices;
    int32_t menuRowId = 0;
    wxWindow* menuRowWindow = nullptr; // the control the menu was opened on; not owned

protected:
    // As tall and wide as its rows: the scrolled window would otherwise ask
    // for no more than its scroll bars, and a section in a list of sections
    // would show one row. The list around it scrolls.
    wxSize DoGetBestSize() const override;
    // Rows are laid out at the width the panel is given, never narrower than
    // the least width of their controls.
    wxSize GetBestVirtualSize() const override;

private:
    int AddButtonRow(MultiInputRowKind kind, int id, const wxString& label, int width, bool enabled);
    wxSizer* StartLine(MultiInputRow& row);
    void ResetPending();
    MultiInputRow dummyRow;
    wxDECLARE_EVENT_TABLE();
};

// Row steps that tolerate a missing panel or a row index that is not set yet
// (-1 before a build). ShowRow answers whether the row's state changed.
bool ValidRow(const MultiInputPanel_cls* panel, int index);
bool ShowRow(MultiInputPanel_cls* panel, int index, bool show);
inline bool ShowRow(MultiInputPanel_cls& panel, int index, bool show) {
    return ShowRow(&panel, index, show);
}
// Enables or greys out the row's controls and its label.
void EnableRow(MultiInputPanel_cls* panel, int index, bool enable);
