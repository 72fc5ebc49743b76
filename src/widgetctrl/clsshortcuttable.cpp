/*
 * Keeps the keyboard commands with their keys, finds the command for a key press, and edits, saves
 * and loads the bindings. The constructor fills the entries and, for the "Frame" table, the maps
 * from command to menu id and ribbon tool. A key runs from ProcessKeyEvent through DispatchKey to
 * FindCommand, and the maps then turn the command into a queued event. A new key is first tested
 * with CheckKey and then stored with ApplyKey. Menu labels, tool help and list rows are built from
 * the same entries, and list rows correspond to entries by index.
 */
#include "widgetctrl/clsshortcuttable.h"

#include <algorithm>
#include <memory>

#include <wx/artprov.h>
#include <wx/combobox.h>
#include <wx/defs.h>
#include <wx/event.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/strconv.h>
#include <wx/ribbon/toolbar.h>
#include <wx/spinctrl.h>
#include <wx/textentry.h>
#include <wx/window.h>

#include "core/clscommandids.h"
#include "core/clsfileloader.h"
#include "core/clslinesource.h"
#include "core/clsrecordtext.h"
#include "core/clstokenizer.h"
#include "widgetctrl/clsuifonts.h"
#include "widgetctrl/clspostevent.h"
#include "widgetctrl/clswxlistctrlex.h"

namespace {

// Bit flags joined with |, so kAlt | kCtrl is 6; AddFrameDefaults splits them into the three bools
// of an entry.
enum Modifier { kNone = 0, kShift = 1, kCtrl = 2, kAlt = 4 };

// How an entry's label is made from the message catalog.
enum LabelRule {
    kTranslateName,  // the translated name
    kTranslateLabel, // the translated label text
    kPlainLabel,     // the label text as it is
    kTranslateStem,  // the translated label text followed by the suffix
};

// One row of the default table. The name is also the key under which a binding is saved and found
// again, so changing it makes ReadText skip lines written under the old name.
struct FrameCommand {
    int id;
    const char* name;
    LabelRule rule;
    const char* label;
    const char* suffix;
    int key;
    int modifiers;
    const char* scope;
    int menuId; // 0: none
    int toolId; // 0: none
    bool dropDown;
};

// A scope lists the window names in which a command applies, joined by "::"; an empty scope
// applies everywhere.
const char* const kDeleteScope = "VIEW3D::TIMELINE::OUTLINER::GRAPH::COLOR_CURVE";
const char* const kNumericScope = "VIEW3D::GRAPH::COLOR_CURVE";
const char* const kManageScope = "VIEW3D::TIMELINE::GRAPH::COLOR_CURVE::OUTLINER::PROPERTY";
const char* const kDeselectScope = "VIEW3D::OUTLINER::TIMELINE";
const char* const kZoomScope = "TIMELINE::COLOR_CURVE::GRAPH";

// The "Frame" commands in lookup order.
const FrameCommand kFrameCommands[] = {
    {1, "Open Project", kTranslateName, "", "", 'O', kCtrl, "", 0, CommandId::kToolOpenProject, false},
    {2, "Open Recent", kTranslateName, "", "", 'P', kAlt | kShift | kCtrl, "", 0, CommandId::kToolOpenRecent,
     false},
    {3, "Save Project", kTranslateName, "", "", 'S', kCtrl, "", 0, CommandId::kToolSaveProject, false},
    {4, "Save Project as", kTranslateName, "", "", 'S', kAlt | kCtrl, "", 0, CommandId::kToolSaveProjectAs,
     false},
    {5, "Scene Configure", kTranslateName, "", "", 'K', kCtrl, "", 0, CommandId::kToolSceneConfigure, false},
    {6, "Undo", kPlainLabel, "Undo", "", 'Z', kCtrl, "", 0, CommandId::kToolUndo, false},
    {7, "Redo", kPlainLabel, "Redo", "", 'Y', kCtrl, "", 0, CommandId::kToolRedo, false},
    {8, "Preference", kTranslateName, "", "", 'P', kAlt | kCtrl, "", 0, CommandId::kToolPreference, false},
    {9, "Add Objects", kTranslateName, "", "", 'A', kShift, "", 0, CommandId::kToolAddObject, true},
    {10, "Duplicate", kTranslateName, "", "", 'D', kShift, "", 0, CommandId::kToolDuplicate, false},
    {11, "Delete", kTranslateName, "", "", 'X', kCtrl, kDeleteScope, CommandId::kMenuDelete,
     CommandId::kToolDelete, false},
    {13, "Info", kTranslateName, "", "", WXK_F1, kCtrl, "", 0, CommandId::kToolInfo, false},
    {14, "Help", kTranslateName, "", "", WXK_F1, kNone, "", 0, CommandId::kToolHelp, false},
    {15, "Show Tooltip", kTranslateName, "", "", WXK_F1, kAlt, "", 0, CommandId::kToolShowTooltip, false},
    {16, "OpenGL Info", kTranslateName, "", "", WXK_F1, kAlt | kCtrl, "", 0, CommandId::kToolOpenGLInfo,
     false},
    {17, "Status Info", kTranslateName, "", "", WXK_F1, kAlt | kShift, "", 0, CommandId::kToolStatusInfo,
     false},
    {50, "Show time dependent item", kTranslateName, "", "", 'U', kNone, "", CommandId::kShowTimeDependent, 0,
     false},
    {51, "Toggle shy mode", kTranslateName, "", "", 'S', kAlt, "TIMELINE", CommandId::kToggleShy, 0, false},
    {52, "Set workarea in point", kTranslateName, "", "", 'B', kNone, "", CommandId::kWorkAreaIn, 0, false},
    {53, "Set workarea out point", kTranslateName, "", "", 'N', kNone, "", CommandId::kWorkAreaOut, 0, false},
    {54, "Frame offset +1", kTranslateStem, "Frame offset", " +1", WXK_RIGHT, kNone, "",
     CommandId::kFrameOffsetPlus1, 0, false},
    {55, "Frame offset -1", kTranslateStem, "Frame offset", " -1", WXK_LEFT, kNone, "",
     CommandId::kFrameOffsetMinus1, 0, false},
    {56, "Frame offset +10", kTranslateStem, "Frame offset", " +10", WXK_RIGHT, kCtrl, "",
     CommandId::kFrameOffsetPlus10, 0, false},
    {57, "Frame offset -10", kTranslateStem, "Frame offset", " -10", WXK_LEFT, kCtrl, "",
     CommandId::kFrameOffsetMinus10, 0, false},
    {58, "Clear Cache Texture", kTranslateName, "", "", WXK_F5, kNone, "", CommandId::kMenuClearTextureCache,
     0, false},
    {59, "Clear Cache VBO", kTranslateName, "", "", WXK_F5, kCtrl, "", CommandId::kMenuClearMeshCache, 0,
     false},
    {60, "Escape", kTranslateName, "", "", WXK_ESCAPE, kNone, "", CommandId::kEscape, 0, false},
    {61, "Timeline", kTranslateName, "", "", WXK_F2, kShift, "", CommandId::kPanelTimeline, 0, false},
    {62, "Outliner", kTranslateName, "", "", WXK_F9, kShift, "", CommandId::kPanelOutliner, 0, false},
    {63, "Property", kTranslateName, "", "", WXK_F7, kShift, "", CommandId::kPanelProperty, 0, false},
    {64, "View3D", kTranslateLabel, "View 3D", "", WXK_F5, kShift, "", CommandId::kPanelView3D, 0, false},
    {65, "Graph Editor", kTranslateName, "", "", WXK_F6, kShift, "", CommandId::kPanelGraph, 0, false},
    {66, "Color Curve", kTranslateName, "", "", WXK_F3, kShift, "", CommandId::kPanelColorCurve, 0, false},
    {67, "Text Editor", kTranslateName, "", "", WXK_F11, kShift, "", CommandId::kPanelTextEditor, 0, false},
    {68, "Console", kTranslateName, "", "", WXK_F4, kShift, "", CommandId::kPanelConsole, 0, false},
    {18, "Numerical Panel", kTranslateName, "", "", 'N', kAlt, kNumericScope, CommandId::kNumericalPanel, 0,
     false},
    {19, "Panel Manage Buttons", kTranslateLabel, "Panel Mange Buttons", "", 'N', kAlt | kShift, kManageScope,
     CommandId::kPanelManageButtons, 0, false},
    {20, "Look at Active Object", kTranslateName, "", "", 'F', kNone, "VIEW3D", CommandId::kLookAtActive, 0,
     false},
    {21, "Follow Camera", kTranslateName, "", "", 'F', kCtrl, "VIEW3D", CommandId::kFollowCamera, 0, false},
    {22, "Lock to Camera", kTranslateName, "", "", 'F', kAlt | kCtrl, "VIEW3D", CommandId::kLockToCamera, 0,
     false},
    {12, "Object Deselect", kTranslateName, "", "", 'A', kNone, kDeselectScope, CommandId::kObjectDeselect, 0,
     false},
    {23, "Translate", kTranslateName, "", "", 'G', kNone, "VIEW3D", CommandId::kTranslate, 0, false},
    {24, "Rotate", kTranslateName, "", "", 'R', kNone, "VIEW3D", CommandId::kRotate, 0, false},
    {25, "Scale", kTranslateName, "", "", 'S', kNone, "VIEW3D", CommandId::kScale, 0, false},
    {26, "Snap to X", kTranslateName, "", "", 'X', kNone, "VIEW3D", CommandId::kSnapX, 0, false},
    {27, "Snap to Y", kTranslateName, "", "", 'Y', kNone, "VIEW3D", CommandId::kSnapY, 0, false},
    {28, "Snap to Z", kTranslateName, "", "", 'Z', kNone, "VIEW3D", CommandId::kSnapZ, 0, false},
    {29, "Lock X", kTranslateName, "", "", 'X', kShift, "VIEW3D", CommandId::kLockX, 0, false},
    {30, "Lock Y", kTranslateName, "", "", 'Y', kShift, "VIEW3D", CommandId::kLockY, 0, false},
    {31, "Lock Z", kTranslateName, "", "", 'Z', kShift, "VIEW3D", CommandId::kLockZ, 0, false},
    {32, "Pivot to origin", kTranslateName, "", "", '.', kNone, "VIEW3D", CommandId::kPivotToOrigin, 0,
     false},
    {33, "Pivot to active", kTranslateName, "", "", '.', kCtrl, "VIEW3D", CommandId::kPivotToActive, 0,
     false},
    {34, "Pivot to view center", kTranslateName, "", "", ',', kNone, "VIEW3D", CommandId::kPivotToViewCenter,
     0, false},
    {35, "Fix pivot to active", kTranslateName, "", "", '.', kAlt | kCtrl, "", CommandId::kFixPivotToActive,
     0, false},
    {36, "View Front", kTranslateName, "", "", WXK_NUMPAD1, kNone, "", CommandId::kViewFront, 0, false},
    {37, "View Back", kTranslateName, "", "", WXK_NUMPAD1, kCtrl, "", CommandId::kViewBack, 0, false},
    {38, "View Right", kTranslateName, "", "", WXK_NUMPAD3, kNone, "", CommandId::kViewRight, 0, false},
    {39, "View Left", kTranslateLabel, "View Letf", "", WXK_NUMPAD3, kCtrl, "", CommandId::kViewLeft, 0,
     false},
    {40, "View Top", kTranslateName, "", "", WXK_NUMPAD7, kNone, "", CommandId::kViewTop, 0, false},
    {41, "View Bottom", kTranslateName, "", "", WXK_NUMPAD7, kCtrl, "", CommandId::kViewBottom, 0, false},
    {42, "Toogle Perspective", kTranslateLabel, "Toggle Perspective", "", WXK_NUMPAD5, kNone, "",
     CommandId::kTogglePerspective, 0, false},
    {43, "Zoom Plus", kTranslateName, "", "", '^', kNone, kZoomScope, CommandId::kZoomPlus, 0, false},
    {44, "Zoom Minus", kTranslateName, "", "", '-', kNone, kZoomScope, CommandId::kZoomMinus, 0, false},
    {45, "Copy Color Curve", kTranslateName, "", "", 'C', kAlt | kCtrl, "", CommandId::kCopyColourCurve, 0,
     false},
    {46, "Paste Color Curve", kTranslateName, "", "", 'V', kAlt | kCtrl, "", CommandId::kPasteColourCurve, 0,
     false},
    {47, "Copy Key", kTranslateName, "", "", 'C', kCtrl, "", CommandId::kCopyKey, 0, false},
    {48, "Paste Key", kTranslateName, "", "", 'V', kCtrl, "", CommandId::kPasteKey, 0, false},
    {49, "Paste CVS", kTranslateName, "", "", 'V', kShift | kCtrl, "", CommandId::kPasteCVS, 0, false},
};

// Order of the menu pairs: the panel's own commands first, "Delete" after
// them so that its menu id is the one found before its ribbon tool.
const int kMenuPairOrder[] = {60, 18, 19, 20, 21, 22, 12, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33,
                              34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 11, 50,
                              51, 52, 53, 54, 55, 56, 57, 58, 59, 61, 62, 63, 64, 65, 66, 67, 68};

// Searches by id because the rows are not sorted by it: 12 stands after 22, and 18 after 68. Null
// means that no row has the id.
const FrameCommand* FindFrameCommand(int id) {
    for (const FrameCommand& c : kFrameCommands)
        if (c.id == id) return &c;
    return nullptr;
}

// The result is stored in the entry, so the message catalog has to be loaded before a table is
// built; a later change of language does not reach existing labels.
wxString MakeLabel(const FrameCommand& c) {
    switch (c.rule) {
    case kTranslateLabel:
        return wxGetTranslation(c.label);
    case kPlainLabel:
        return c.label;
    // The stem is translated alone, so the four "Frame offset" commands share one catalog text and
    // differ only in the suffix, such as " +10".
    case kTranslateStem:
        return wxGetTranslation(c.label) + c.suffix;
    case kTranslateName:
        break;
    }
    return wxGetTranslation(c.name);
}

// The character a plain key code stands for.
wxString KeyCharacter(int keyCode) {
    // Only the low eight bits count: code 65 gives "A".
    return wxString(wxUniChar(static_cast<unsigned>(keyCode & 0xff)));
}

} // namespace

// Returns the command id, or -1 for no match. Modifiers must be equal, not merely included:
// Ctrl+Shift+S does not start an entry bound to Ctrl+S.
int ShortcutEntry::Match(int keyCode, bool shift, bool ctrl, bool alt, const wxString& scope) const {
    // An unbound entry must not catch events that carry no key code either.
    if (!HasKey() || keyCode != mKeyCode || shift != mShift || ctrl != mCtrl || alt != mAlt) return -1;
    // An empty scope on either side fits. Otherwise the window name must occur in the entry's
    // scope as a substring: "GRAPH" occurs in "TIMELINE::COLOR_CURVE::GRAPH", "VIEW3D" does not.
    if (scope.empty() || mScope.empty() || mScope.Find(scope) != wxNOT_FOUND) return mCommandId;
    return -1;
}

// A kind other than Kind_Text gives the "Frame" table. mName becomes part of the section header in
// WriteText and ReadText, so it must stay the same for saved sections to be recognized. The "Text"
// table gets no menu or tool pairs, so DispatchKey posts nothing for it.
ShortcutTable::ShortcutTable(int kind) : mKind(kind == Kind_Text ? Kind_Text : Kind_Frame) {
    if (mKind == Kind_Text) {
        mName = "Text";
        ResetTextDefaults();
        return;
    }
    mName = "Frame";
    AddFrameDefaults();
    // Ids 1 to 17 include 12, which has no tool and is passed over. Id 11 gets a tool here and a
    // menu id in the next loop.
    for (int id = 1; id <= 17; ++id) {
        const FrameCommand* c = FindFrameCommand(id);
        if (c && c->toolId != 0) AddToolMapping(c->id, c->toolId, c->dropDown);
    }
    for (int id : kMenuPairOrder)
        if (const FrameCommand* c = FindFrameCommand(id)) AddMenuMapping(c->id, c->menuId);
}

// Replaces the entries alone and leaves the menu and tool maps as they are, so filling in the
// defaults again does not double the pairs.
void ShortcutTable::AddFrameDefaults() {
    mEntries.clear();
    for (const FrameCommand& c : kFrameCommands)
        AddEntry(c.id, c.name, MakeLabel(c), c.key, (c.modifiers & kShift) != 0, (c.modifiers & kCtrl) != 0,
                 (c.modifiers & kAlt) != 0, c.scope);
}

// Ids 69 to 72 follow the highest "Frame" id, 68, so a command id belongs to one table only.
void ShortcutTable::ResetTextDefaults() {
    mEntries.clear();
    AddEntry(69, "Beginning of Line", wxGetTranslation("Beginning of Line"), WXK_HOME, false, false, false,
             "");
    AddEntry(70, "End of Line", wxGetTranslation("End of Line"), WXK_END, false, false, false, "");
    // The argument order is shift, ctrl, alt, so this is Ctrl+A.
    AddEntry(71, "Select All", wxGetTranslation("Select All"), 'A', false, true, false, "");
    // Starts out without a usable key, but still has an entry that can be listed, saved and given
    // a key.
    AddEntry(72, "Kill Line", wxGetTranslation("Kill Line"), -1, false, false, false, "");
}

void ShortcutTable::AddEntry(int commandId, const wxString& name, const wxString& label, int keyCode,
                             bool shift, bool ctrl, bool alt, const wxString& scope) {
    ShortcutEntry e;
    e.mCommandId = commandId;
    e.mName = name;
    // An entry without label text shows its name instead, so menus and lists have something to
    // display.
    e.mLabel = label.empty() ? name : label;
    e.mScope = scope;
    e.mKeyCode = keyCode;
    e.mShift = shift;
    e.mCtrl = ctrl;
    e.mAlt = alt;
    mEntries.push_back(e);
}

void ShortcutTable::AddMenuMapping(int commandId, int menuId) {
    mMenuMap.push_back({commandId, menuId});
}

void ShortcutTable::AddToolMapping(int commandId, int toolId, bool dropDown) {
    mToolMap.push_back({commandId, toolId, dropDown});
}

// Stores the key without looking for conflicts; CheckKey does that beforehand. Only the key and
// modifiers change, so the name, label, scope and command id stay valid. An index past the end
// changes nothing and returns false.
bool ShortcutTable::SetEntryKey(size_t index, int keyCode, bool shift, bool ctrl, bool alt) {
    if (index >= mEntries.size()) return false;
    ShortcutEntry& e = mEntries[index];
    e.mKeyCode = keyCode;
    e.mShift = shift;
    e.mCtrl = ctrl;
    e.mAlt = alt;
    return true;
}

// The first fitting entry in table order wins, so when two entries share a key and both scopes
// fit, the earlier one hides the later.
int ShortcutTable::FindCommand(int keyCode, bool shift, bool ctrl, bool alt, const wxString& scope) const {
    for (const ShortcutEntry& e : mEntries) {
        const int id = e.Match(keyCode, shift, ctrl, alt, scope);
        if (id != -1) return id;
    }
    return -1;
}

int ShortcutTable::FindCommand(const wxKeyEvent& event, const wxString& scope) const {
    return FindCommand(event.GetKeyCode(), event.ShiftDown(), event.ControlDown(), event.AltDown(), scope);
}

bool ShortcutTable::TakesText(const wxWindow* window) {
    if (!window) return false;
    // Every text entry of the toolkit: single- and multi-line fields, rich
    // text (the console and the text editor), combo boxes with an edit field.
    // A read-only combo box only picks from its list.
    if (const auto* combo = dynamic_cast<const wxComboBox*>(window)) return !combo->HasFlag(wxCB_READONLY);
    // This test has to come after the combo box one: wxComboBox is itself a text entry, so a
    // read-only one would otherwise count as taking text.
    if (dynamic_cast<const wxTextEntryBase*>(window)) return true;
    // A spin control's number is typed as text; the toolkit does not make it a text entry.
    return dynamic_cast<const wxSpinCtrlBase*>(window) != nullptr;
}

// With no focused window FindFocus gives null, for which TakesText returns false.
bool ShortcutTable::IsTextFieldFocused() {
    return TakesText(wxWindow::FindFocus());
}

// Climbs from the focused window through its parents, because the focus usually lies on a child of
// the panel and not on the panel that carries the name. The climb stops before the top-level
// window, whose own name is not tested.
bool ShortcutTable::IsTextPanelFocused() {
    for (const wxWindow* w = wxWindow::FindFocus(); w && !w->IsTopLevel(); w = w->GetParent()) {
        const wxString name = w->GetName();
        if (name == "CONSOLE" || name == "TEXT_EDITOR") return true;
    }
    return false;
}

// The guarded way in: a key is left alone while the table is suspended or text is being typed,
// otherwise a plain "G" in a number field would start "Translate". False means that nothing was
// posted, so the caller can pass the key on. DispatchKey skips these checks.
bool ShortcutTable::ProcessKeyEvent(const wxKeyEvent& event, wxWindow* window) {
    if (mSuspended || !window || IsTextFieldFocused() || IsTextPanelFocused()) return false;
    const wxString name = window->GetName();
    // The window given here need not be the one with the focus, so its own name is tested as well.
    if (name == "CONSOLE" || name == "TEXT_EDITOR") return false;
    return DispatchKey(event, window);
}

bool ShortcutTable::DispatchKey(const wxKeyEvent& event, wxWindow* window) {
    return DispatchKey(event.GetKeyCode(), event.ShiftDown(), event.ControlDown(), event.AltDown(), window);
}

// Finds the command, then looks for its menu id and only after that for its ribbon tool. Ctrl+X in
// "VIEW3D" gives command 11, which has both, so the menu command is posted to the panel. Ctrl+S
// gives command 3, which has only a tool and therefore works from the main window alone. True
// means that an event was queued, not that it has been handled yet.
bool ShortcutTable::DispatchKey(int keyCode, bool shift, bool ctrl, bool alt, wxWindow* window) {
    if (!window) return false;
    // A panel's name is its key; the main window's "frame" is in no scope,
    // so it reaches only the commands that apply everywhere.
    const wxString scope = window->GetName();
    const int command = FindCommand(keyCode, shift, ctrl, alt, scope);
    if (command == -1) return false;
    for (const ShortcutMenuPair& pair : mMenuMap) {
        if (pair.mCommandId != command) continue;
        PostMenuCommand(window, pair.mMenuId);
        return true;
    }
    for (const ShortcutToolPair& pair : mToolMap) {
        if (pair.mCommandId != command) continue;
        // Ribbon tools belong to the main window; a panel lets the key travel on to it.
        if (scope != "frame" || !window->IsTopLevel()) return false;
        // No tool bar: the click comes from the program, not from the ribbon.
        wxRibbonToolBarEvent click(pair.mDropDown ? wxEVT_RIBBONTOOLBAR_DROPDOWN_CLICKED
                                                  : wxEVT_RIBBONTOOLBAR_CLICKED,
                                   pair.mToolId, nullptr);
        click.SetEventObject(window);
        // The queue takes ownership of the clone, which is needed because click ends with this
        // function while the event is handled later.
        wxQueueEvent(window->GetEventHandler(), click.Clone());
        return true;
    }
    return false;
}

// Gives an empty string for keys without a special name; callers then fall back on the character
// itself, so an empty result does not mean that no key is set.
wxString GetShortcutKeyName(int code) {
    switch (code) {
    case WXK_RETURN:
        return "RET";
    case WXK_ESCAPE:
        return "ESC";
    case WXK_SPACE:
        return "SPACE";
    case WXK_END:
        return "END";
    case WXK_HOME:
        return "HOME";
    case WXK_LEFT:
        return "LEFT";
    case WXK_RIGHT:
        return "RIGHT";
    default:
        break;
    }
    // The toolkit numbers these keys in unbroken runs, so the distance from the first one gives
    // the digit: WXK_NUMPAD7 becomes "NUM7", and WXK_F5 becomes "F5" after adding 1.
    if (code >= WXK_NUMPAD0 && code <= WXK_NUMPAD9) return wxString::Format("NUM%d", code - WXK_NUMPAD0);
    if (code >= WXK_F1 && code <= WXK_F12) return wxString::Format("F%d", code - WXK_F1 + 1);
    return wxString();
}

// Modifiers come in the fixed order Alt, Shift, Ctrl: "Save Project as" gives "Alt-Ctrl-S" by
// default. It does not test whether a key is set, so GetMenuLabel asks HasKey first.
wxString ShortcutTable::GetKeyText(size_t index) const {
    if (index >= mEntries.size()) return wxString();
    const ShortcutEntry& e = mEntries[index];
    wxString s;
    if (e.mAlt) s << "Alt-";
    if (e.mShift) s << "Shift-";
    if (e.mCtrl) s << "Ctrl-";
    const wxString name = GetShortcutKeyName(e.mKeyCode);
    s << (name.empty() ? KeyCharacter(e.mKeyCode) : name);
    return s;
}

wxString ShortcutTable::GetMenuLabel(int commandId) const {
    for (size_t i = 0; i < mEntries.size(); ++i) {
        const ShortcutEntry& e = mEntries[i];
        if (e.mCommandId != commandId) continue;
        wxString label = e.mLabel;
        // wxWidgets takes the text after the tab as the item's accelerator and shows it in a
        // column of its own, as in "Undo" followed by "Ctrl-Z".
        if (e.HasKey()) label << "\t" << GetKeyText(i);
        return label;
    }
    return "Find";
}

// Goes from menu id back to command id and then to the label, so a menu shows the key as currently
// bound. An unmapped menu id gives an empty string, which the two append methods replace with a
// blank.
wxString ShortcutTable::GetMenuLabelForMenuId(int menuId) const {
    for (const ShortcutMenuPair& pair : mMenuMap)
        if (pair.mMenuId == menuId) return GetMenuLabel(pair.mCommandId);
    return wxString();
}

void ShortcutTable::AppendMenuItem(wxMenu& menu, int menuId, const wxString& artId) const {
    const wxString label = GetMenuLabelForMenuId(menuId);
    // The toolkit refuses an empty label for an ordinary id; a blank keeps the item.
    auto* item = new wxMenuItem(&menu, menuId, label.empty() ? wxString(" ") : label, wxString());
    if (!artId.empty()) {
        const wxBitmap bitmap = wxArtProvider::GetBitmap(artId, "wxART_OTHER_C");
        // The bitmap has to be set before Append, since the toolkit does not promise that an image
        // added afterwards is shown.
        if (bitmap.IsOk()) item->SetBitmap(bitmap);
    }
    // From here on the menu owns the item and deletes it.
    menu.Append(item);
}

void ShortcutTable::AppendCheckMenuItem(wxMenu& menu, int menuId, bool state) const {
    const wxString label = GetMenuLabelForMenuId(menuId);
    wxMenuItem* item = menu.AppendCheckItem(menuId, label.empty() ? wxString(" ") : label);
    item->Check(state);
}

// Tools that are not on this bar are skipped, so the one map can serve several bars, each updated
// by its own call. With on false the help strings are emptied. The texts are copies of the labels,
// so a changed key shows up only after another call.
void ShortcutTable::UpdateToolHelp(wxRibbonToolBar& toolBar, bool on) const {
    for (const ShortcutToolPair& pair : mToolMap) {
        if (!toolBar.FindById(pair.mToolId)) continue;
        toolBar.SetToolHelpString(pair.mToolId, on ? GetMenuLabel(pair.mCommandId) : wxString());
    }
}

std::vector<wxString> ShortcutTable::GetRowTexts(size_t index) const {
    // Five empty strings keep the column count right for an index past the end.
    if (index >= mEntries.size()) return std::vector<wxString>(5);
    const ShortcutEntry& e = mEntries[index];
    wxString key = GetShortcutKeyName(e.mKeyCode);
    // Code 0 also means no key; its character would put a NUL into the list.
    if (key.empty() && e.HasKey()) key = KeyCharacter(e.mKeyCode);
    return {e.mShift ? "shift" : " ", e.mCtrl ? "ctrl" : " ", e.mAlt ? "alt" : " ", key, e.mLabel};
}

// Adds the columns as well as the rows, so it is meant for a list that has neither yet;
// RefreshListRows handles later changes. Rows are added in entry order, which makes row n stand
// for mEntries[n].
void ShortcutTable::FillList(wxListCtrlEX& list) const {
    list.SetFont(UiFont(0));
    const int pad = 14;
    const int widths[4] = {MeasureTextWidth("shift") + pad, MeasureTextWidth("ctrl") + pad,
                           MeasureTextWidth("alt") + pad, MeasureTextWidth("RIGHT") + pad};
    for (int c = 0; c < 3; ++c)
        list.InsertColumn(c, wxString(), wxLIST_FORMAT_CENTRE, widths[c]);
    list.InsertColumn(3, wxString(), wxLIST_FORMAT_LEFT, widths[3]);
    // The label column takes what is left of 380 pixels: widths of 45, 40, 35 and 60 leave 200. If
    // nothing is left, the toolkit sizes the column by its header.
    const int rest = 380 - widths[0] - widths[1] - widths[2] - widths[3];
    list.InsertColumn(4, "function", wxLIST_FORMAT_LEFT, rest > 0 ? rest : wxLIST_AUTOSIZE_USEHEADER);
    for (size_t i = 0; i < mEntries.size(); ++i)
        list.InsertRow(GetRowTexts(i));
}

// Rewrites one row, or all of them for -1. The limit is the smaller of the row and entry counts,
// so a list that is not completely filled is not written past its end; other row numbers are
// ignored.
void ShortcutTable::RefreshListRows(wxListCtrlEX& list, long row) const {
    const long rows = std::min<long>(list.GetItemCount(), static_cast<long>(mEntries.size()));
    if (row == -1) {
        for (long r = 0; r < rows; ++r)
            list.SetRowTexts(r, GetRowTexts(static_cast<size_t>(r)));
        return;
    }
    if (row >= 0 && row < rows) list.SetRowTexts(row, GetRowTexts(static_cast<size_t>(row)));
}

namespace {

// Two scopes share a panel when either applies everywhere (empty) or both
// name the same panel key.
bool ScopesOverlap(const wxString& a, const wxString& b) {
    // An empty scope applies in all panels, so it meets any other scope.
    if (a.empty() || b.empty()) return true;
    wxString restA = a;
    while (!restA.empty()) {
        const wxString key = TakeFirstToken(restA, "::");
        if (key.empty()) continue;
        // TakeFirstToken uses up its string, so b is copied afresh for each key of a. For
        // "TIMELINE::COLOR_CURVE::GRAPH" and "VIEW3D::GRAPH::COLOR_CURVE", TIMELINE finds no
        // partner and COLOR_CURVE then does.
        wxString restB = b;
        while (!restB.empty())
            if (TakeFirstToken(restB, "::") == key) return true;
    }
    return false;
}

// The four fields of a number line; missing fields count as 0. False for a
// field that is not a decimal integer or a key code outside -1 .. 65535.
bool ParseNumberLine(const wxString& line, long long (&fields)[4]) {
    // Zeros stand in for missing fields: "0 1" means Ctrl with key code 0, and an empty line
    // clears the binding.
    for (long long& f : fields)
        f = 0;
    wxString rest = line;
    int n = 0;
    // Stops after four fields, so further text on the line is ignored. "0 1 0 83" gives Ctrl and
    // code 83, the letter S.
    while (n < 4) {
        rest.Trim(false);
        if (rest.empty()) break;
        size_t end = rest.find_first_of(" \t");
        const wxString word = rest.substr(0, end);
        rest = end == wxString::npos ? wxString() : rest.substr(end);
        if (!word.ToLongLong(&fields[n], 10)) return false;
        ++n;
    }
    // The range makes sure that the key code fits the int that ReadText casts it to.
    return fields[3] >= -1 && fields[3] <= 0xFFFF;
}

} // namespace

// Tries out a new key without changing the table. The result goes to ApplyKey with the same index,
// and before the entries change, because conflictIndex is a position in mEntries.
ShortcutTable::KeyCheck ShortcutTable::CheckKey(size_t index, int keyCode, bool shift, bool ctrl,
                                                bool alt) const {
    KeyCheck check;
    if (index >= mEntries.size()) return check;
    const ShortcutEntry& e = mEntries[index];
    // Entering the key that the entry already has counts as no change, so ApplyKey will do
    // nothing.
    if (keyCode == e.mKeyCode && shift == e.mShift && ctrl == e.mCtrl && alt == e.mAlt) return check;
    check.changed = true;
    check.keyCode = keyCode;
    // A command without a key holds no modifiers either.
    check.shift = keyCode != 0 && shift;
    check.ctrl = keyCode != 0 && ctrl;
    check.alt = keyCode != 0 && alt;
    // Clearing a key cannot conflict; without this return, other entries with code 0 would be
    // reported.
    if (keyCode == 0) return check;
    for (size_t i = 0; i < mEntries.size(); ++i) {
        const ShortcutEntry& o = mEntries[i];
        if (i == index || o.mKeyCode != keyCode || o.mShift != check.shift || o.mCtrl != check.ctrl ||
            o.mAlt != check.alt)
            continue;
        // The same key may serve two commands whose panels differ. Plain G for "Rotate" conflicts
        // with "Translate", as both belong to VIEW3D; for "Toggle shy mode" in TIMELINE it does
        // not. Only the first conflict is reported.
        if (!ScopesOverlap(o.mScope, e.mScope)) continue;
        check.conflictIndex = static_cast<int>(i);
        break;
    }
    return check;
}

// Stores a key tested by CheckKey. On a conflict the other entry loses its key if takeFromOther is
// set; otherwise both stay as they are and the result is false. After a stored key, mLastCleared
// holds the index of the entry that lost its key, or -1 if none did; a refused call does not touch
// it.
bool ShortcutTable::ApplyKey(size_t index, const KeyCheck& check, bool takeFromOther) {
    if (!check.changed || index >= mEntries.size()) return false;
    if (check.conflictIndex >= 0) {
        if (!takeFromOther || static_cast<size_t>(check.conflictIndex) >= mEntries.size()) return false;
        // The other entry is cleared first, so the two never hold the same key at once.
        SetEntryKey(static_cast<size_t>(check.conflictIndex), 0, false, false, false);
        mLastCleared = check.conflictIndex;
    } else {
        mLastCleared = -1;
    }
    return SetEntryKey(index, check.keyCode, check.shift, check.ctrl, check.alt);
}

// Writes a header, two lines per entry and an end line. "Save Project" with Ctrl+S becomes its
// name and then "0 1 0 83": shift, ctrl, alt, key code. The untranslated name is written, so the
// section can be read back under another language.
void ShortcutTable::WriteText(wxString& out) const {
    out << "Shortcut::" << mName << "\n";
    for (const ShortcutEntry& e : mEntries) {
        out << e.mName << "\n";
        out << (e.mShift ? 1 : 0) << " " << (e.mCtrl ? 1 : 0) << " " << (e.mAlt ? 1 : 0) << " " << e.mKeyCode
            << "\n";
    }
    out << "Shortcut::Close\n";
}

// The caller has already read the header line and split off its owner. False means that the
// section belongs to someone else and no line was taken. True means that the section was used up,
// even if some of its lines were skipped. Entries that the section does not name keep their
// present keys.
bool ShortcutTable::ReadText(LineSource& lines, const wxString& owner, const wxString& rest) {
    if (owner != "Shortcut") return false;
    wxString fields = rest;
    if (TakeFirstToken(fields, "::") != mName) return false;
    auto findEntry = [this](const wxString& name) {
        for (size_t i = 0; i < mEntries.size(); ++i)
            if (mEntries[i].mName == name) return static_cast<int>(i);
        return -1;
    };
    int skipped = 0;
    wxString firstSkipped;
    auto skip = [&](const wxString& line) {
        // Only the first skipped line is kept, so a damaged section gives one message with a count
        // instead of one message per line.
        if (skipped++ == 0) firstSkipped = line;
    };
    // Entry names and number lines never hold "::": such a line is a command
    // of another owner, so a section whose end line is missing ends there and
    // leaves the line to the project reader instead of swallowing the rest.
    auto foreign = [](const wxString& l) {
        // Comment lines may contain "::" without ending the section; they match no entry name and
        // are skipped like other unknown lines.
        return l.Contains("::") && !l.StartsWith("--") && !l.StartsWith("/*");
    };
    wxString line;
    size_t lineStart = 0; // where line stands in the source
    bool pending = false; // line already holds the next line to look at
    for (;;) {
        if (!pending) {
            lineStart = lines.Tell();
            if (!lines.ReadLine(line)) break;
        }
        pending = false;
        // Must come before the foreign test, which would also catch this line because of its "::".
        if (line == "Shortcut::Close") break;
        if (foreign(line)) {
            wxLogWarning("Shortcut section \"%s\" has no end line \"Shortcut::Close\"; it ends before \"%s\"",
                         mName, line);
            // Goes back to the start of the line so that the caller's next ReadLine returns it.
            lines.Seek(lineStart);
            break;
        }
        const int index = findEntry(line);
        if (index < 0) {
            skip(line);
            continue;
        }
        // Remembered because this line may turn out to be a name or a foreign command; lineStart
        // must then point at it in case of a Seek.
        const size_t numbersStart = lines.Tell();
        wxString numbers;
        if (!lines.ReadLine(numbers)) numbers.clear();
        // A name or the end line where the numbers belong: this entry keeps
        // its key and the line is read for what it is.
        if (numbers == "Shortcut::Close" || findEntry(numbers) >= 0 || foreign(numbers)) {
            // For the lines "Undo", "Redo", "0 1 0 89", Undo is skipped and keeps its key, Redo
            // becomes the pending line, and the numbers go to Redo as Ctrl+Y.
            skip(line);
            line = numbers;
            lineStart = numbersStart;
            pending = true;
            continue;
        }
        long long v[4];
        if (!ParseNumberLine(numbers, v)) {
            skip(line + " / " + numbers);
            continue;
        }
        SetEntryKey(static_cast<size_t>(index), static_cast<int>(v[3]), v[0] != 0, v[1] != 0, v[2] != 0);
    }
    if (skipped > 0)
        wxLogMessage("Shortcut section \"%s\": %d line(s) not understood, skipped (first: \"%s\")", mName,
                     skipped, firstSkipped);
    return true;
}

// Reads a whole file and applies the sections that carry this table's name; with more than one,
// later keys replace earlier ones. Sections of the other table are passed over, since ReadText
// refuses their header. False means that the file could not be read or held no fitting section.
bool ShortcutTable::ReadTemplateFile(const wxString& path) {
    std::unique_ptr<char[]> data;
    uint64_t length = 0;
    if (!LoadTextBuffer(data, path, length, kProjectTextLimits) || !data) {
        wxLogMessage("Shortcut template cannot be read: %s", RecordText::Path(path));
        return false;
    }
    // The last byte counted in length is not part of the text. Testing for 0 first keeps the
    // unsigned subtraction from wrapping around.
    const size_t len = length ? static_cast<size_t>(length - 1) : 0;
    // Without a target buffer ToWChar only measures, so a failure shows that the bytes are not
    // valid UTF-8; the whole file is then read as Latin-1.
    const bool latin1 = len > 0 && wxConvUTF8.ToWChar(nullptr, 0, data.get(), len) == wxCONV_FAILED;
    LineSource lines(data.get(), len, latin1);
    bool found = false;
    CommentLineFilter comments;
    wxString line;
    while (lines.ReadLine(line)) {
        if (comments.IsComment(line)) continue;
        wxString rest = line;
        const wxString owner = TakeFirstToken(rest, "::");
        // On a match ReadText moves lines forward past the section, so this loop goes on with the
        // line after it, or with the foreign line that ended it.
        if (ReadText(lines, owner, rest)) found = true;
    }
    if (!found) wxLogMessage("Shortcut template holds no \"%s\" section: %s", mName, RecordText::Path(path));
    return found;
}
