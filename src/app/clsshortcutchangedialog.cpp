/*
 * Lets the user pick a new key for one shortcut entry and writes it to the table. The constructor
 * copies the entry into the dialog's own items and binds them to input rows. After OK, Accept
 * reads the rows back, turns them into a key code, has the table check it, asks about a conflict
 * if there is one and applies the result. EditShortcut runs that whole sequence and destroys the
 * dialog.
 */
#include "app/clsshortcutchangedialog.h"

#include <wx/defs.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include "core/clsusermessage.h"
#include "widgetctrl/clsshortcuttable.h"
#include "panel/clsmultiinputpanel.h"

namespace {

struct KeyChoice {
    const char* text;
    int keyCode;
};

// The position in this table is the choice index shown in the dialog. Entry 0 must stay first, as
// its code 0 makes ShortcutKeyFromInputs turn to the typed text. Fewer initialisers than the count
// would leave null texts at the end.
const KeyChoice kKeyChoices[kShortcutKeyChoiceCount] = {
    {"Basic Key", 0},       {"F1", WXK_F1},         {"F2", WXK_F2},         {"F3", WXK_F3},
    {"F4", WXK_F4},         {"F5", WXK_F5},         {"F6", WXK_F6},         {"F7", WXK_F7},
    {"F8", WXK_F8},         {"F9", WXK_F9},         {"F10", WXK_F10},       {"F11", WXK_F11},
    {"F12", WXK_F12},       {"LEFT", WXK_LEFT},     {"RIGHT", WXK_RIGHT},   {"SPACE", WXK_SPACE},
    {"ESCAPE", WXK_ESCAPE}, {"ENTER", WXK_RETURN},  {"NUM 0", WXK_NUMPAD0}, {"NUM 1", WXK_NUMPAD1},
    {"NUM 2", WXK_NUMPAD2}, {"NUM 3", WXK_NUMPAD3}, {"NUM 4", WXK_NUMPAD4}, {"NUM 5", WXK_NUMPAD5},
    {"NUM 6", WXK_NUMPAD6}, {"NUM 7", WXK_NUMPAD7}, {"NUM 8", WXK_NUMPAD8}, {"NUM 9", WXK_NUMPAD9},
    {"HOME", WXK_HOME},     {"END", WXK_END},
};

bool AskConflict(const wxString& message) {
    UserMessage::Question ask;
    ask.title = _("Conflict");
    ask.text = message;
    // No is the fallback, and only an explicit Yes takes the key from the other command.
    ask.fallback = UserMessage::Answer::No;
    return UserMessage::Ask(ask) == UserMessage::Answer::Yes;
}

} // namespace

int ShortcutChoiceKeyCode(int choiceIndex) {
    if (choiceIndex <= 0 || choiceIndex >= kShortcutKeyChoiceCount) return 0;
    return kKeyChoices[choiceIndex].keyCode;
}

int ShortcutChoiceIndex(int keyCode) {
    for (int i = 1; i < kShortcutKeyChoiceCount; ++i)
        if (kKeyChoices[i].keyCode == keyCode) return i;
    return 0;
}

int ShortcutKeyFromInputs(int choiceIndex, const wxString& text) {
    // A special key wins over typed text: choice 2 with "a" typed gives F2. With choice 0, the
    // text "ab" gives 65, the code of "A".
    if (const int code = ShortcutChoiceKeyCode(choiceIndex)) return code;
    if (text.empty()) return 0;
    const wxString first = wxString(text[0]).Upper();
    return static_cast<int>(static_cast<wxUint32>(first[0].GetValue()) & 0xFFFFu);
}

ShortcutChangeDialog_cls::ShortcutChangeDialog_cls(ShortcutTable& table, size_t entryIndex, wxWindow* parent)
    : wxDialogEX(parent,
                 entryIndex < table.GetEntries().size() ? table.GetEntries()[entryIndex].mLabel : wxString()),
      mTable(table), mEntryIndex(entryIndex) {
    ShortcutEntry entry;
    // An index past the end leaves a default entry, so the dialog can still be built, with an
    // empty title.
    if (entryIndex < table.GetEntries().size()) entry = table.GetEntries()[entryIndex];
    const int choice = ShortcutChoiceIndex(entry.mKeyCode);
    mKeyChoice.SetKeyAndValue("ShortcutKeyChoice=", wxString::Format("%d", choice));
    mKeyText.SetKeyAndValue("ShortcutKeyText=", "");
    mKeyText.mValue.clear();
    // The character is filled in only when no special key matches: code 78 shows as "N", while F2
    // selects choice 2 and leaves the text empty.
    if (choice == 0 && entry.HasKey()) mKeyText.mValue = wxString(wxUniChar(entry.mKeyCode & 0xFF));
    mShift.SetKeyAndValue("ShortcutShift=", entry.mShift ? "1" : "0");
    mCtrl.SetKeyAndValue("ShortcutCtrl=", entry.mCtrl ? "1" : "0");
    mAlt.SetKeyAndValue("ShortcutAlt=", entry.mAlt ? "1" : "0");

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Apply flag 1: the dialog's own items are not part of the document.
    mPanel = new MultiInputPanel_cls(this, "ShortcutChange", 1);
    mPanel->AddLineLabel(2, "");
    // The choices are queued in table order, just before their row is added, so the row's index
    // can be used on kKeyChoices.
    for (const KeyChoice& k : kKeyChoices)
        mPanel->pendingChoices.Add(k.text);
    mPanel->AddInputRow(&mKeyChoice, "");
    mPanel->AddInputRow(&mKeyText, "");
    mPanel->AddLineLabel(3, "");
    mPanel->AddInputRow(&mShift, "Shift");
    mPanel->AddInputRow(&mCtrl, "Ctrl");
    mPanel->AddInputRow(&mAlt, "Alt");
    mPanel->BuildLayout();
    sizer->Add(mPanel, 1, wxEXPAND);
    AddOkCancelButtons(this, sizer);
    SetSizerAndFit(sizer);
}

bool ShortcutChangeDialog_cls::Accept() {
    // Must come first, since the code below reads the items and not the controls.
    mPanel->ApplyAll();
    const int keyCode = ShortcutKeyFromInputs(static_cast<int>(mKeyChoice.GetInt()), mKeyText.GetValue());
    const ShortcutTable::KeyCheck check =
        mTable.CheckKey(mEntryIndex, keyCode, mShift.GetInt() != 0, mCtrl.GetInt() != 0, mAlt.GetInt() != 0);
    // An unchanged key ends here, before the conflict question could be asked.
    if (!check.changed) return false;
    bool take = false;
    if (check.conflictIndex >= 0) {
        const size_t other = static_cast<size_t>(check.conflictIndex);
        wxString message;
        message << mTable.GetKeyText(other) << "\n"
                << _("is already used in") << "\n"
                << mTable.GetEntries()[other].mLabel << "\n"
                << _("Overwrite it ?") << "\n";
        take = AskConflict(message);
        if (!take) return false;
    }
    // Here take is true only if there was a conflict and the user agreed to overwrite it.
    return mTable.ApplyKey(mEntryIndex, check, take);
}

bool EditShortcut(ShortcutTable& table, size_t entryIndex, wxWindow* parent) {
    if (entryIndex >= table.GetEntries().size()) return false;
    auto* dialog = new ShortcutChangeDialog_cls(table, entryIndex, parent);
    const bool ok = dialog->ShowModal() == wxID_OK;
    // Accept still needs the dialog's panel, so Destroy has to come after it. On cancel Accept is
    // not called and the table stays as it was.
    const bool changed = ok && dialog->Accept();
    dialog->Destroy();
    return changed;
}
