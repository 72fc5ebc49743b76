/*
 * Builds the editing pages for a particle file description and carries field choices between its
 * lists and the rows. The pages take their rows from the lists, and button presses and changed
 * choices go out through mAction; the field lists are not modified here. HeaderFromRows and
 * BodyFromRows give the edited names back, and FillRows brings the rows up to date after the lists
 * have changed. FillRows only works while MatchesFormat holds; otherwise the pages have to be
 * built anew.
 */
#include "panel/clsparticleformatpanel.h"

#include <wx/intl.h>
#include <wx/window.h>

#include "core/clsconfitem.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "simdata/clsparticleformat.h"
#include "widgetctrl/clsbitmappanel.h"

ParticleFormatPanel::ParticleFormatPanel(ParticleFormat_cls& format, FieldAction action)
    : mFormat(&format), mAction(std::move(action)) {}

// Defined here because the header only declares ConfItem, and destroying the row items needs the
// complete type.
ParticleFormatPanel::~ParticleFormatPanel() = default;

MultiInputPanel_cls* ParticleFormatPanel::CreateMainPage(wxWindow* parent) {
    // Type and direction are settings of the description: undoable as they are.
    ParticleFormat_cls& format = *mFormat;
    auto* panel = new MultiInputPanel_cls(parent, "Format.Main", 0);
    panel->labelWidth = 100;
    // The number covers the controls that follow on the line, here the two choices. Each set of
    // choices is queued before the AddInputRow call of its row.
    panel->AddLineLabel(2, _("Type/Direction"));
    panel->pendingChoices.Add(_("Ascii"));
    panel->pendingChoices.Add(_("Binary"));
    panel->AddInputRow(&format.mDataType, "");
    panel->pendingChoices.Add(_("Horizontal"));
    panel->pendingChoices.Add(_("Vertical"));
    panel->AddInputRow(&format.mArrayDirection, "");
    panel->AddLineLabel(2, "");
    panel->AddInputRow(&format.mPreSortByID, _("Do Sort by ID"));
    panel->AddInputRow(&format.mRemoveDupli, _("Remove Dupli ID"));
    panel->BuildLayout();
    return panel;
}

MultiInputPanel_cls* ParticleFormatPanel::CreateHeaderPage(wxWindow* parent) {
    return CreateFieldPage(parent, false);
}

MultiInputPanel_cls* ParticleFormatPanel::CreateBodyPage(wxWindow* parent) {
    return CreateFieldPage(parent, true);
}

MultiInputPanel_cls* ParticleFormatPanel::CreateFieldPage(wxWindow* parent, bool body) {
    const ParticleFormat_cls& format = *mFormat;
    const int dataType = static_cast<int>(format.mDataType.GetInt());
    // Body field names depend on the data type, so the type the rows are built with is remembered
    // for decoding them later. Header names do not, which is why only the body page records it;
    // until then MatchesFormat compares against -1.
    if (body) mBuiltDataType = dataType;
    const wxArrayString& list = body ? format.CurrentBodyList() : format.mHeaderList;
    // Number of choices offered per row. Binary body data stops at Dummyx10, and the + 1 turns
    // that last code into a count.
    const int codes =
        body ? (dataType == kParticleDataBinary ? ParticleBodyField_Dummyx10 + 1 : ParticleBodyField_Count)
             : ParticleHeaderField_Count;
    auto name = [&](int code) { return body ? BodyFieldName(code, dataType) : HeaderFieldName(code); };
    std::vector<std::unique_ptr<ConfItem>>& rows = body ? mBodyRows : mHeaderRows;
    // Destroys the items handed to a page built earlier for the same list, so that page must no
    // longer be in use.
    rows.clear();
    auto* panel = new MultiInputPanel_cls(parent, body ? "Body" : "Header", 1);
    panel->labelWidth = 80;
    // The side panel puts a warning icon into the section's header; FillRows
    // shows it while a field stands twice.
    panel->warning = 1;
    struct Button {
        int id;
        FieldOp op;
        int row;
    };
    std::vector<Button> buttons;
    // Each button gets an id of its own, so a row's buttons act on that row
    // however long the list is.
    auto addButton = [&](FieldOp op, int row, bool bitmap, const wxString& label, int width) {
        const int id = wxWindow::NewControlId();
        const int r = bitmap ? panel->AddBitmapButton(id, label, width) : panel->AddButton(id, label, width);
        // Only recorded here; the handlers are bound once the layout has been built.
        buttons.push_back({id, op, row});
        return r;
    };
    // Panel row indices of the bitmap buttons, in field order, so that position k belongs to field
    // k.
    std::vector<int> ups, downs, deletes;
    for (size_t i = 0; i < list.size(); ++i) {
        const int code = body ? BodyFieldCode(list[i], dataType) : HeaderFieldCode(list[i]);
        rows.push_back(std::make_unique<ConfItem>(ConfItemKind_Choice));
        // The choices are added in code order from 0, so a field's code is also its choice index.
        // A name without a code falls back to choice 0.
        rows.back()->SetKeyAndValue("", wxString::Format("%d", code < 0 ? 0 : code));
        const wxString number = wxString::Format("%d", static_cast<int>(i));
        panel->AddLineLabel(5, number);
        for (int c = 0; c < codes; ++c)
            panel->pendingChoices.Add(name(c));
        panel->AddInputRow(rows.back().get(), number);
        addButton(FieldOp::Insert, static_cast<int>(i), false, "+", 30);
        ups.push_back(addButton(FieldOp::Up, static_cast<int>(i), true, "", 22));
        downs.push_back(addButton(FieldOp::Down, static_cast<int>(i), true, "", 22));
        deletes.push_back(addButton(FieldOp::Delete, static_cast<int>(i), true, "", 24));
    }
    // An empty list has no row to carry an insert button, so a single one for row 0 lets the first
    // field be added.
    if (list.empty()) addButton(FieldOp::Insert, 0, false, "+", 30);
    panel->BuildLayout();
    // Button events travel up to the panel, where the id picks the handler. The record is captured
    // by value because the vector ends with this function; this object is captured by pointer and
    // must outlive the panel's clicks.
    for (const Button& b : buttons)
        panel->Bind(
            wxEVT_BUTTON, [this, body, b](wxCommandEvent&) { mAction(body, b.op, b.row); }, b.id);
    // Gives the buttons of one column their images, with "_P" and "_D" appended for the pressed
    // and disabled art. The button at disabledRow is switched off, and -1 disables none. With
    // three fields, up is disabled at 0 and down at 2; with a single field both are disabled.
    auto dress = [&](const std::vector<int>& which, const char* art, const wxString& tip, int disabledRow,
                     const wxSize& margin) {
        for (size_t k = 0; k < which.size(); ++k)
            if (auto* button = dynamic_cast<BitmapPanel_cls*>(panel->GetRow(which[k]).mainControl)) {
                const wxString pressed = wxString(art) + "_P";
                button->SetImageNames(art, &pressed);
                button->SetDisabledArt(wxString(art) + "_D");
                button->SetToolTip(tip);
                button->mMargin = margin;
                if (static_cast<int>(k) == disabledRow) button->Enable(false);
            }
    };
    dress(ups, "wxART_ARROW_UP", _("Move up"), 0, wxSize(3, 4));
    dress(downs, "wxART_ARROW_DOWN", _("Move down"), static_cast<int>(downs.size()) - 1, wxSize(3, 4));
    dress(deletes, "wxART_CLOSE_PANEL", _("Delete"), -1, wxSize(4, 4));
    // A changed choice is reported without its row: the hooks pass SetFromRows with -1, so the
    // whole list is to be read back from the rows.
    panel->AddChangeHook(this, body ? &HookItem_cls::OnHook2 : &HookItem_cls::OnHook1, wxEVT_COMBOBOX, -1,
                         body ? "Body" : "Header");
    return panel;
}

wxArrayString ParticleFormatPanel::HeaderFromRows() const {
    wxArrayString names;
    for (const auto& row : mHeaderRows)
        names.Add(HeaderFieldName(static_cast<int32_t>(row->GetInt())));
    return names;
}

// Decodes with the type the rows were built for, not the current one: after a switch of type the
// choices still stand for the old set of fields.
wxArrayString ParticleFormatPanel::BodyFromRows() const {
    wxArrayString names;
    for (const auto& row : mBodyRows)
        names.Add(BodyFieldName(static_cast<int32_t>(row->GetInt()), mBuiltDataType));
    return names;
}

// Compares sizes and data type but not the names, so a list that was only reordered still matches
// and FillRows can refresh it. A description that is gone never matches.
bool ParticleFormatPanel::MatchesFormat() const {
    const ParticleFormat_cls* format = mFormat.get();
    return format && mBuiltDataType == format->mDataType.GetInt() &&
           mHeaderRows.size() == format->mHeaderList.size() &&
           mBodyRows.size() == format->CurrentBodyList().size();
}

// Compares each field with those after it. A, B, A gives true; A, Dummy, B, Dummy gives false,
// since any name containing "Dummy" is passed over.
bool ParticleFormatPanel::HasDuplicateField(const wxArrayString& list) {
    // Padding fields may repeat; any other field read twice overwrites itself.
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].Contains("Dummy")) continue;
        for (size_t j = i + 1; j < list.size(); ++j)
            if (list[j] == list[i]) return true;
    }
    return false;
}

// Returns true only when the icon's visibility really changed, which tells FillRows whether a new
// layout is needed. A missing section or icon counts as no change.
bool ParticleFormatPanel::ShowWarning(MNumPainBase_cls& sections, const wxString& name, bool show) {
    MultiInputPanel_cls* panel = sections.FindSection(name);
    if (!panel || !panel->warningIcon || panel->warningIcon->IsShown() == show) return false;
    panel->warningIcon->Show(show);
    if (show) panel->warningIcon->SetToolTip(_("A field stands more than once"));
    return true;
}

void ParticleFormatPanel::FillRows(MNumPainBase_cls& sections) {
    // Besides catching outdated rows, this ensures that the description exists and that the row
    // indices below are valid for both lists.
    if (!MatchesFormat()) return;
    const ParticleFormat_cls& format = *mFormat;
    for (size_t i = 0; i < mHeaderRows.size(); ++i) {
        const int code = HeaderFieldCode(format.mHeaderList[i]);
        mHeaderRows[i]->SetInt(code < 0 ? 0 : code);
    }
    for (size_t i = 0; i < mBodyRows.size(); ++i) {
        const int code = BodyFieldCode(format.CurrentBodyList()[i], mBuiltDataType);
        mBodyRows[i]->SetInt(code < 0 ? 0 : code);
    }
    // Both results are stored before they are combined; calling ShowWarning directly inside the ||
    // would skip the body's icon whenever the header's had changed.
    const bool header = ShowWarning(sections, "Header", HasDuplicateField(format.mHeaderList));
    const bool body = ShowWarning(sections, "Body", HasDuplicateField(format.CurrentBodyList()));
    if (header || body) sections.Layout();
}
