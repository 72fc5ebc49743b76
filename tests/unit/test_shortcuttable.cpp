// Key bindings: lookup by key, modifiers and scope, the texts that show a
// key, and the maps from commands to menu ids and ribbon tools.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include <wx/arrstr.h>
#include <wx/defs.h>

#include "widgetctrl/clsshortcuttable.h"

namespace {

// Checks ShortcutTable through its public interface: each test builds a frame or text table, then
// compares lookups, labels, rows and id maps with literal expected values. One list of entries
// feeds them all, so a key changed with SetEntryKey shows up in FindCommand, in the menu labels
// and in the row texts alike. Entries are addressed by position but named by command id, and
// IndexOf turns the id into the position that SetEntryKey and GetRowTexts take. Command ids,
// positions, menu ids and tool names are pinned here, so adding or reordering a default entry
// means updating these numbers as well.
size_t IndexOf(const ShortcutTable& table, int commandId) {
    const std::vector<ShortcutEntry>& entries = table.GetEntries();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].mCommandId == commandId) return i;
    // Records a failure without stopping the test. The position returned next is one past the last
    // entry, which SetEntryKey refuses and for which GetKeyText gives an empty text.
    ADD_FAILURE() << "no entry " << commandId;
    return entries.size();
}

// True when the two scopes share a panel key (or one applies everywhere).
bool ScopesOverlap(const wxString& a, const wxString& b) {
    if (a.empty() || b.empty()) return true;
    // A scope is a list of panel keys separated by colons. Empty parts, as a leading or trailing
    // colon leaves them, are skipped because an empty text is found in every string and would make
    // any two scopes overlap.
    for (const wxString& key : wxSplit(a, ':'))
        if (!key.empty() && b.Find(key) != wxNOT_FOUND) return true;
    return false;
}

} // namespace

TEST(ShortcutTable, TablesHoldEachCommandOnce) {
    const ShortcutTable frame(ShortcutTable::Kind_Frame);
    const ShortcutTable text(ShortcutTable::Kind_Text);
    EXPECT_EQ(frame.GetName(), "Frame");
    EXPECT_EQ(text.GetName(), "Text");
    std::set<int> frameIds, textIds;
    for (const ShortcutEntry& e : frame.GetEntries())
        frameIds.insert(e.mCommandId);
    for (const ShortcutEntry& e : text.GetEntries())
        textIds.insert(e.mCommandId);
    // These sizes are asserted, not just expected, because the set's first and last elements and
    // the entries up to position 67 are read below. With 68 distinct ids, a smallest of 1 and a
    // largest of 68 also prove that no id between them is left out.
    ASSERT_EQ(frame.GetEntries().size(), 68u);
    ASSERT_EQ(frameIds.size(), 68u) << "a command id appears twice";
    EXPECT_EQ(*frameIds.begin(), 1);
    EXPECT_EQ(*frameIds.rbegin(), 68);
    // The text table's ids continue after the frame table's 68, so an id belongs to one table
    // only.
    EXPECT_EQ(textIds, (std::set<int>{69, 70, 71, 72}));
    EXPECT_TRUE(text.GetMenuMap().empty());
    EXPECT_TRUE(text.GetToolMap().empty());
    // Lookup order: ribbon commands, then the panel commands with "Escape"
    // among them, the 3D view's last.
    EXPECT_EQ(frame.GetEntries()[0].mCommandId, 1);
    EXPECT_EQ(frame.GetEntries()[16].mCommandId, 50);
    EXPECT_EQ(frame.GetEntries()[40].mCommandId, 12);
    EXPECT_EQ(frame.GetEntries()[67].mCommandId, 49);
}

// A key bound twice where both entries apply would hide one of the commands.
TEST(ShortcutTable, NoDefaultKeyIsBoundTwiceInOverlappingScopes) {
    const ShortcutTable frame(ShortcutTable::Kind_Frame);
    const std::vector<ShortcutEntry>& e = frame.GetEntries();
    for (size_t i = 0; i < e.size(); ++i)
        for (size_t j = i + 1; j < e.size(); ++j) {
            // All three modifiers must agree along with the code: S alone, Alt-S and Ctrl-S are
            // three different keys. Codes are compared as they stand, so two entries with code -1,
            // equal modifiers and overlapping scopes would be reported too.
            const bool sameKey = e[i].mKeyCode == e[j].mKeyCode && e[i].mShift == e[j].mShift &&
                                 e[i].mCtrl == e[j].mCtrl && e[i].mAlt == e[j].mAlt;
            EXPECT_FALSE(sameKey && ScopesOverlap(e[i].mScope, e[j].mScope))
                << e[i].mName << " and " << e[j].mName << " share " << frame.GetKeyText(i);
        }
}

TEST(ShortcutTable, KeysMatchWithExactModifiersInTheirScopes) {
    // Bits that pack the modifiers into one number per case; the call below unpacks them in the
    // order shift, ctrl, alt. For Alt-Ctrl-F1 the value is 6, which gives no shift, ctrl and alt.
    enum { S = 1, C = 2, A = 4 };
    struct Case {
        const char* what;
        int code;
        int mods;
        const char* scope;
        int expected;
    };
    // Letters are given as capital character codes, whether or not Shift is held. An expected -1
    // means that no command answers. Note that "frame" and the empty scope differ: the first
    // leaves scoped entries out, the second lets them all match.
    const Case cases[] = {
        {"scoped Delete in the 3D view", 'X', C, "VIEW3D", 11},
        {"scoped Delete in the graph editor", 'X', C, "GRAPH", 11},
        {"a part of a panel key is enough", 'X', C, "COLOR", 11},
        {"scoped Delete outside its panels", 'X', C, "PROPERTY", -1},
        {"the main window reaches only unscoped entries", 'X', C, "frame", -1},
        {"an empty scope asks every entry", 'X', C, "", 11},
        {"X alone snaps in the 3D view", 'X', 0, "VIEW3D", 26},
        {"X alone means nothing in the timeline", 'X', 0, "TIMELINE", -1},
        {"unscoped command in any panel", 'O', C, "TIMELINE", 1},
        {"unscoped command in the main window", 'O', C, "frame", 1},
        {"an extra Shift is not ignored", 'O', S | C, "frame", -1},
        {"an extra Alt is not ignored", 'O', A | C, "frame", -1},
        {"a missing Ctrl is not ignored", 'O', 0, "frame", -1},
        {"first match in table order: Shift-A adds", 'A', S, "VIEW3D", 9},
        {"A alone deselects in the outliner", 'A', 0, "OUTLINER", 12},
        {"same letter, other modifiers: Scale", 'S', 0, "VIEW3D", 25},
        {"Alt-S only in the timeline", 'S', A, "TIMELINE", 51},
        {"Alt-S elsewhere", 'S', A, "VIEW3D", -1},
        {"Ctrl-S saves everywhere", 'S', C, "VIEW3D", 3},
        {"Alt-Ctrl-S saves as", 'S', A | C, "frame", 4},
        {"all three modifiers", 'P', A | S | C, "frame", 2},
        {"F1 alone", WXK_F1, 0, "frame", 14},
        {"Alt-Ctrl-F1", WXK_F1, A | C, "frame", 16},
        {"Alt-Shift-F1", WXK_F1, A | S, "frame", 17},
        {"Escape", WXK_ESCAPE, 0, "VIEW3D", 60},
        {"numeric pad", WXK_NUMPAD7, C, "VIEW3D", 41},
        {"punctuation", '.', A | C, "frame", 35},
        {"no key code", 0, 0, "", -1},
        {"key code -1", -1, 0, "", -1},
    };
    const ShortcutTable frame(ShortcutTable::Kind_Frame);
    for (const Case& c : cases)
        EXPECT_EQ(frame.FindCommand(c.code, c.mods & S, c.mods & C, c.mods & A, c.scope), c.expected)
            << c.what;
}

TEST(ShortcutTable, UnboundEntriesNeverMatch) {
    ShortcutTable text(ShortcutTable::Kind_Text);
    const size_t kill = IndexOf(text, 72);
    // "Kill Line" has no key: neither -1 nor 0 reaches it.
    EXPECT_EQ(text.FindCommand(-1, false, false, false, ""), -1);
    // Code 0 is accepted and stored, so the lookup itself has to pass over it; this is a separate
    // case from the refused position further down.
    ASSERT_TRUE(text.SetEntryKey(kill, 0, false, false, false));
    EXPECT_EQ(text.FindCommand(0, false, false, false, ""), -1);
    ASSERT_TRUE(text.SetEntryKey(kill, 'K', false, true, false));
    EXPECT_EQ(text.FindCommand('K', false, true, false, "CONSOLE"), 72);
    EXPECT_EQ(text.FindCommand('A', false, true, false, "CONSOLE"), 71);
    // The number of entries is the first position out of range.
    EXPECT_FALSE(text.SetEntryKey(text.GetEntries().size(), 'Q', false, false, false));
    text.ResetTextDefaults();
    // Asked with the empty scope, which no entry's scope can rule out, so -1 here means the key is
    // really gone. The size checked next shows that the reset replaces the entries instead of
    // appending a second set.
    EXPECT_EQ(text.FindCommand('K', false, true, false, ""), -1);
    EXPECT_EQ(text.GetEntries().size(), 4u);
}

TEST(ShortcutTable, SpecialKeysHaveNamesAndOthersNone) {
    struct Case {
        int code;
        const char* name;
    };
    // The codes sit on both sides of each named range: 323 and 334 around the numeric pad digits,
    // 339 and 352 around F1 to F12. A printable character such as 65 has no name here; labels show
    // the character itself, as in "Ctrl-O".
    const Case cases[] = {
        {13, "RET"},    {27, "ESC"},  {32, "SPACE"}, {312, "END"},  {313, "HOME"}, {314, "LEFT"}, {315, ""},
        {316, "RIGHT"}, {317, ""},    {323, ""},     {324, "NUM0"}, {333, "NUM9"}, {334, ""},     {339, ""},
        {340, "F1"},    {351, "F12"}, {352, ""},     {65, ""},      {0, ""},       {-1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetShortcutKeyName(c.code), c.name) << c.code;
}

TEST(ShortcutTable, KeyTextsAndMenuLabels) {
    struct Case {
        int command;
        const char* label;
    };
    // A label is the name, a tab, then the modifiers in the fixed order Alt, Shift, Ctrl and the
    // key, so command 2 with all three reads "Alt-Shift-Ctrl-P". An unknown command such as 999
    // gives "Find", not an empty text.
    const Case cases[] = {
        {1, "Open Project\tCtrl-O"},
        {2, "Open Recent\tAlt-Shift-Ctrl-P"},
        {6, "Undo\tCtrl-Z"},
        {9, "Add Objects\tShift-A"},
        {17, "Status Info\tAlt-Shift-F1"},
        {19, "Panel Mange Buttons\tAlt-Shift-N"},
        {32, "Pivot to origin\t."},
        {34, "Pivot to view center\t,"},
        {37, "View Back\tCtrl-NUM1"},
        {39, "View Letf\tCtrl-NUM3"},
        {42, "Toggle Perspective\tNUM5"},
        {43, "Zoom Plus\t^"},
        {44, "Zoom Minus\t-"},
        {54, "Frame offset +1\tRIGHT"},
        {57, "Frame offset -10\tCtrl-LEFT"},
        {60, "Escape\tESC"},
        {64, "View 3D\tShift-F5"},
        {67, "Text Editor\tShift-F11"},
        {999, "Find"},
    };
    const ShortcutTable frame(ShortcutTable::Kind_Frame);
    for (const Case& c : cases)
        EXPECT_EQ(frame.GetMenuLabel(c.command), c.label) << c.command;

    // Goes from menu id to command to label: 6030 belongs to command 11, whose key is Ctrl-X.
    // Unlike an unknown command, an unknown menu id gives an empty text.
    EXPECT_EQ(frame.GetMenuLabelForMenuId(6030), "Delete\tCtrl-X");
    EXPECT_EQ(frame.GetMenuLabelForMenuId(6098), "Panel Mange Buttons\tAlt-Shift-N");
    EXPECT_EQ(frame.GetMenuLabelForMenuId(5005), "") << "a tool id is no menu id";
    EXPECT_EQ(frame.GetMenuLabelForMenuId(1234), "");
    EXPECT_EQ(frame.GetKeyText(frame.GetEntries().size()), "");

    const ShortcutTable text(ShortcutTable::Kind_Text);
    // wxWidgets reads what follows a tab in a menu label as the accelerator, so an entry without a
    // key must end at its name.
    EXPECT_EQ(text.GetMenuLabel(72), "Kill Line") << "no key, no tab";
    EXPECT_EQ(text.GetMenuLabel(69), "Beginning of Line\tHOME");
    EXPECT_EQ(text.GetMenuLabel(71), "Select All\tCtrl-A");
}

TEST(ShortcutTable, LabelsFollowAChangedKey) {
    ShortcutTable frame(ShortcutTable::Kind_Frame);
    const size_t undo = IndexOf(frame, 6);
    // The arguments run shift, ctrl, alt, while the label puts Alt first: true, false, true
    // becomes "Alt-Shift-F12".
    ASSERT_TRUE(frame.SetEntryKey(undo, WXK_F12, true, false, true));
    EXPECT_EQ(frame.GetMenuLabel(6), "Undo\tAlt-Shift-F12");
    EXPECT_EQ(frame.FindCommand(WXK_F12, true, false, true, "frame"), 6);
    // Setting a key replaces the old one; Ctrl-Z no longer reaches Undo.
    EXPECT_EQ(frame.FindCommand('Z', false, true, false, "frame"), -1);
    ASSERT_TRUE(frame.SetEntryKey(undo, -1, false, false, false));
    EXPECT_EQ(frame.GetMenuLabel(6), "Undo");
}

TEST(ShortcutTable, CommandsMapToToolsAndMenus) {
    const ShortcutTable frame(ShortcutTable::Kind_Frame);
    const std::vector<ShortcutToolPair>& tools = frame.GetToolMap();
    // Parallel to toolIds, position by position. Command 12 is left out because it has no ribbon
    // tool, which leaves 16 of the first 17 commands.
    const int toolCommands[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17};
    const int toolIds[] = {5005, 5006, 5007, 5008, 5009, 5010, 5011, 5012,
                           5016, 5032, 5033, 5039, 5040, 5041, 5042, 5043};
    ASSERT_EQ(tools.size(), 16u);
    for (size_t i = 0; i < tools.size(); ++i) {
        EXPECT_EQ(tools[i].mCommandId, toolCommands[i]) << i;
        EXPECT_EQ(tools[i].mToolId, toolIds[i]) << i;
        // Add Objects, command 9, is the only tool with a drop-down.
        EXPECT_EQ(tools[i].mDropDown, tools[i].mCommandId == 9) << i;
    }

    const std::vector<ShortcutMenuPair>& menus = frame.GetMenuMap();
    ASSERT_EQ(menus.size(), 53u);
    std::set<int> menuIds, commands;
    for (const ShortcutMenuPair& p : menus) {
        // Neither side may repeat, so that a menu id leads to one command and a command to one
        // menu id. Only 53 of the 68 frame commands have a menu id.
        EXPECT_TRUE(menuIds.insert(p.mMenuId).second) << "menu id " << p.mMenuId << " twice";
        EXPECT_TRUE(commands.insert(p.mCommandId).second) << "command " << p.mCommandId << " twice";
    }
    struct Pair {
        size_t position;
        int command;
        int menu;
    };
    // Samples of the menu map's own order, which is not that of the entries: it starts with
    // command 60, while the entries start with command 1. Position 52 is the last one.
    const Pair expected[] = {{0, 60, 6042},  {1, 18, 6097},  {5, 22, 6106},  {6, 12, 6171},
                             {7, 23, 6114},  {33, 49, 6096}, {34, 11, 6030}, {35, 50, 6176},
                             {44, 59, 6012}, {45, 61, 6045}, {52, 68, 6052}};
    for (const Pair& p : expected) {
        EXPECT_EQ(menus[p.position].mCommandId, p.command) << p.position;
        EXPECT_EQ(menus[p.position].mMenuId, p.menu) << p.position;
    }
}

TEST(ShortcutTable, ListRowTexts) {
    struct Case {
        int command;
        std::vector<wxString> row;
    };
    const ShortcutTable frame(ShortcutTable::Kind_Frame);
    // The columns are shift, ctrl, alt, key and name. A modifier that is not held shows as a
    // single space, not as an empty text.
    const Case cases[] = {
        {2, {"shift", "ctrl", "alt", "P", "Open Recent"}}, {60, {" ", " ", " ", "ESC", "Escape"}},
        {29, {"shift", " ", " ", "X", "Lock X"}},          {43, {" ", " ", " ", "^", "Zoom Plus"}},
        {40, {" ", " ", " ", "NUM7", "View Top"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frame.GetRowTexts(IndexOf(frame, c.command)), c.row) << c.command;

    ShortcutTable text(ShortcutTable::Kind_Text);
    const size_t kill = IndexOf(text, 72);
    EXPECT_EQ(text.GetRowTexts(kill), (std::vector<wxString>{" ", " ", " ", "", "Kill Line"}));
    text.SetEntryKey(kill, 0, false, false, false);
    EXPECT_EQ(text.GetRowTexts(kill)[3], "") << "code 0 is no key either";
    // A position past the end still gives five columns, all empty, so a caller can read each
    // column without checking the size.
    EXPECT_EQ(text.GetRowTexts(99), std::vector<wxString>(5));
}
