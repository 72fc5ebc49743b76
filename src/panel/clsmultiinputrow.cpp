#include "panel/clsmultiinputrow.h"

#include <cmath>

#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/tokenzr.h>

#include "core/clsrequire.h"
#include "core/clsapphooks.h"
#include "core/clsconfitem.h"
#include "core/clsnumtext.h"
#include "core/clsundohistory.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clswheelpassing.h"
#include "platform/clsplatform.h"
#include "widgetctrl/clsuifonts.h"
#include "widgetctrl/clsatoicomboctrl.h"
#include "widgetctrl/clsatostextctrl.h"
#include "widgetctrl/clsbitmappanel.h"
#include "widgetctrl/clstypednumber.h"
#include "widgetctrl/clsvcenter.h"
#include "widgetctrl/clswxbuttonex.h"

namespace {

// A clamp bound as an integer: toward zero, within the 64-bit range.
long long BoundToInteger(double v) {
    if (!std::isfinite(v)) return 0;
    if (v >= 9.2e18) return 9200000000000000000LL;
    if (v <= -9.2e18) return -9200000000000000000LL;
    return static_cast<long long>(v);
}

// The numbers a row's fields take: what its item holds (a 32-bit integer,
// a float), narrowed to the item's own range and to the row's, which clamp.
TypedNumber::Range NumberRange(const MultiInputRow& row) {
    const ConfItem* const target = row.item.get();
    const bool integer =
        target && (target->mKind == ConfItemKind_Int || target->mKind == ConfItemKind_IntVector);
    TypedNumber::Range range = integer ? TypedNumber::Int32Range() : TypedNumber::FloatRange();
    // A setting with a range of its own takes nothing beyond it from any
    // source: a typed number goes to its nearer end, as the field shows.
    if (target && target->mKind == ConfItemKind_Int && target->HasIntRange())
        range = TypedNumber::Clamped(range, static_cast<double>(target->GetIntMin()),
                                     static_cast<double>(target->GetIntMax()));
    if (target && target->mKind == ConfItemKind_Real && target->HasRealRange())
        range = TypedNumber::Clamped(range, target->GetRealMin(), target->GetRealMax());
    if (!row.clamp) return range;
    // Integer bounds are cut toward zero, as the row's clamp always did.
    if (integer)
        return TypedNumber::Clamped(range, static_cast<double>(BoundToInteger(row.minValue)),
                                    static_cast<double>(BoundToInteger(row.maxValue)));
    return TypedNumber::Clamped(range, row.minValue, row.maxValue);
}

wxTextCtrl* TextOf(wxWindow* w) {
    return dynamic_cast<wxTextCtrl*>(w);
}

// Shows a value in a field, unless the user is typing into it: an edit not
// yet applied is the user's, and a refresh from elsewhere (a frame drawn,
// another field applied) must not take it from under the caret.
void ShowText(wxTextCtrl* t, const wxString& text) {
    if (!t || t->GetValue() == text) return;
    if (t->IsModified() && t->HasFocus()) return;
    t->ChangeValue(text);
}

wxArrayString Words(const wxString& text) {
    wxArrayString words;
    wxStringTokenizer tok(text, " ", wxTOKEN_STRTOK);
    while (tok.HasMoreTokens())
        words.Add(tok.GetNextToken());
    return words;
}

// A row's control is never laid out narrower than the toolkit needs to draw
// it (a check box's caption, a button's text with its padding): a narrow
// panel then scrolls instead of cutting the control.
void KeepLeastDrawWidth(wxWindow& control) {
    const int least = Platform::LeastDrawWidth(control);
    const wxSize min = control.GetMinSize();
    if (least > min.x) control.SetMinSize(wxSize(least, min.y));
}

} // namespace

MultiInputRow::MultiInputRow(int32_t kind, const wxString& text, bool isEnabled, bool skipUndo, int32_t prop)
    : rowKind(kind), proportion(prop), label(text), enabled(isEnabled ? 1 : 0), noUndo(skipUndo ? 1 : 0) {}

std::vector<wxWindow*> MultiInputRow::Controls() const {
    std::vector<wxWindow*> all;
    if (mainControl) all.push_back(mainControl);
    all.insert(all.end(), extraControls.begin(), extraControls.end());
    return all;
}

bool MultiInputRow::HoldsDeletedData() const {
    if (item.WasSet() && !item) return true;
    const auto* swatch = dynamic_cast<const BitmapPanel_cls*>(mainControl);
    return swatch && swatch->IsSwatch() && !swatch->GetColorCurve();
}

void MultiInputRow::CreateInputs(wxSizer* sizer, MultiInputPanel_cls* panel) {
    ConfItem* const target = item.get();
    if (!target || !sizer || !panel) return;
    auto add = [&](wxWindow* w, wxEventType type) {
        KeepLeastDrawWidth(*w);
        PassWheelUnlessFocused(*w);
        sizer->Add(w, proportion, wxEXPAND, 0);
        panel->Bind(wxEventTypeTag<wxCommandEvent>(type), &MultiInputPanel_cls::OnRowChanged, panel,
                    w->GetId());
    };
    // A drag stays within the numbers the field takes.
    const TypedNumber::Range range = NumberRange(*this);
    auto makeText = [&](const wxString& text, int w, bool integer) {
        auto* t = new AtoSTextCtrl_cls(panel, wxID_ANY, text, wxDefaultPosition, wxSize(w, -1));
        t->mDragStep = step;
        t->mLimitToRange = range.clamps ? 1 : 0;
        t->mMinimum = range.min;
        t->mMaximum = range.max;
        t->mIntegerMode = integer ? 1 : 0;
        add(t, wxEVT_TEXT_ENTER);
        return t;
    };
    switch (target->mKind) {
    case ConfItemKind_Text:
    case ConfItemKind_Real:
        mainControl = makeText(target->mValue, 40, false);
        break;
    case ConfItemKind_Int:
        mainControl = makeText(target->mValue, 40, true);
        break;
    case ConfItemKind_IntVector:
        for (int32_t v : target->GetIntVector())
            extraControls.push_back(makeText(wxString::Format("%d", v), 30, true));
        break;
    case ConfItemKind_RealVector:
        for (float v : target->GetFloatVector())
            extraControls.push_back(makeText(wxString(NumText::FormatF(v)), 30, false));
        break;
    case ConfItemKind_Choice: {
        const long long v = target->GetInt();
        const wxString initial = (v >= 0 && v < static_cast<long long>(choices.size()))
                                     ? choices[static_cast<size_t>(v)]
                                     : "dummy";
        auto* combo = new AtoiComboCtrl_cls(panel, initial, choices);
        combo->SetMinSize(wxSize(120, -1));
        add(combo, wxEVT_COMBOBOX);
        mainControl = combo;
        break;
    }
    case ConfItemKind_Bool: {
        auto* check = new wxCheckBox(panel, wxID_ANY, label, wxDefaultPosition, wxSize(30, -1), 0,
                                     wxDefaultValidator, "check");
        check->SetValue(target->GetInt() != 0);
        add(check, wxEVT_CHECKBOX);
        mainControl = check;
        break;
    }
    case ConfItemKind_BoolVector: {
        const std::vector<bool> bits = target->GetBoolVector();
        const wxArrayString words = Words(label);
        for (size_t i = 0; i < words.size(); ++i) {
            auto* check = new wxCheckBox(panel, wxID_ANY, words[i], wxDefaultPosition, wxDefaultSize, 0,
                                         wxDefaultValidator, "check");
            check->SetValue(i < bits.size() && bits[i]);
            add(check, wxEVT_CHECKBOX);
            extraControls.push_back(check);
        }
        break;
    }
    default: // Plain, StringList: nothing to show
        break;
    }
    for (wxWindow* w : Controls())
        w->Enable(enabled != 0);
}

void MultiInputRow::CreateButton(wxSizer* sizer, MultiInputPanel_cls* panel) {
    // A browse button's two dots do not fit its narrow width beside the
    // toolkit's padding and were shown blank; one ellipsis without padding does.
    // A narrow "+" (insert a field, add a material) is blank the same way.
    const bool browse = label == "..";
    const bool exact = browse || label == "+";
    auto* button =
        new wxButtonEX(panel, id, browse ? wxString::FromUTF8("\xE2\x80\xA6") : label, wxDefaultPosition,
                       wxSize(width, ButtonHeightForDensity()), exact ? wxBU_EXACTFIT : 0);
    if (browse) button->SetToolTip(_("Choose a file"));
    button->SetBackgroundStyle(wxBG_STYLE_PAINT);
    button->mEventText = eventText;
    mainControl = button;
    KeepLeastDrawWidth(*button);
    sizer->Add(button, width == -1 ? proportion : 0, wxEXPAND);
    button->Enable(enabled != 0);
}

void MultiInputRow::CreateBitmapButton(wxSizer* sizer, MultiInputPanel_cls* panel) {
    BitmapPanel_cls* button = nullptr;
    if (bitmapStyle == 0)
        button = CreateDropdownButton(panel, id);
    else
        button = new BitmapPanel_cls(panel, id, wxDefaultPosition, wxSize(width, ButtonHeightForDensity()));
    button->mCaption = label;
    button->mEventText = eventText;
    button->mSendsCommands = 1;
    button->mHoverHighlight = 1;
    mainControl = button;
    const int prop = width == -1 ? proportion : 0;
    if (vCentre)
        sizer->Add(new VCenter_cls(button), prop, wxEXPAND);
    else
        sizer->Add(button, prop, wxEXPAND);
    button->Enable(enabled != 0);
}

void MultiInputRow::Apply(int skipUndo) {
    // A row whose item was deleted writes nothing; its page builds it again.
    ConfItem* const target = item.get();
    if (rowKind != RowKind_Input || !target) return;
    // The typed texts are taken now: what the row shows after this is what
    // its item keeps.
    for (wxWindow* w : extraControls)
        if (wxTextCtrl* t = TextOf(w)) t->DiscardEdits();
    if (wxTextCtrl* t = TextOf(mainControl)) t->DiscardEdits();
    wxString before;
    target->WriteBlock(before);
    bool clamped = false;
    // Texts not taken (not numbers, or numbers beyond what the field holds),
    // and the values that stay in their place, by reason.
    wxArrayString unread, unreadKept, beyond, beyondKept;
    const TypedNumber::Range range = NumberRange(*this);
    // Whether the text was taken; a text not taken is noted with the value
    // that stays.
    auto took = [&](TypedNumber::Reading r, const wxString& typed, const wxString& kept) {
        if (r == TypedNumber::Reading::Clamped) clamped = true;
        if (TypedNumber::Taken(r)) return true;
        (r == TypedNumber::Reading::BeyondRange ? beyond : unread).Add(typed);
        (r == TypedNumber::Reading::BeyondRange ? beyondKept : unreadKept).Add(kept);
        return false;
    };
    switch (target->mKind) {
    case ConfItemKind_Text:
        if (wxTextCtrl* t = TextOf(mainControl)) target->SetValue(t->GetValue());
        break;
    case ConfItemKind_Int:
        if (wxTextCtrl* t = TextOf(mainControl)) {
            long long v = 0;
            if (took(TypedNumber::ReadInteger(t->GetValue(), v, range), t->GetValue(), target->GetValue()))
                target->SetInt(v);
        }
        break;
    case ConfItemKind_Real:
        if (wxTextCtrl* t = TextOf(mainControl)) {
            double v = 0.0;
            if (took(TypedNumber::ReadReal(t->GetValue(), v, range), t->GetValue(),
                     wxString(NumText::FormatG(target->GetDouble()))))
                target->SetDouble(v);
        }
        break;
    case ConfItemKind_IntVector: {
        const std::vector<int32_t> before = target->GetIntVector();
        wxString value;
        size_t taken = 0;
        for (size_t i = 0; i < extraControls.size(); ++i) {
            wxTextCtrl* t = TextOf(extraControls[i]);
            const long long old = i < before.size() ? before[i] : 0;
            long long v = old;
            if (t && took(TypedNumber::ReadInteger(t->GetValue(), v, range), t->GetValue(),
                          wxString::Format("%lld", old)))
                ++taken;
            if (i) value << " ";
            value << wxString::Format("%lld", v);
        }
        // Nothing read: the item stays as it is, in its own spelling.
        if (taken == 0) break;
        target->mValue = value;
        ++target->mChangeCounter;
        break;
    }
    case ConfItemKind_RealVector: {
        const std::vector<float> before = target->GetFloatVector();
        std::vector<float> values;
        size_t taken = 0;
        for (size_t i = 0; i < extraControls.size(); ++i) {
            wxTextCtrl* t = TextOf(extraControls[i]);
            const double old = i < before.size() ? before[i] : 0.0;
            double v = old;
            if (t && took(TypedNumber::ReadReal(t->GetValue(), v, range), t->GetValue(),
                          wxString(NumText::FormatG(old))))
                ++taken;
            values.push_back(static_cast<float>(v));
        }
        if (taken > 0) target->SetFloatVector(values);
        break;
    }
    case ConfItemKind_Choice:
        if (auto* c = dynamic_cast<AtoiComboCtrl_cls*>(mainControl)) target->SetInt(c->FindValueIndex());
        break;
    case ConfItemKind_Bool:
        if (auto* c = dynamic_cast<wxCheckBox*>(mainControl)) target->SetInt(c->GetValue() ? 1 : 0);
        break;
    case ConfItemKind_BoolVector: {
        wxString value;
        for (size_t i = 0; i < extraControls.size(); ++i) {
            auto* c = dynamic_cast<wxCheckBox*>(extraControls[i]);
            if (i) value << " ";
            value << ((c && c->GetValue()) ? "1" : "0");
        }
        target->mValue = value;
        ++target->mChangeCounter;
        break;
    }
    default:
        break;
    }
    wxString after;
    target->WriteBlock(after);
    if (skipUndo == 0 && noUndo == 0 && before != after) {
        UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
        history.Record(before, after);
        // The change is made already: move past it without replaying.
        history.AdvanceCursor();
    }
    AppHooks::PostRequest("CONSOLE");
    if (!target->mRefreshTag.empty()) AppHooks::PostRequest(target->mRefreshTag);
    // An integer field shows the whole number it stores, not the fraction
    // or expression typed.
    const bool integer = target->mKind == ConfItemKind_Int || target->mKind == ConfItemKind_IntVector;
    if (integer || clamped || !unread.empty() || !beyond.empty()) RefreshValue();
    // The row as the page shows it: its own label, or its line's.
    wxString field = label.empty() ? lineLabel : label;
    if (field.empty()) field = target->mKey.BeforeLast('=');
    if (!unread.empty())
        TypedNumber::TellRefused(TypedNumber::Reading::NotANumber, range, field, wxJoin(unread, ' ', '\0'),
                                 wxJoin(unreadKept, ' ', '\0'));
    if (!beyond.empty())
        TypedNumber::TellRefused(TypedNumber::Reading::BeyondRange, range, field, wxJoin(beyond, ' ', '\0'),
                                 wxJoin(beyondKept, ' ', '\0'));
}

void MultiInputRow::RefreshValue() {
    if (rowKind == RowKind_BitmapButton) {
        if (mainControl) mainControl->Refresh();
        return;
    }
    ConfItem* const target = item.get();
    if (rowKind != RowKind_Input || !target) return;
    switch (target->mKind) {
    case ConfItemKind_Text:
    case ConfItemKind_Int:
        ShowText(TextOf(mainControl), target->mValue);
        break;
    case ConfItemKind_Real:
        ShowText(TextOf(mainControl), wxString(NumText::FormatG(target->GetDouble())));
        break;
    case ConfItemKind_IntVector: {
        const std::vector<int32_t> v = target->GetIntVector();
        for (size_t i = 0; i < extraControls.size() && i < v.size(); ++i)
            ShowText(TextOf(extraControls[i]), wxString::Format("%d", v[i]));
        break;
    }
    case ConfItemKind_RealVector: {
        const std::vector<float> v = target->GetFloatVector();
        for (size_t i = 0; i < extraControls.size() && i < v.size(); ++i)
            ShowText(TextOf(extraControls[i]), wxString(NumText::FormatG(v[i])));
        break;
    }
    case ConfItemKind_Choice:
        if (auto* c = dynamic_cast<AtoiComboCtrl_cls*>(mainControl)) {
            const long long v = target->GetInt();
            if (v != c->GetSelection() && v >= 0 && v < static_cast<long long>(choices.size())) {
                const wxString& text = choices[static_cast<size_t>(v)];
                if (c->GetValue() != text) c->SetValue(text);
            }
        }
        break;
    case ConfItemKind_Bool:
        if (auto* c = dynamic_cast<wxCheckBox*>(mainControl)) {
            const bool on = target->GetInt() != 0;
            if (c->GetValue() != on) c->SetValue(on);
        }
        break;
    case ConfItemKind_BoolVector: {
        const std::vector<bool> bits = target->GetBoolVector();
        for (size_t i = 0; i < extraControls.size(); ++i) {
            auto* c = dynamic_cast<wxCheckBox*>(extraControls[i]);
            const bool on = i < bits.size() && bits[i];
            if (c && c->GetValue() != on) c->SetValue(on);
        }
        break;
    }
    default:
        break;
    }
}

bool MultiInputRow::Show(bool show) {
    bool changed = false;
    if (rowKind == RowKind_LineLabel) {
        if (lineSizer) {
            for (wxSizerItem* it : lineSizer->GetChildren()) {
                if (it->IsShown() != show) {
                    it->Show(show);
                    changed = true;
                }
            }
        }
    } else {
        for (wxWindow* w : Controls()) {
            if (w->IsShown() != show) {
                w->Show(show);
                changed = true;
            }
        }
    }
    if (labelControl) labelControl->Show(show);
    return changed;
}

bool MultiInputRow::Hide() {
    return Show(false);
}

namespace {
bool SameColour(const wxColour& a, const wxColour& b) {
    if (a.IsOk() != b.IsOk()) return false;
    if (!a.IsOk()) return true;
    return a.Red() == b.Red() && a.Green() == b.Green() && a.Blue() == b.Blue() && a.Alpha() == b.Alpha();
}

// True when the control already shows that colour. "No colour" on a control
// that has none of its own is left alone: the toolkit would give the control
// a style of its own for it.
bool Shows(const wxWindow& w, const wxColour& colour) {
    if (!colour.IsOk() && !w.UseBgCol()) return true;
    return SameColour(w.GetBackgroundColour(), colour);
}
} // namespace

void MultiInputRow::SetBackgroundColour(const wxColour& colour) {
    if (!mainControl || Shows(*mainControl, colour)) return;
    mainControl->SetBackgroundColour(colour);
    mainControl->Refresh();
}

void MultiInputRow::SetBackgroundColours(const std::vector<wxColour>& colours) {
    if (colours.size() != extraControls.size()) return;
    for (size_t i = 0; i < colours.size(); ++i) {
        wxWindow* w = extraControls[i];
        if (Shows(*w, colours[i])) continue;
        w->SetBackgroundColour(colours[i]);
        w->Refresh();
    }
}
