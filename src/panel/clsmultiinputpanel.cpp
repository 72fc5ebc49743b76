#include "panel/clsmultiinputpanel.h"

#include <algorithm>
#include <climits>

#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/clscommandids.h"
#include "core/clsenumnametable.h"
#include "core/clsrequire.h"
#include "param/clscolorprovider.h"
#include "panel/clswheelpassing.h"
#include "panel/clswxpanelex.h"
#include "platform/clsplatform.h"

// clang-format off
wxBEGIN_EVENT_TABLE(MultiInputPanel_cls, wxScrolled<wxPanel>)
    EVT_MENU_RANGE(CommandId::kCopyColour, CommandId::kPasteColour, MultiInputPanel_cls::OnColourMenu)
    EVT_MENU_RANGE(CommandId::kCopyColourCurve, CommandId::kPasteColourCurve, MultiInputPanel_cls::OnColourMenu)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

// One line of a form. Its label column takes the row's label width while the
// form has room for it, and in a narrow panel gives up width, down to what
// its text needs, before any control of the line is pressed below the width
// it needs to draw. The line's minimum is therefore taken with the narrow
// column; what it still cannot fit widens the page, which then scrolls.
class FormLineSizer : public wxBoxSizer {
public:
    FormLineSizer() : wxBoxSizer(wxHORIZONTAL) {}
    void SetLabel(wxWindow* label, wxSizer* column, int fullWidth) {
        mLabel = label;
        mColumnSizer = column;
        mFull = std::max(0, fullWidth);
        // The text's own extent: the label was made at the full width, which
        // its best size reports.
        mLeast = std::min(mFull, label->GetTextExtent(label->GetLabel()).x + 2);
        // The label window keeps its least width; the column's sizer widens
        // it, which asks nothing of the toolkit.
        label->SetMinSize(wxSize(mLeast, -1));
    }
    bool HasLabel() const { return mLabel && mLabel->IsShown() && mFull > mLeast; }
    // The widest label column this line can give at `width` pixels.
    int Affordable(int width) const { return mLeast + std::max(0, width - mLineMin.x); }
    void SetColumn(int width) { mColumn = width; }
    wxSize CalcMin() override {
        if (mColumnSizer) mColumnSizer->SetMinSize(wxSize(0, 0));
        mLineMin = wxBoxSizer::CalcMin();
        return mLineMin;
    }
    void RepositionChildren(const wxSize& minSize) override {
        if (!HasLabel()) {
            wxBoxSizer::RepositionChildren(minSize);
            return;
        }
        const int column = mColumn >= 0 ? mColumn : Affordable(m_size.x);
        mColumnSizer->SetMinSize(wxSize(std::clamp(column, mLeast, mFull), 0));
        wxBoxSizer::RepositionChildren(wxBoxSizer::CalcMin());
    }

private:
    wxWindow* mLabel = nullptr;
    wxSizer* mColumnSizer = nullptr;
    wxSize mLineMin;
    int mFull = 0;
    int mLeast = 0;
    int mColumn = -1;
};

// The lines of a form, whose label columns narrow together so that the
// controls of all lines stay aligned: the column is as wide as the tightest
// line allows.
class FormSizer : public wxBoxSizer {
public:
    FormSizer() : wxBoxSizer(wxVERTICAL) {}
    void RepositionChildren(const wxSize& minSize) override {
        int column = INT_MAX;
        std::vector<FormLineSizer*> lines;
        for (wxSizerItem* item : GetChildren()) {
            auto* line = item->IsShown() ? dynamic_cast<FormLineSizer*>(item->GetSizer()) : nullptr;
            if (!line || !line->HasLabel()) continue;
            lines.push_back(line);
            const int border = (item->GetFlag() & wxLEFT ? item->GetBorder() : 0) +
                               (item->GetFlag() & wxRIGHT ? item->GetBorder() : 0);
            column = std::min(column, line->Affordable(m_size.x - border));
        }
        for (FormLineSizer* line : lines)
            line->SetColumn(column);
        wxBoxSizer::RepositionChildren(minSize);
    }
};

// A form inside a panel that lays out at its own width gives up its fixed
// column width: the panel decides the width, and a narrow one must not be
// widened by a spacer.
bool InsideWidthFollowingPanel(const wxWindow* window) {
    for (const wxWindow* w = window ? window->GetParent() : nullptr; w && !w->IsTopLevel();
         w = w->GetParent())
        if (const auto* panel = dynamic_cast<const wxPanelEX*>(w); panel && panel->WidthFollowsClient())
            return true;
    return false;
}

} // namespace

MultiInputPanel_cls::MultiInputPanel_cls(wxWindow* parent, const wxString& name, int skipUndoFlag)
    : wxScrolled<wxPanel>(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL, name),
      skipUndo(skipUndoFlag ? 1 : 0), dummyRow(RowKind_LineLabel, "dummy", true, false, 0) {
    if (parent) Platform::SetDrawnBackground(*this, parent->GetBackgroundColour());
    SetScrollRate(10, 10);
    PassUnusedWheelOn(*this);
}

MultiInputPanel_cls::~MultiInputPanel_cls() = default;

MultiInputPanel_cls* MultiInputPanel_cls::Create(MultiInputPanel_cls*& out, wxWindow* parent,
                                                 const wxString& name, int skipUndoFlag) {
    out = new MultiInputPanel_cls(parent, name, skipUndoFlag);
    return out;
}

void MultiInputPanel_cls::AddChoices(std::initializer_list<wxString> texts) {
    for (const wxString& t : texts)
        pendingChoices.Add(t);
}

void MultiInputPanel_cls::AddEnumChoices(const wxString& typeName, int count) {
    AppendTexts(count, REQUIRE_GLOBAL(gEnumNameTable).GetNames(typeName));
}

void MultiInputPanel_cls::SetNextRange(double lo, double hi, double step) {
    pendingClamp = 1;
    pendingMin = lo;
    pendingMax = hi;
    pendingStep = step;
}

int MultiInputPanel_cls::RowOfItem(const ConfItem* item) const {
    if (!item) return -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].item == item) return static_cast<int>(i);
    return -1;
}

bool MultiInputPanel_cls::HoldsDeletedData() const {
    for (const MultiInputRow& row : rows)
        if (row.HoldsDeletedData()) return true;
    return false;
}

void MultiInputPanel_cls::ResetPending() {
    pendingNoUndo = 0;
    pendingClamp = 0;
    pendingMin = -1.0;
    pendingMax = -1.0;
    pendingMenu = -1;
    pendingStep = 0.0;
}

int MultiInputPanel_cls::AddLineLabel(int count, const wxString& label) {
    MultiInputRow row(RowKind_LineLabel, label, true, false, proportion);
    row.labelWidth = labelWidth;
    row.lineCount = count;
    rows.push_back(row);
    return static_cast<int>(rows.size()) - 1;
}

int MultiInputPanel_cls::AddInputRow(ConfItem* item, const wxString& label, bool enabled) {
    MultiInputRow row(RowKind_Input, label, enabled, pendingNoUndo != 0, proportion);
    row.item = item;
    row.clamp = pendingClamp;
    row.minValue = pendingMin;
    row.maxValue = pendingMax;
    if (pendingStep != 0.0) row.step = pendingStep;
    row.labelWidth = labelWidth;
    row.choices = pendingChoices;
    rows.push_back(row);
    ResetPending();
    pendingChoices.clear();
    return static_cast<int>(rows.size()) - 1;
}

int MultiInputPanel_cls::AddButton(int id, const wxString& label, int width, bool enabled) {
    return AddButtonRow(RowKind_Button, id, label, width, enabled);
}

int MultiInputPanel_cls::AddBitmapButton(int id, const wxString& label, int width, bool enabled) {
    return AddButtonRow(RowKind_BitmapButton, id, label, width, enabled);
}

int MultiInputPanel_cls::AddButtonRow(MultiInputRowKind kind, int id, const wxString& label, int width,
                                      bool enabled) {
    MultiInputRow row(kind, label, enabled, false, proportion);
    row.id = id;
    row.width = width;
    row.labelWidth = labelWidth;
    row.menuKind = pendingMenu;
    rows.push_back(row);
    ResetPending();
    return static_cast<int>(rows.size()) - 1;
}

void MultiInputPanel_cls::AppendTexts(int count, const wxString* texts) {
    for (int i = 0; i < count && texts; ++i)
        pendingChoices.Add(texts[i]);
}

void MultiInputPanel_cls::AddChangeHook(HookItem_cls* target, HookItem_cls::Operation op, int eventType,
                                        int rowIndex, const wxString& name) {
    int controlId = -1;
    if (rowIndex >= 0 && static_cast<size_t>(rowIndex) < rows.size() &&
        rows[static_cast<size_t>(rowIndex)].mainControl)
        controlId = rows[static_cast<size_t>(rowIndex)].mainControl->GetId();
    hooks.push_back(std::make_unique<HookItem_cls>(op, target, controlId, eventType, name));
}

wxSizer* MultiInputPanel_cls::StartLine(MultiInputRow& row) {
    auto* line = new FormLineSizer();
    mainSizer->Add(line, 0, wxEXPAND | wxLEFT, 2);
    if (!row.label.empty()) {
        auto* column = new wxBoxSizer(wxVERTICAL);
        line->Add(column, 0, wxEXPAND, 0);
        column->AddStretchSpacer();
        auto* text = new wxStaticText(this, wxID_ANY, row.label, wxPoint(10, 10), wxSize(row.labelWidth, -1),
                                      0, "staticText");
        column->Add(text, 0, wxEXPAND | wxLEFT, 0);
        column->AddStretchSpacer();
        line->SetLabel(text, column, row.labelWidth);
        row.labelControl = text;
    }
    return line;
}

void MultiInputPanel_cls::BuildLayout() {
    if (mainSizer) {
        // A second build starts over: the widgets of the first are replaced.
        mainSizer->Clear(true);
        widthSpacer = nullptr;
        for (MultiInputRow& row : rows) {
            row.mainControl = nullptr;
            row.extraControls.clear();
            row.labelControl = nullptr;
            row.lineSizer = nullptr;
        }
    } else {
        mainSizer = new FormSizer();
    }
    wxSizer* current = mainSizer;
    int count = 0;
    wxString line;
    for (MultiInputRow& row : rows) {
        switch (row.rowKind) {
        case RowKind_LineLabel:
            current = StartLine(row);
            count = row.lineCount;
            row.lineSizer = current;
            line = row.label;
            break;
        case RowKind_Input:
            if (current == mainSizer) {
                current = StartLine(row);
                count = 1;
                line.clear();
            }
            row.lineLabel = line;
            row.CreateInputs(current, this);
            if (count > 0) {
                if (count == 1) current = mainSizer;
                --count;
            }
            break;
        case RowKind_Button:
        case RowKind_BitmapButton:
            if (current == mainSizer) {
                current = StartLine(row);
                count = 1;
                line.clear();
            }
            if (row.rowKind == RowKind_Button)
                row.CreateButton(current, this);
            else
                row.CreateBitmapButton(current, this);
            if (count > 0) {
                if (count == 1) current = mainSizer;
                --count;
            }
            if (row.mainControl)
                row.mainControl->Bind(wxEVT_RIGHT_DOWN, &MultiInputPanel_cls::OnRowRightDown, this);
            break;
        default:
            break;
        }
    }
    widthSpacer = mainSizer->Add(InsideWidthFollowingPanel(this) ? 0 : columnWidth, 0);
    if (GetSizer() != mainSizer) SetSizer(mainSizer, true);
    // A form is built before its parent places it, at the size it was made
    // with (20 x 20). Laid out there, its rows would switch both scroll bars on
    // in a window that cannot hold them, and the toolkit complains of a bar
    // shorter than its own least length whenever it places the form before
    // the parent's layout has run (the form's window shown, the parent's page
    // not yet laid out). The form takes the room its rows need; the parent's
    // layout then gives it its place.
    InvalidateBestSize();
    wxSize room = GetSize();
    room.IncTo(GetBestSize());
    SetSize(room);
    Layout();
}

wxSize MultiInputPanel_cls::DoGetBestSize() const {
    if (!mainSizer) return wxScrolled<wxPanel>::DoGetBestSize();
    return mainSizer->GetMinSize();
}

wxSize MultiInputPanel_cls::GetBestVirtualSize() const {
    wxSize size = wxScrolled<wxPanel>::GetBestVirtualSize();
    size.x = std::max(GetClientSize().x, mainSizer ? mainSizer->GetMinSize().x : 0);
    return size;
}

void MultiInputPanel_cls::RebuildLayout() {
    Hide();
    Freeze();
    BuildLayout();
    Thaw();
    Show();
}

void MultiInputPanel_cls::RefreshValues() {
    for (MultiInputRow& row : rows)
        row.RefreshValue();
}

void MultiInputPanel_cls::ApplyAll() {
    for (MultiInputRow& row : rows)
        row.Apply(skipUndo);
}

void MultiInputPanel_cls::SetRowValue(int rowIndex, const wxString& text) {
    if (rowIndex < 0 || static_cast<size_t>(rowIndex) >= rows.size()) return;
    MultiInputRow& row = rows[static_cast<size_t>(rowIndex)];
    auto* input = dynamic_cast<wxTextCtrl*>(row.mainControl);
    if (!input) return;
    input->ChangeValue(text);
    row.Apply(0);
}

MultiInputRow& MultiInputPanel_cls::FindRowById(int id) {
    for (MultiInputRow& row : rows) {
        if (row.mainControl && row.mainControl->GetId() == id) return row;
        for (wxWindow* w : row.extraControls)
            if (w->GetId() == id) return row;
    }
    return dummyRow;
}

void MultiInputPanel_cls::OnRowChanged(wxCommandEvent& event) {
    FindRowById(event.GetId()).Apply(skipUndo);
    for (size_t i = 0; i < hooks.size(); ++i) {
        const HookItem_cls& hook = *hooks[i];
        if (!hook.Matches(event)) continue;
        event.SetString(hook.name);
        hook.Fire(event);
    }
}

wxMenu* MultiInputPanel_cls::BuildRowMenu(const MultiInputRow& row) const {
    if (row.label == "dummy" || row.menuKind == -1) return nullptr;
    auto* menu = new wxMenu();
    if (row.menuKind == 0) {
        menu->Append(CommandId::kCopyColour, _("Copy Color"));
        menu->Append(CommandId::kPasteColour, _("Paste Color"));
    } else {
        menu->Append(CommandId::kCopyColourCurve, _("Copy Color Curve"));
        menu->Append(CommandId::kPasteColourCurve, _("Paste Color Curve"));
    }
    return menu;
}

void MultiInputPanel_cls::OnRowRightDown(wxMouseEvent& event) {
    const MultiInputRow& row = FindRowById(event.GetId());
    wxMenu* menu = BuildRowMenu(row);
    if (!menu) return;
    menuRowId = event.GetId();
    menuRowWindow = dynamic_cast<wxWindow*>(event.GetEventObject());
    wxPoint pos = event.GetPosition();
    if (auto* w = dynamic_cast<wxWindow*>(event.GetEventObject()))
        pos = ScreenToClient(w->ClientToScreen(pos));
    PopupMenu(menu, pos);
    delete menu;
}

void MultiInputPanel_cls::OnColourMenu(wxCommandEvent& event) {
    wxWindow* parent = GetParent();
    if (!parent) return;
    wxCommandEvent copy(event);
    copy.SetInt(menuRowId);
    // Rows of several materials or curves share ids: the page tells them
    // apart by the control the menu was opened on.
    copy.SetEventObject(menuRowWindow);
    wxPostEvent(parent->GetEventHandler(), copy);
}

void MultiInputPanel_cls::SetAxisColours(int rowIndex) {
    if (rowIndex < 0 || static_cast<size_t>(rowIndex) >= rows.size()) return;
    MultiInputRow& row = rows[static_cast<size_t>(rowIndex)];
    if (row.extraControls.empty()) return;
    const ColorProvider& colors = REQUIRE_GLOBAL(gColorProvider);
    row.SetBackgroundColours({colors.GetColour("ClrX"), colors.GetColour("ClrY"), colors.GetColour("ClrZ")});
}

void MultiInputPanel_cls::SetAxisColoursAt(int rowX, int rowY, int rowZ) {
    const ColorProvider& colors = REQUIRE_GLOBAL(gColorProvider);
    const int idx[3] = {rowX, rowY, rowZ};
    const wxColour colours[3] = {colors.GetColour("ClrX"), colors.GetColour("ClrY"),
                                 colors.GetColour("ClrZ")};
    auto valid = [this](int i) { return i >= 0 && static_cast<size_t>(i) < rows.size(); };
    if (!valid(rowX)) return;
    if (!rows[static_cast<size_t>(rowX)].extraControls.empty()) {
        for (int a = 0; a < 3; ++a)
            if (valid(idx[a]))
                rows[static_cast<size_t>(idx[a])].SetBackgroundColours({colours[a], colours[a]});
        return;
    }
    // A line label followed by two inputs per axis ("X Min/Max").
    for (int a = 0; a < 3; ++a)
        for (int k = 1; k <= 2; ++k)
            if (valid(idx[a] + k)) rows[static_cast<size_t>(idx[a] + k)].SetBackgroundColour(colours[a]);
}

bool ValidRow(const MultiInputPanel_cls* panel, int index) {
    return panel && index >= 0 && static_cast<size_t>(index) < panel->GetRowCount();
}

bool ShowRow(MultiInputPanel_cls* panel, int index, bool show) {
    return ValidRow(panel, index) && panel->GetRow(index).Show(show);
}

void EnableRow(MultiInputPanel_cls* panel, int index, bool enable) {
    if (!ValidRow(panel, index)) return;
    MultiInputRow& row = panel->GetRow(index);
    row.enabled = enable ? 1 : 0;
    for (wxWindow* w : row.Controls())
        w->Enable(enable);
    if (row.labelControl) row.labelControl->Enable(enable);
}
