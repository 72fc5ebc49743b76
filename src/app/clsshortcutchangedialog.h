#pragma once
// The modal dialog that gives one shortcut entry another key: a choice of
// special keys or a typed character, and the three modifiers.
#include <cstddef>

#include <wx/string.h>

#include "core/clsconfitem.h"
#include "widgetctrl/clswxdialogex.h"

class MultiInputPanel_cls;
class ShortcutTable;

// Number of entries of the key choice; entry 0 is "Basic Key" (the typed character).
constexpr int kShortcutKeyChoiceCount = 30;
// Key code of a choice entry; 0 for "Basic Key" and out-of-range entries.
int ShortcutChoiceKeyCode(int choiceIndex);
// The choice entry that names a key code; 0 ("Basic Key") for other codes.
int ShortcutChoiceIndex(int keyCode);
// The key the dialog's inputs stand for: the chosen special key, otherwise
// the upper-cased first character of the text as an unsigned 16-bit code,
// or 0 (no key) for an empty text.
int ShortcutKeyFromInputs(int choiceIndex, const wxString& text);

class ShortcutChangeDialog_cls : public wxDialogEX {
public:
    ShortcutChangeDialog_cls(ShortcutTable& table, size_t entryIndex, wxWindow* parent);

    // What OK does: reads the inputs and, when they name another key, gives
    // it to the entry. A key that a command sharing the entry's scope holds
    // is taken from it only when the conflict question, asked through the
    // user-message sink and naming the key and the other command, is answered
    // yes; otherwise nothing changes. True when the entry's key changed.
    bool Accept();

    MultiInputPanel_cls* GetPanel() const { return mPanel; }

    ConfItem mKeyChoice{ConfItemKind_Choice};
    ConfItem mKeyText{ConfItemKind_Text};
    ConfItem mShift{ConfItemKind_Bool};
    ConfItem mCtrl{ConfItemKind_Bool};
    ConfItem mAlt{ConfItemKind_Bool};

private:
    ShortcutTable& mTable;
    size_t mEntryIndex;
    MultiInputPanel_cls* mPanel = nullptr;
};

// The shortcut-change dialog for one entry of the table: shown modally and
// destroyed when it closes; true when the entry's key changed.
bool EditShortcut(ShortcutTable& table, size_t entryIndex, wxWindow* parent);
