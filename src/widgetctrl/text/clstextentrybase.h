#pragma once
// The text panel part of the console and the text editor: the multi-line
// rich text control both type into, its default style, and the line commands
// of the "Text" shortcut table.
#include <wx/richtext/richtextbuffer.h>
#include <wx/string.h>

#include "widgetctrl/text/clscompletionpopup.h"

struct CompletionDictionary;
class wxKeyEvent;
class wxRichTextCtrl;
class wxWindow;

class TextEntryBase_cls {
public:
    // Creates the editor (window name "text") as a child of the parent, with
    // the theme background "TextPanel".
    explicit TextEntryBase_cls(wxWindow* parent);
    virtual ~TextEntryBase_cls();
    TextEntryBase_cls(const TextEntryBase_cls&) = delete;
    TextEntryBase_cls& operator=(const TextEntryBase_cls&) = delete;

    // Applies the default style to the whole text.
    void ApplyDefaultStyle();

    // The command of the "Text" shortcut table for the key, run on the
    // caret's line ("Beginning of Line", "End of Line", "Select All", "Kill
    // Line"); false when the key has no command (the key goes on).
    bool RunTextShortcut(const wxKeyEvent& event, const wxString& scope);

    // The caret's line: its number, the caret's column and the line's text.
    void CaretLine(long& line, long& column, wxString& text) const;
    // Replaces the caret's whole line and puts the caret at the column.
    void ReplaceCaretLine(const wxString& text, long column);

    // Completes the word before the caret from the dictionary (an empty
    // insert text: the completion shortcut; a blank when nothing completes,
    // the popup when several candidates share no more), or replaces that
    // word by the insert text (an entry chosen in the popup).
    void Complete(CompletionDictionary& dictionary, const wxString& insert);
    void CompleteLua(const wxString& insert);

    wxRichTextCtrl* mEditor = nullptr; // a child window, not owned
    CompletionPopup mPopup;
    wxRichTextAttr mDefaultStyle;
};
