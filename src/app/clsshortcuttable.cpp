/*
 * Keeps a list of key shortcuts and turns key presses into menu commands. A key event goes from
 * ProcessKeyEvent to DispatchKey, which finds the command with the window's name as scope,
 * translates it through the menu map and posts the menu id to the window. The same entries supply
 * the key texts and menu labels.
 */
#include "app/clsshortcuttable.h"

#include <wx/event.h>
#include <wx/intl.h>
#include <wx/window.h>

#include "widgetctrl/clspostevent.h"

int ShortcutEntry::Match(int keyCode, bool shift, bool ctrl, bool alt, const wxString& scope) const {
    // Modifiers must match exactly, so Shift-F2 does not answer to Ctrl-Shift-F2.
    if (keyCode != mKeyCode || shift != mShift || ctrl != mCtrl || alt != mAlt) return -1;
    // An empty scope on either side matches everything. Otherwise the asked scope must occur
    // within the entry's: "GRAPH" is found in the "VIEW3D::TIMELINE::GRAPH" part of the panel
    // button entry's scope.
    if (scope.empty() || mScope.empty() || mScope.Find(scope) != wxNOT_FOUND) return mCommandId;
    return -1;
}

ShortcutTable::ShortcutTable(int kind) : mKind(kind) {
    // Any nonzero kind gets the text entries and returns without menu mappings, so DispatchKey has
    // nothing to post for them.
    if (kind != 0) {
        mName = "Text";
        ResetTextDefaults();
        return;
    }
    mName = "Frame";
    const wxString managed = "VIEW3D::TIMELINE::GRAPH::COLOR_CURVE::OUTLINER::PROPERTY";
    // Code 78 is "N", here with Shift and Alt, which GetKeyText shows as "Alt-Shift-N".
    AddEntry(19, "Panel Manage Buttons", "Panel Mange Buttons", 78, true, false, true, managed);
    struct KindCommand {
        int id;
        const char* name;
        const char* label;
        int key;
    };
    static const KindCommand kinds[] = {{61, "Timeline", "", 341},     {62, "Outliner", "", 348},
                                        {63, "Property", "", 346},     {64, "View3D", "View 3D", 344},
                                        {65, "Graph Editor", "", 345}, {66, "Color Curve", "", 342},
                                        {67, "Text Editor", "", 350},  {68, "Console", "", 343}};
    for (const KindCommand& k : kinds) {
        const wxString label = wxGetTranslation(*k.label ? k.label : k.name);
        AddEntry(k.id, k.name, label, k.key, true, false, false, "");
    }
    AddMenuMapping(19, 6098);
    // Relies on both id ranges being consecutive and in the same order: 61 maps to 6045 and 68 to
    // 6052.
    for (int i = 0; i < 8; ++i)
        AddMenuMapping(61 + i, 6045 + i);
}

void ShortcutTable::ResetTextDefaults() {
    // Clearing first lets the defaults replace the present entries when a template is chosen
    // again, instead of piling up duplicates.
    mEntries.clear();
    AddEntry(69, "Beginning of Line", wxGetTranslation("Beginning of Line"), 313, false, false, false, "");
    AddEntry(70, "End of Line", wxGetTranslation("End of Line"), 312, false, false, false, "");
    AddEntry(71, "Select All", wxGetTranslation("Select All"), 65, false, true, false, "");
    AddEntry(72, "Kill Line", wxGetTranslation("Kill Line"), -1, false, false, false, "");
}

void ShortcutTable::AddEntry(int commandId, const wxString& name, const wxString& label, int keyCode,
                             bool shift, bool ctrl, bool alt, const wxString& scope) {
    ShortcutEntry e;
    e.mCommandId = commandId;
    e.mName = name;
    e.mLabel = label.empty() ? name : label;
    e.mScope = scope;
    e.mKeyCode = keyCode;
    e.mShift = shift;
    e.mCtrl = ctrl;
    e.mAlt = alt;
    mEntries.push_back(e);
}

int ShortcutTable::FindCommand(int keyCode, bool shift, bool ctrl, bool alt, const wxString& scope) const {
    // The first match wins, so an earlier entry hides a later one with the same key and an
    // overlapping scope.
    for (const ShortcutEntry& e : mEntries) {
        const int id = e.Match(keyCode, shift, ctrl, alt, scope);
        if (id != -1) return id;
    }
    return -1;
}

int ShortcutTable::FindCommand(const wxKeyEvent& event, const wxString& scope) const {
    return FindCommand(event.GetKeyCode(), event.ShiftDown(), event.ControlDown(), event.AltDown(), scope);
}

bool ShortcutTable::ProcessKeyEvent(const wxKeyEvent& event, wxWindow* window) {
    if (mSuspended || !window) return false;
    const wxString name = window->GetName();
    // Keys in these two windows are left to the windows themselves; false tells the caller that
    // nothing was dispatched.
    if (name == "CONSOLE" || name == "TEXT_EDITOR") return false;
    return DispatchKey(event.GetKeyCode(), event.ShiftDown(), event.ControlDown(), event.AltDown(), window);
}

bool ShortcutTable::DispatchKey(int keyCode, bool shift, bool ctrl, bool alt, wxWindow* window) {
    // The window is dereferenced unchecked, so callers other than ProcessKeyEvent must make sure
    // it is not null.
    const int command = FindCommand(keyCode, shift, ctrl, alt, window->GetName());
    if (command == -1) return false;
    for (const auto& pair : mMenuMap) {
        if (pair.first != command) continue;
        PostMenuCommand(window, pair.second);
        return true;
    }
    // A command was found but has no menu id, so the key counts as unhandled.
    return false;
}

wxString GetShortcutKeyName(int code) {
    switch (code) {
    case 13:
        return "RET";
    case 27:
        return "ESC";
    case 32:
        return "SPACE";
    case 312:
        return "END";
    case 313:
        return "HOME";
    case 314:
        return "LEFT";
    case 316:
        return "RIGHT";
    default:
        break;
    }
    // 324 gives NUM0 and 333 NUM9; below, 340 gives F1 and 351 F12. Other codes return an empty
    // name, and GetKeyText then prints the character itself.
    if (code >= 324 && code <= 333) return wxString::Format("NUM%d", code - 324);
    if (code >= 340 && code <= 351) return wxString::Format("F%d", code - 339);
    return wxString();
}

wxString ShortcutTable::GetKeyText(size_t index) const {
    if (index >= mEntries.size()) return wxString();
    const ShortcutEntry& e = mEntries[index];
    wxString s;
    if (e.mAlt) s << "Alt-";
    if (e.mShift) s << "Shift-";
    if (e.mCtrl) s << "Ctrl-";
    const wxString name = GetShortcutKeyName(e.mKeyCode);
    if (!name.empty())
        s << name;
    else
        s << wxUniChar(static_cast<unsigned>(e.mKeyCode & 0xff));
    return s;
}

wxString ShortcutTable::GetMenuLabel(int commandId) const {
    for (size_t i = 0; i < mEntries.size(); ++i) {
        const ShortcutEntry& e = mEntries[i];
        if (e.mCommandId != commandId) continue;
        wxString label = e.mLabel;
        // wxWidgets treats the text after a tab in a menu label as the accelerator. Command 64
        // with code 344 and Shift gives "View 3D", a tab and "Shift-F5"; codes 0 and -1 stand for
        // no key and add nothing.
        if (e.mKeyCode != 0 && e.mKeyCode != -1) label << "\t" << GetKeyText(i);
        return label;
    }
    return "Find";
}

wxString ShortcutTable::GetMenuLabelForMenuId(int menuId) const {
    // Searches the map backwards: menu id 6048 leads to command 64 and so to the View 3D label. An
    // unmapped id gives an empty string.
    for (const auto& pair : mMenuMap)
        if (pair.second == menuId) return GetMenuLabel(pair.first);
    return wxString();
}
