/*
 * Marks the opening partner of a closing bracket by lending that one character another style. The
 * highlight saves the old style and position and starts the timer; the restore writes the style
 * back and clears the position, so a second restore does nothing. Both return at once until
 * AttachMarkup has supplied an editor.
 */
#include "widgetctrl/text/clstextentrymarkup.h"

#include <vector>

#include <wx/richtext/richtextctrl.h>

TextEntryMarkup_cls::TextEntryMarkup_cls() {
    mHighlightStyle.SetBackgroundColour(wxColour(128, 128, 128, 255));
}

TextEntryMarkup_cls::~TextEntryMarkup_cls() {
    mTimer.Stop();
}

void TextEntryMarkup_cls::AttachMarkup(wxRichTextCtrl* editor, wxEvtHandler* timerOwner) {
    mMarkupEditor = editor;
    mTimer.SetOwner(timerOwner);
}

long TextEntryMarkup_cls::FindMatchingBracket(const wxString& text, long caret) {
    if (caret <= 0 || caret > static_cast<long>(text.length())) return -1;
    const wxUniChar typed = text[static_cast<size_t>(caret - 1)];
    if (typed != ')' && typed != ']' && typed != '}') return -1;
    std::vector<wxUniChar> stack;
    // Scans left, stacking closing brackets until the first one is matched: in "f(a[1])" with the
    // caret at 7, "[" pops "]" and "(" at index 1 empties the stack. An opener that does not fit
    // the top is skipped.
    for (long i = caret - 1; i >= 0; --i) {
        const wxUniChar c = text[static_cast<size_t>(i)];
        if (c == ')' || c == ']' || c == '}') {
            stack.push_back(c);
        } else if (!stack.empty() &&
                   ((c == '(' && stack.back() == ')') || (c == '[' && stack.back() == ']') ||
                    (c == '{' && stack.back() == '}'))) {
            stack.pop_back();
        }
        if (stack.empty()) return i;
    }
    return -1;
}

void TextEntryMarkup_cls::HighlightMatchingBracket() {
    if (!mMarkupEditor) return;
    // Restoring first keeps the grey from being saved as the original style.
    if (IsHighlighted()) RestoreHighlight();
    // Positions of the control count a line break as one character, as the text does.
    const long match = FindMatchingBracket(mMarkupEditor->GetValue(), mMarkupEditor->GetInsertionPoint());
    if (match < 0) return;
    mSavedStyle = wxRichTextAttr();
    mMarkupEditor->GetStyle(match, mSavedStyle);
    // SetStyle changes only attributes that are set, so without a background here the restore
    // would leave the grey.
    if (!mSavedStyle.HasBackgroundColour())
        mSavedStyle.SetBackgroundColour(mMarkupEditor->GetBackgroundColour());
    mMarkupEditor->SetStyle(match, match + 1, mHighlightStyle);
    mHighlightPosition = match;
    mTimer.StartOnce(kHighlightMs);
}

void TextEntryMarkup_cls::RestoreHighlight() {
    if (!mMarkupEditor || mHighlightPosition < 0) return;
    mMarkupEditor->SetStyle(mHighlightPosition, mHighlightPosition + 1, mSavedStyle);
    mHighlightPosition = -1;
}
