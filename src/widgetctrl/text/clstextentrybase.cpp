/*
 * Runs line commands and word completion on one rich text control, a line at a time. CaretLine
 * turns the insertion point into line, column and line text; shortcuts and completion both start
 * from it, and ReplaceCaretLine writes a completed line back whole. Complete works in two ways: an
 * empty insert text asks the dictionary and may end in the popup, while any other text skips the
 * lookup and goes straight in.
 */
#include "widgetctrl/text/clstextentrybase.h"

#include <wx/event.h>
#include <wx/richtext/richtextctrl.h>

#include "core/clsrequire.h"
#include "param/clscolorprovider.h"
#include "widgetctrl/clsshortcuttable.h"
#include "widgetctrl/text/clscompletiontree.h"

namespace {
// Command ids of the "Text" shortcut table.
constexpr int kBeginningOfLine = 69;
constexpr int kEndOfLine = 70;
constexpr int kSelectAll = 71;
constexpr int kKillLine = 72;
} // namespace

TextEntryBase_cls::TextEntryBase_cls(wxWindow* parent) {
    mEditor =
        new wxRichTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                           wxRE_MULTILINE | wxTE_PROCESS_TAB | wxWANTS_CHARS, wxDefaultValidator, "text");
    // Windows may be built while the start-up thread still makes the colours.
    if (gColorProvider) gColorProvider->SetBackground(mEditor, "TextPanel");
}

TextEntryBase_cls::~TextEntryBase_cls() = default;

void TextEntryBase_cls::ApplyDefaultStyle() {
    mEditor->SetStyle(0, mEditor->GetLastPosition() + 1, mDefaultStyle);
}

void TextEntryBase_cls::CaretLine(long& line, long& column, wxString& text) const {
    line = 0;
    column = 0;
    // PositionToXY gives the column first and the line second, the reverse of this method's
    // parameters.
    mEditor->PositionToXY(mEditor->GetInsertionPoint(), &column, &line);
    text = mEditor->GetLineText(line);
}

void TextEntryBase_cls::ReplaceCaretLine(const wxString& text, long column) {
    long line = 0, col = 0;
    wxString old;
    CaretLine(line, col, old);
    const long start = mEditor->XYToPosition(0, line);
    // The range ends at the old line's length, so the line break after it stays and the next line
    // is not joined on.
    mEditor->Replace(start, start + static_cast<long>(old.length()), text);
    mEditor->SetInsertionPoint(start + column);
}

bool TextEntryBase_cls::RunTextShortcut(const wxKeyEvent& event, const wxString& scope) {
    const int command = REQUIRE_GLOBAL(gShortcutText).FindCommand(event, scope);
    if (command < 0) return false;
    long line = 0, column = 0;
    wxString text;
    CaretLine(line, column, text);
    const long start = mEditor->XYToPosition(0, line);
    const long end = start + static_cast<long>(text.length());
    switch (command) {
    case kBeginningOfLine:
        mEditor->SetInsertionPoint(start);
        break;
    case kEndOfLine:
        mEditor->SetInsertionPoint(end);
        break;
    case kSelectAll:
        mEditor->SelectAll();
        break;
    case kKillLine:
        // Only the text from the caret to the line's end is cut; the line break stays.
        mEditor->SetSelection(mEditor->GetInsertionPoint(), end);
        mEditor->Cut();
        break;
    default:
        return false;
    }
    return true;
}

void TextEntryBase_cls::Complete(CompletionDictionary& dictionary, const wxString& insertText) {
    long line = 0, column = 0;
    wxString text;
    CaretLine(line, column, text);
    wxString insert = insertText;
    if (insert.empty()) {
        wxArrayString candidates, displayItems;
        wxString word;
        const wxString result =
            BuildCompletion(dictionary, text, static_cast<size_t>(column), candidates, displayItems, word);
        // This test must precede the empty one: with both word and result empty, two or more
        // candidates still open the popup instead of writing a blank.
        if (result == word) {
            if (candidates.size() < 2)
                mEditor->WriteText(" ");
            else
                mPopup.Show(candidates, displayItems, mEditor);
            return;
        }
        if (result.empty()) {
            mEditor->WriteText(" ");
            return;
        }
        insert = result;
    }
    // With a word start of 4, the caret at 7 and the insert "Delete()", columns 4 to 6 are
    // replaced, the text from column 7 on is kept and the caret lands at 12.
    const size_t start = FindWordStart(text, static_cast<size_t>(column));
    ReplaceCaretLine(text.Left(start) + insert + text.Mid(static_cast<size_t>(column)),
                     static_cast<long>(start + insert.length()));
}

void TextEntryBase_cls::CompleteLua(const wxString& insert) {
    Complete(REQUIRE_GLOBAL(gLuaCompletion), insert);
}
