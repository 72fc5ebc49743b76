#pragma once
// Key bindings of commands, and the texts that show them.
//
// The "Frame" table turns a key press in a panel or the main window into the
// menu command or ribbon-tool click it stands for; the "Text" table holds the
// line-editing keys that text widgets look up themselves. Both supply the
// menu labels, ribbon help texts and shortcut-list rows that show the keys.
#include <cstddef>
#include <vector>

#include <wx/string.h>

class LineSource;
class wxKeyEvent;
class wxListCtrlEX;
class wxMenu;
class wxRibbonToolBar;
class wxWindow;

struct ShortcutEntry {
    int mCommandId = 0;
    wxString mName;    // key of the command in the shortcut section
    wxString mLabel;   // display label
    wxString mScope;   // panel keys joined by "::"; empty: everywhere
    int mKeyCode = -1; // 0 and -1: no key
    bool mShift = false;
    bool mCtrl = false;
    bool mAlt = false;

    // The command id when key and all three modifiers are exactly these (a
    // modifier the entry does not list must be released) and the scope fits:
    // either scope is empty, or the entry's scope contains the given one.
    // Otherwise, and always for an entry without a key, -1.
    int Match(int keyCode, bool shift, bool ctrl, bool alt, const wxString& scope) const;
    bool HasKey() const { return mKeyCode != 0 && mKeyCode != -1; }
};

// A command that is a click of one of the main window's ribbon tools.
struct ShortcutToolPair {
    int mCommandId = 0;
    int mToolId = 0;
    bool mDropDown = false; // the click on the tool's drop-down part
};

// A command that is a menu command.
struct ShortcutMenuPair {
    int mCommandId = 0;
    int mMenuId = 0;
};

class ShortcutTable {
public:
    enum Kind { Kind_Frame = 0, Kind_Text = 1 };

    // Kind 0 is the "Frame" table with its defaults and maps, 1 the "Text" table.
    explicit ShortcutTable(int kind);

    // An empty label becomes the name.
    void AddEntry(int commandId, const wxString& name, const wxString& label, int keyCode, bool shift,
                  bool ctrl, bool alt, const wxString& scope);
    void AddMenuMapping(int commandId, int menuId);
    void AddToolMapping(int commandId, int toolId, bool dropDown);
    // The 68 commands of the main window, the panels and the 3D view with their default keys.
    void AddFrameDefaults();
    // The four line-editing commands with their default keys.
    void ResetTextDefaults();

    int GetKind() const { return mKind; }
    const wxString& GetName() const { return mName; }
    const std::vector<ShortcutEntry>& GetEntries() const { return mEntries; }
    const std::vector<ShortcutToolPair>& GetToolMap() const { return mToolMap; }
    const std::vector<ShortcutMenuPair>& GetMenuMap() const { return mMenuMap; }
    // Binds another key to an entry; the set of commands never changes.
    // False for an index out of range.
    bool SetEntryKey(size_t entryIndex, int keyCode, bool shift, bool ctrl, bool alt);
    // Entry whose key the last shortcut dialog took away; -1 when none.
    int GetLastCleared() const { return mLastCleared; }
    void SetLastCleared(int entryIndex) { mLastCleared = entryIndex; }
    // What offering a key to an entry would do. The key is the one the entry
    // would take (modifiers dropped for "no key"); conflictIndex is the first
    // other entry, in table order, that holds the same key in a scope the
    // edited entry shares, or -1.
    struct KeyCheck {
        bool changed = false;
        int conflictIndex = -1;
        int keyCode = 0;
        bool shift = false;
        bool ctrl = false;
        bool alt = false;
    };
    KeyCheck CheckKey(size_t entryIndex, int keyCode, bool shift, bool ctrl, bool alt) const;
    // Gives the entry the checked key. With a conflict, takeFromOther clears
    // the other entry (and records it as last cleared); without it nothing
    // changes. True when the entry's key changed.
    bool ApplyKey(size_t entryIndex, const KeyCheck& check, bool takeFromOther);

    // Appends the table's section: "Shortcut::<name>", per entry its name and
    // a line "shift ctrl alt keycode", then "Shortcut::Close".
    void WriteText(wxString& out) const;
    // Project-reader owner: takes the section of this table (the line
    // "Shortcut::<name>") and reads its lines up to "Shortcut::Close" from the
    // source. Unknown names and malformed number lines are skipped with a
    // log record; the set of entries never changes.
    bool ReadText(LineSource& lines, const wxString& owner, const wxString& rest);
    // Applies the section of this table from a template file without
    // replaying anything else of it: the project, its path, the undo history
    // and the recent list stay as they are. False when the file cannot be
    // read or holds no section of this table.
    bool ReadTemplateFile(const wxString& path);

    // Key dispatch is off while an in-place rename box is open.
    bool IsSuspended() const { return mSuspended; }
    void SetSuspended(bool suspended) { mSuspended = suspended; }

    // First command in table order whose entry matches; -1 when none.
    int FindCommand(const wxKeyEvent& event, const wxString& scope) const;
    int FindCommand(int keyCode, bool shift, bool ctrl, bool alt, const wxString& scope) const;
    // False while suspended, while a control that takes text has the
    // keyboard focus (the key is typed into it), and for the console and the
    // text editor, whichever of their windows has the focus (they use the
    // "Text" table); otherwise DispatchKey.
    bool ProcessKeyEvent(const wxKeyEvent& event, wxWindow* window);
    // True for a control the user types text into: text fields, rich text,
    // combo boxes with an edit field, spin controls.
    static bool TakesText(const wxWindow* window);
    // True when the window with the keyboard focus takes text.
    static bool IsTextFieldFocused();
    // True when the keyboard focus lies in the console or the text editor.
    static bool IsTextPanelFocused();
    // Looks the key up with the window's name as scope. A menu command is
    // queued on the window; a ribbon-tool click is queued only on the main
    // window (name "frame"). True when something was queued.
    bool DispatchKey(const wxKeyEvent& event, wxWindow* window);
    bool DispatchKey(int keyCode, bool shift, bool ctrl, bool alt, wxWindow* window);

    // "Alt-", "Shift-", "Ctrl-" as set, then the key's name or its character.
    wxString GetKeyText(size_t entryIndex) const;
    // The label, plus a tab and the key text when a key is bound; "Find" for an unknown id.
    wxString GetMenuLabel(int commandId) const;
    // GetMenuLabel of the command of that menu id; empty when unmapped.
    wxString GetMenuLabelForMenuId(int menuId) const;
    // A normal item with the menu id's label; an art id adds its icon.
    void AppendMenuItem(wxMenu& menu, int menuId, const wxString& artId) const;
    void AppendCheckMenuItem(wxMenu& menu, int menuId, bool state) const;
    // Sets (on) or clears the help texts of the mapped tools that the tool
    // bar has; other tools keep theirs.
    void UpdateToolHelp(wxRibbonToolBar& toolBar, bool on) const;

    // The five texts of an entry's list row: "shift", "ctrl", "alt" (one blank
    // when not held), the key, the label.
    std::vector<wxString> GetRowTexts(size_t entryIndex) const;
    // Five report columns and one row per entry.
    void FillList(wxListCtrlEX& list) const;
    // Rewrites the texts of one row, or of every row for -1.
    void RefreshListRows(wxListCtrlEX& list, long row) const;

private:
    std::vector<ShortcutEntry> mEntries;    // lookup order
    std::vector<ShortcutToolPair> mToolMap; // first pair of a command wins
    std::vector<ShortcutMenuPair> mMenuMap; // first pair of a command wins; before the tool map
    int mKind = Kind_Frame;
    wxString mName;
    int mLastCleared = -1;
    bool mSuspended = false;
};

// Name of a special key code ("F1", "ESC", "NUM5" ...), empty for others.
wxString GetShortcutKeyName(int keyCode);

// The "Frame" table and the "Text" table, owned by the program-wide objects.
inline ShortcutTable* gShortcutFrame = nullptr;
inline ShortcutTable* gShortcutText = nullptr;
