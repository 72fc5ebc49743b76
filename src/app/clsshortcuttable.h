#pragma once
// Key bindings of commands, and the menu labels that show them.
//
// It holds the panel-kind commands and "Panel Manage Buttons" of the "Frame"
// table with their menu ids, the key lookup that turns a bound key into a
// queued menu command, the menu labels, and the "Text" table's line-editing
// commands. Other commands, a tool map and a shortcut section of project text
// are not part of it.
#include <utility>
#include <vector>

#include <wx/string.h>

class wxKeyEvent;
class wxWindow;

struct ShortcutEntry {
    int mCommandId = 0;
    wxString mName;
    wxString mLabel;
    wxString mScope;   // panel keys joined by "::"; empty: everywhere
    int mKeyCode = -1; // 0 and -1: no key
    bool mShift = false;
    bool mCtrl = false;
    bool mAlt = false;

    // The command id when key and modifiers are exactly these and the scope fits, else -1.
    int Match(int keyCode, bool shift, bool ctrl, bool alt, const wxString& scope) const;
};

class ShortcutTable {
public:
    // Kind 0 is the "Frame" table, 1 the "Text" table.
    explicit ShortcutTable(int kind);

    void AddEntry(int commandId, const wxString& name, const wxString& label, int keyCode, bool shift,
                  bool ctrl, bool alt, const wxString& scope);
    void AddMenuMapping(int commandId, int menuId) { mMenuMap.emplace_back(commandId, menuId); }
    // The four line-editing commands of the "Text" table with their default keys.
    void ResetTextDefaults();

    int FindCommand(const wxKeyEvent& event, const wxString& scope) const;
    int FindCommand(int keyCode, bool shift, bool ctrl, bool alt, const wxString& scope) const;
    // Off while suspended and for the console and text editor; otherwise the
    // bound menu command is queued on the window.
    bool ProcessKeyEvent(const wxKeyEvent& event, wxWindow* window);
    bool DispatchKey(int keyCode, bool shift, bool ctrl, bool alt, wxWindow* window);

    wxString GetKeyText(size_t entryIndex) const;
    wxString GetMenuLabel(int commandId) const;
    wxString GetMenuLabelForMenuId(int menuId) const;

    std::vector<ShortcutEntry> mEntries;
    std::vector<std::pair<int, int>> mMenuMap; // (command id, menu id)
    int mKind = 0;
    wxString mName;
    int mLastCleared = -1;
    bool mSuspended = false;
};

// Name of a special key code ("F1", "ESC", "NUM5" ...), empty for others.
wxString GetShortcutKeyName(int keyCode);

// The "Frame" table (panel commands) and the "Text" table (line-editing keys
// that text widgets look up themselves), owned by the program-wide objects.
extern ShortcutTable* gShortcutFrame;
extern ShortcutTable* gShortcutText;
