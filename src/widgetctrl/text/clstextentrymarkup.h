#pragma once
// The bracket highlight of the console and the text editor: when a closing
// bracket has been typed, the matching opening bracket gets a grey background
// until the timer (half a second) or the next key restores it.
#include <wx/richtext/richtextbuffer.h>
#include <wx/timer.h>

class wxEvtHandler;
class wxRichTextCtrl;

class TextEntryMarkup_cls {
public:
    static constexpr int kHighlightMs = 500;

    TextEntryMarkup_cls();
    virtual ~TextEntryMarkup_cls();
    TextEntryMarkup_cls(const TextEntryMarkup_cls&) = delete;
    TextEntryMarkup_cls& operator=(const TextEntryMarkup_cls&) = delete;

    // The editor to work on, and the panel whose timer handler restores.
    void AttachMarkup(wxRichTextCtrl* editor, wxEvtHandler* timerOwner);

    // When the character before the caret is a closing bracket and an
    // opening partner exists before it, highlights that partner.
    void HighlightMatchingBracket();
    // Puts the saved style back on the highlighted character.
    void RestoreHighlight();
    bool IsHighlighted() const { return mHighlightPosition != -1; }
    long GetHighlightPosition() const { return mHighlightPosition; }

    // The matching opening bracket of the closing one before the position,
    // or -1 (also when that character closes nothing).
    static long FindMatchingBracket(const wxString& text, long caret);

    bool mCheckRequested = false;

private:
    wxRichTextCtrl* mMarkupEditor = nullptr; // not owned
    wxTimer mTimer;
    long mHighlightPosition = -1;
    wxRichTextAttr mSavedStyle;
    wxRichTextAttr mHighlightStyle;
};
