#include "widgetctrl/clsatostextctrl.h"

#include <cmath>
#include <cstdio>

#include <wx/utils.h>

#include "core/clsnumtext.h"
#include "widgetctrl/clsmousestate.h"
#include "widgetctrl/clstypednumber.h"

namespace DragText {

float Movement(int x, int prevX, int width) {
    const float w = static_cast<float>(width > 0 ? width : 1);
    const float now = (2.0f * static_cast<float>(x) - w) / w;
    const float before = (2.0f * static_cast<float>(prevX) - w) / w;
    return now - before;
}

float Factor(double step, bool shift, bool alt) {
    float f = static_cast<float>(step);
    if (shift && !alt) f *= 0.1f;
    if (alt && !shift) f *= 10.0f;
    return f;
}

wxString Format(double value, bool integerMode) {
    if (!integerMode) return wxString(NumText::FormatG(value));
    const double r = std::floor(value + 0.5);
    // Whole numbers are written digit for digit ("%g" would round 1234567
    // to 1.23457e+06, which reads back as 1234570).
    if (std::isfinite(r) && std::fabs(r) < 9.2e18) return wxString::Format("%lld", static_cast<long long>(r));
    return wxString(NumText::Format("%.0f", r));
}

bool ParseLeading(const wxString& text, double& value) {
    const std::string ascii = NumText::ToAscii(TypedNumber::Normalise(text));
    char* end = nullptr;
    const double v = NumText::ParseDouble(ascii.c_str(), &end);
    if (end == ascii.c_str()) return false;
    value = v;
    return true;
}

} // namespace DragText

AtoSTextCtrl_cls::AtoSTextCtrl_cls(wxWindow* parent, wxWindowID id, const wxString& text, const wxPoint& pos,
                                   const wxSize& size)
    : wxTextCtrl(parent, id, text, pos, size, 0, wxDefaultValidator, "text") {
    SetWindowStyleFlag(GetWindowStyleFlag() | wxWANTS_CHARS);
    BindEvents();
}

AtoSTextCtrl_cls::~AtoSTextCtrl_cls() = default;

void AtoSTextCtrl_cls::BindEvents() {
    const int id = GetId();
    Bind(wxEVT_CHAR_HOOK, &AtoSTextCtrl_cls::OnCharHook, this, id);
    Bind(wxEVT_CHAR, &AtoSTextCtrl_cls::OnChar, this, id);
    Bind(wxEVT_MOTION, &AtoSTextCtrl_cls::OnMotion, this, id);
    Bind(wxEVT_LEFT_DOWN, &AtoSTextCtrl_cls::OnLeftButton, this, id);
    Bind(wxEVT_LEFT_UP, &AtoSTextCtrl_cls::OnLeftButton, this, id);
    Bind(wxEVT_SIZE, &AtoSTextCtrl_cls::OnSize, this, id);
}

void AtoSTextCtrl_cls::PostTextEnter() {
    wxWindow* parent = GetParent();
    if (!parent) return;
    wxCommandEvent event(wxEVT_TEXT_ENTER, GetId());
    wxPostEvent(parent->GetEventHandler(), event);
}

bool AtoSTextCtrl_cls::DragStep(int x, int prevX, bool shift, bool alt) {
    // Before the first size event the control's current width stands in.
    int width = mLastWidth > 0 ? mLastWidth : GetSize().x;
    const float d = DragText::Movement(x, prevX, width);
    if (mDragStep == 0.0) return false;
    if (shift && !alt) std::printf("!!\n");
    if (alt && !shift) std::printf("!!!\n");
    const float f = DragText::Factor(mDragStep, shift, alt);
    mDragValue += static_cast<double>(f * d);
    if (mLimitToRange) {
        if (mDragValue < mMinimum) mDragValue = mMinimum;
        if (mDragValue > mMaximum) mDragValue = mMaximum;
    }
    SetValue(DragText::Format(mDragValue, mIntegerMode != 0));
    return true;
}

bool AtoSTextCtrl_cls::ProcessMouse(wxMouseEvent& event) {
    MouseState& s = mMouseState;
    MouseState::Capture(s, event, true);
    bool changed = false;
    if (s.pressed) DragText::ParseLeading(GetValue(), mDragValue);
    // The button as it was when the pointer moved: a move handled after the
    // button went up (on a busy machine) still counts.
    if (s.dragged && event.LeftIsDown() && (s.Ctrl() || s.Alt())) {
        changed = DragStep(s.x, s.prevX, s.Shift(), s.Alt());
        if (changed) mChangedByDrag = 1;
    }
    if (s.released) {
        if (mChangedByDrag) PostTextEnter();
        mChangedByDrag = 0;
    }
    s.prevX = s.x;
    s.prevY = s.y;
    return changed;
}

void AtoSTextCtrl_cls::OnLeftButton(wxMouseEvent& event) {
    ProcessMouse(event);
    event.Skip();
}

void AtoSTextCtrl_cls::OnMotion(wxMouseEvent& event) {
    // While a drag changes the value the native control selects no text.
    if (!ProcessMouse(event)) event.Skip();
}

void AtoSTextCtrl_cls::OnSize(wxSizeEvent& event) {
    mLastWidth = event.GetSize().x;
    mLastHeight = event.GetSize().y;
    event.Skip();
}

void AtoSTextCtrl_cls::OnCharHook(wxKeyEvent& event) {
    // A hook event that is not skipped swallows the key on GTK, whatever
    // DoAllowNextEvent says, so every key goes on; the key hooks above see
    // that a text field has the focus and leave it to the field.
    event.Skip();
    if (event.GetKeyCode() == WXK_ESCAPE) {
        if (mEditing) ChangeValue(mTextBeforeEdit);
        mEditing = false;
        SelectAll();
        return;
    }
    // The text an edit started from, for Escape.
    if (!mEditing) {
        mTextBeforeEdit = GetValue();
        mEditing = true;
    }
}

void AtoSTextCtrl_cls::OnChar(wxKeyEvent& event) {
    const int code = event.GetKeyCode();
    if (code == WXK_TAB || code == WXK_RETURN) {
        mEditing = false;
        PostTextEnter();
    }
    event.Skip();
}
