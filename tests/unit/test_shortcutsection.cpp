// Shortcut sections in project text, template files, the key check behind
// the shortcut-change dialog, and the About and status texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/defs.h>
#include <wx/versioninfo.h>

#include <png.h>
#include <zlib.h>

extern "C" {
#include <lua.h>
}

#include "app/clsaboutbox.h"
#include "app/clsshortcutchangedialog.h"
#include "widgetctrl/clsshortcuttable.h"
#include "common/globalsfixture.h"
#include "common/logcapture.h"
#include "common/tempdir.h"
#include "core/clslinesource.h"
#include "core/clstokenizer.h"
#include "fileio/clsprojectreader.h"
#include "fileio/clsprojectwriter.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clstextdatactrl.h"

namespace {

// Gives the entry's position in table order. An unknown name fails the test at once but still
// returns -1, and callers that cast the result to size_t would then hold a huge index, so the
// names passed to them must exist.
int IndexOf(const ShortcutTable& table, const wxString& name) {
    const std::vector<ShortcutEntry>& entries = table.GetEntries();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].mName == name) return static_cast<int>(i);
    ADD_FAILURE() << "no entry " << name;
    return -1;
}

// The code comes first here but last in the section text: the number line "1 1 0 88" means shift,
// ctrl, no alt, code 88, and is written as {'X', true, true, false}.
struct Key {
    int code;
    bool shift, ctrl, alt;
    bool operator==(const Key& o) const {
        return code == o.code && shift == o.shift && ctrl == o.ctrl && alt == o.alt;
    }
};

Key KeyOf(const ShortcutTable& table, const wxString& name) {
    const int i = IndexOf(table, name);
    // The code -2 occurs in no expected key, so a missing name cannot pass for a command without a
    // key, which may hold 0 or -1.
    if (i < 0) return {-2, false, false, false};
    const ShortcutEntry& e = table.GetEntries()[static_cast<size_t>(i)];
    return {e.mKeyCode, e.mShift, e.mCtrl, e.mAlt};
}

// Copies the keys in table order, so the result can serve as a snapshot to compare with after the
// table has changed.
std::vector<Key> AllKeys(const ShortcutTable& table) {
    std::vector<Key> keys;
    for (const ShortcutEntry& e : table.GetEntries())
        keys.push_back({e.mKeyCode, e.mShift, e.mCtrl, e.mAlt});
    return keys;
}

// Offers the first line of the source to the table as the project reader does.
bool Feed(ShortcutTable& table, LineSource& lines) {
    // The header line is used up here, before the table sees the source. If ReadText refuses the
    // section, the source therefore stands at the line after the header.
    wxString first;
    lines.ReadLine(first);
    wxString rest = first;
    // TakeFirstToken shortens rest as it goes: "Shortcut::Frame" leaves "Shortcut" as owner and
    // "Frame" in rest.
    const wxString owner = TakeFirstToken(rest, "::");
    return table.ReadText(lines, owner, rest);
}

// The two shortcut slots of the project reader hold these tables while the
// guard lives, and are empty again afterwards.
class OwnerSlots {
public:
    // Both tables are held by reference inside the callbacks, so they must outlive the guard.
    // Tests declare them before it, in an enclosing block.
    OwnerSlots(ShortcutTable& frame, ShortcutTable& text) {
        Join(ProjectOwner_ShortcutFrame, frame);
        Join(ProjectOwner_ShortcutText, text);
    }
    // Runs as well when a failed ASSERT leaves the test early, so no callback to a destroyed table
    // stays in the reader.
    ~OwnerSlots() {
        ProjectReader_cls::ClearOwner(ProjectOwner_ShortcutFrame);
        ProjectReader_cls::ClearOwner(ProjectOwner_ShortcutText);
    }

private:
    // Installs a pair of callbacks for one slot: the first offers a section to the table and
    // passes on whether it was taken, the second adds the table's section to the project text.
    static void Join(ProjectOwner slot, ShortcutTable& table) {
        ProjectReader_cls::SetOwner(
            slot,
            [&table](LineSource& lines, const wxString& owner, const wxString& rest) {
                return table.ReadText(lines, owner, rest);
            },
            [&table](wxString& out) { table.WriteText(out); });
    }
};

} // namespace

// Each command takes two lines, its name and then shift, ctrl, alt and key code. Select All is "0
// 1 0 65", that is Ctrl+A, and Kill Line has -1 since it starts without a key. Project files
// depend on this layout, so the whole text section is compared.
TEST(ShortcutSection, WritesTheDocumentedLines) {
    ShortcutTable text(ShortcutTable::Kind_Text);
    wxString out;
    text.WriteText(out);
    EXPECT_EQ(out, "Shortcut::Text\n"
                   "Beginning of Line\n0 0 0 313\n"
                   "End of Line\n0 0 0 312\n"
                   "Select All\n0 1 0 65\n"
                   "Kill Line\n0 0 0 -1\n"
                   "Shortcut::Close\n");
    ShortcutTable frame(ShortcutTable::Kind_Frame);
    // Emptied so that the check of the beginning looks at the frame section and not at the text
    // section written before.
    out.clear();
    frame.WriteText(out);
    EXPECT_TRUE(out.StartsWith("Shortcut::Frame\nOpen Project\n0 1 0 79\n"));
    EXPECT_TRUE(out.EndsWith("Shortcut::Close\n"));
}

// Changed keys of both tables survive a whole project written and replayed,
// and the replayed tables write the same text again.
TEST(ShortcutSection, ChangedKeysSurviveProjectTextRoundTrip) {
    // OwnerSlots replaces whatever the slots hold and leaves them empty, so an owner installed by
    // someone else would be lost.
    ASSERT_FALSE(ProjectReader_cls::GetWriter(ProjectOwner_ShortcutFrame)) << "slot in use";
    ShortcutTable frame(ShortcutTable::Kind_Frame), text(ShortcutTable::Kind_Text);
    frame.SetEntryKey(static_cast<size_t>(IndexOf(frame, "Open Project")), WXK_F8, true, false, true);
    // Code 0 without modifiers is a removed key. It has to be written and read like any other, or
    // the default would return after loading.
    frame.SetEntryKey(static_cast<size_t>(IndexOf(frame, "Copy Key")), 0, false, false, false);
    text.SetEntryKey(static_cast<size_t>(IndexOf(text, "Select All")), 'Q', false, true, true);
    wxString written;
    std::vector<Key> frameKeys = AllKeys(frame), textKeys = AllKeys(text);
    {
        OwnerSlots slots(frame, text);
        // The slots are needed only while the text is built. The second pair of tables starts from
        // the defaults, so changed keys can reach it through the text alone.
        written = BuildProjectText();
    }
    ShortcutTable frame2(ShortcutTable::Kind_Frame), text2(ShortcutTable::Kind_Text);
    {
        OwnerSlots slots(frame2, text2);
        testutil::LogCapture log;
        ProjectReader_cls::ParseText(written);
        EXPECT_EQ(log.Count("Shortcut section"), 0);
        // Built while the second tables still occupy the slots; after the block their sections
        // would be absent from the text.
        EXPECT_EQ(BuildProjectText(), written) << "byte-exact rewrite";
    }
    EXPECT_EQ(AllKeys(frame2), frameKeys);
    EXPECT_EQ(AllKeys(text2), textKeys);
    // Kill Line was not changed, yet its -1 passes through the text too. It is accepted without a
    // log record, unlike other negative codes such as the -7 in the hand-written cases.
    EXPECT_EQ(KeyOf(text2, "Kill Line"), (Key{-1, false, false, false}));
    EXPECT_EQ(KeyOf(frame2, "Open Project"), (Key{WXK_F8, true, false, true}));
    EXPECT_EQ(KeyOf(frame2, "Copy Key"), (Key{0, false, false, false}));
}

// Hand-written sections: what is valid is read, the rest is skipped with a
// log record, and nothing outside the section is consumed.
TEST(ShortcutSection, HandWrittenSectionsReadAsFarAsValid) {
    // Default keys of the two commands the cases touch: Ctrl+X for Delete and Shift+D for
    // Duplicate. A case that expects one of them shows that a faulty row left the old key in
    // place.
    const Key deleteDefault{'X', false, true, false};
    const Key dupDefault{'D', true, false, false};
    struct Case {
        const char* what;
        const char* text;
        Key deleteKey;
        Key duplicateKey;
        bool logged;
        const char* nextLine; // the first line left in the source; "" for none
    };
    // Names are matched exactly, so "Delete " with a trailing blank is unknown and its number line
    // is skipped with it. When "Duplicate" stands where Delete's numbers belong, it is taken as
    // the next name and Delete keeps its key. A name at the very end of the source is different:
    // the absent line reads as empty, missing fields count as 0, and the key is removed without a
    // log record.
    const Case cases[] = {
        {"documented example",
         "Shortcut::Frame\nDelete\n1 1 0 88\nShortcut::Close\nAfter",
         {'X', true, true, false},
         dupDefault,
         false,
         "After"},
        {"runs of blanks",
         "Shortcut::Frame\nDelete\n 1   1 0  88 \nShortcut::Close\n",
         {'X', true, true, false},
         dupDefault,
         false,
         ""},
        {"name with trailing blank skipped with its numbers",
         "Shortcut::Frame\nDelete \n1 1 0 88\nDuplicate\n0 0 1 70\nShortcut::Close\n",
         deleteDefault,
         {'F', false, false, true},
         true,
         ""},
        {"unknown command",
         "Shortcut::Frame\nNo Such Command\n0 1 0 66\nDelete\n0 0 1 90\nShortcut::Close\n",
         {'Z', false, false, true},
         dupDefault,
         true,
         ""},
        {"key code out of range keeps the old key",
         "Shortcut::Frame\nDelete\n0 1 0 99999999999\nDuplicate\n0 1 0 70\nShortcut::Close\n",
         deleteDefault,
         {'F', false, true, false},
         true,
         ""},
        {"negative key code", "Shortcut::Frame\nDelete\n0 1 0 -7\nShortcut::Close\n", deleteDefault,
         dupDefault, true, ""},
        {"non-numeric field", "Shortcut::Frame\nDelete\n0 one 0 70\nShortcut::Close\n", deleteDefault,
         dupDefault, true, ""},
        {"missing number line before the next name",
         "Shortcut::Frame\nDelete\nDuplicate\n1 1 1 71\nShortcut::Close\n",
         deleteDefault,
         {'G', true, true, true},
         true,
         ""},
        {"name right before the end line", "Shortcut::Frame\nDelete\nShortcut::Close\nAfter", deleteDefault,
         dupDefault, true, "After"},
        {"name as the last line of the source",
         "Shortcut::Frame\nDelete",
         {0, false, false, false},
         dupDefault,
         false,
         ""},
        {"missing fields count as 0",
         "Shortcut::Frame\nDelete\n1\nShortcut::Close\n",
         {0, true, false, false},
         dupDefault,
         false,
         ""},
        {"no end line reads to the end",
         "Shortcut::Frame\nDuplicate\n0 0 0 -1\n",
         deleteDefault,
         {-1, false, false, false},
         false,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh table for each case, since the expected keys build on the defaults and not on
        // the previous case.
        ShortcutTable frame(ShortcutTable::Kind_Frame);
        const size_t count = frame.GetEntries().size();
        testutil::LogCapture log;
        LineSource lines{wxString(c.text)};
        // The table takes a section of its own kind however faulty the rows are. Refusing it would
        // leave its lines to other owners.
        EXPECT_TRUE(Feed(frame, lines));
        EXPECT_EQ(KeyOf(frame, "Delete"), c.deleteKey);
        EXPECT_EQ(KeyOf(frame, "Duplicate"), c.duplicateKey);
        // Unknown names must not add entries, and rejected rows must not remove any.
        EXPECT_EQ(frame.GetEntries().size(), count);
        EXPECT_EQ(log.Contains("Shortcut section"), c.logged);
        wxString next;
        // Shows where reading stopped: directly behind the end line, so "After" is still there for
        // the next owner. For the other cases the source is used up and gives an empty line.
        lines.ReadLine(next);
        EXPECT_EQ(next, c.nextLine);
    }
}

TEST(ShortcutSection, SectionOfTheOtherTableIsLeftAlone) {
    const wxString textSection = "Shortcut::Text\nSelect All\n0 0 0 66\nShortcut::Close\n";
    const wxString frameSection = "Shortcut::Frame\nSelect All\n0 0 0 66\nShortcut::Close\n";
    struct Case {
        const char* what;
        int kind;
        // Refers to one of the two strings above, which therefore have to outlive the cases.
        const wxString& section;
        bool taken;
    };
    const Case cases[] = {
        {"text section offered to the frame table", ShortcutTable::Kind_Frame, textSection, false},
        {"frame section offered to the text table", ShortcutTable::Kind_Text, frameSection, false},
        {"text section offered to the text table", ShortcutTable::Kind_Text, textSection, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShortcutTable table(c.kind);
        const std::vector<Key> before = AllKeys(table);
        LineSource lines(c.section);
        // The return value is the table's claim on the section. A refusal must leave both the keys
        // and the source untouched, so that another owner can still read the lines.
        EXPECT_EQ(Feed(table, lines), c.taken);
        if (c.taken) {
            EXPECT_EQ(KeyOf(table, "Select All"), (Key{'B', false, false, false}));
            EXPECT_TRUE(lines.AtEnd());
        } else {
            EXPECT_EQ(AllKeys(table), before);
            wxString next;
            lines.ReadLine(next);
            // Feed has used up the header line, so the first line left after a refusal is the
            // first command name.
            EXPECT_EQ(next, "Select All") << "no line taken";
        }
    }
    ShortcutTable table(ShortcutTable::Kind_Frame);
    LineSource lines("Delete\n1 1 1 1\n");
    // Calls ReadText with the header already split, to try each part alone: a foreign owner, an
    // end line in place of a start, and a kind that merely begins with "Frame". Matching has to be
    // exact in both parts.
    EXPECT_FALSE(table.ReadText(lines, "SceneObjCtrl", "Frame"));
    EXPECT_FALSE(table.ReadText(lines, "Shortcut", "Close"));
    EXPECT_FALSE(table.ReadText(lines, "Shortcut", "Frames"));
}

// A section with more rows than the table, repeated names and stray lines
// never grows, shrinks or garbles the table.
TEST(ShortcutSection, OversizedSectionKeepsTheSetOfEntries) {
    ShortcutTable text(ShortcutTable::Kind_Text);
    wxString section = "Shortcut::Text\n";
    // The names are unknown but the number lines are valid, with codes running from 65 to 90, so
    // the name is the only reason to skip these rows.
    for (int i = 0; i < 500; ++i)
        section << "Extra " << i << "\n0 1 0 " << (65 + i % 26) << "\n";
    // Kill Line appears twice with different codes, 75 and then 76, followed by blank lines and a
    // number line that has no name before it.
    section << "Kill Line\n0 1 0 75\nKill Line\n0 1 0 76\n\n\n12 12\nShortcut::Close\n";
    testutil::LogCapture log;
    LineSource lines(section);
    EXPECT_TRUE(Feed(text, lines));
    ASSERT_EQ(text.GetEntries().size(), 4u);
    EXPECT_EQ(KeyOf(text, "Kill Line"), (Key{'L', false, true, false})) << "the last row of a name wins";
    EXPECT_EQ(KeyOf(text, "Select All"), (Key{'A', false, true, false}));
    // Hundreds of skipped rows give a single record, which keeps a damaged file from flooding the
    // log.
    EXPECT_EQ(log.Count("Shortcut section"), 1) << "one record per section";
}

// A template file sets the table's keys without replaying anything else of
// the file through the project reader.
TEST(ShortcutSection, TemplateFileTouchesOnlyTheTable) {
    testutil::TempDir dir;
    const std::string path = dir.Path("template.txt");
    // The file mixes lines for other owners, a Text section inside a block comment, a Frame
    // section and one live Text section. Kill Line is bound to 90 in the comment and to 75 in the
    // live section, so the resulting key tells which of the two was read.
    ASSERT_TRUE(testutil::WriteFile(path, "TimeCtrl::SetFrame::12\n"
                                          "/*\nShortcut::Text\nKill Line\n0 0 0 90\nShortcut::Close\n*/\n"
                                          "Shortcut::Frame\nSelect All\n0 0 0 66\nShortcut::Close\n"
                                          "-- comment\n"
                                          "Shortcut::Text\nBeginning of Line\n0 1 0 65\nKill Line\n0 1 0 75\n"
                                          "Shortcut::Close\n"
                                          "SceneObjCtrl::Delete::Box\n"));
    int offered = 0;
    ASSERT_FALSE(ProjectReader_cls::GetWriter(ProjectOwner_SceneObjCtrl)) << "slot in use";
    // A counting owner takes the SceneObjCtrl slot. If the template were replayed as a project,
    // its last line would reach this callback and raise the counter.
    ProjectReader_cls::SetOwner(
        ProjectOwner_SceneObjCtrl,
        [&offered](LineSource&, const wxString&, const wxString&) {
            ++offered;
            return true;
        },
        [](wxString&) {});
    ShortcutTable text(ShortcutTable::Kind_Text);
    EXPECT_TRUE(text.ReadTemplateFile(path));
    // Cleared before the checks because the callback refers to the local counter. Nothing between
    // installing and clearing can leave the test early.
    ProjectReader_cls::ClearOwner(ProjectOwner_SceneObjCtrl);
    EXPECT_EQ(offered, 0) << "no line went through the project reader";
    EXPECT_EQ(KeyOf(text, "Beginning of Line"), (Key{'A', false, true, false}));
    EXPECT_EQ(KeyOf(text, "Kill Line"), (Key{'K', false, true, false})) << "commented section ignored";
    // The Frame section also names Select All, with code 66, but the text table keeps its default
    // Ctrl+A.
    EXPECT_EQ(KeyOf(text, "Select All"), (Key{'A', false, true, false})) << "frame section ignored";

    struct Bad {
        const char* what;
        std::string file; // empty: not written
    };
    // Two ways to fail: a path that was not written, and a readable file without a Text section.
    // Both have to give false, leave the default keys and record a message whose wording is not
    // checked.
    const Bad bad[] = {{"missing file", ""},
                       {"no section of the table", "Shortcut::Frame\nShortcut::Close\n"}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        const std::string p = dir.Path(std::string("bad-") + (b.file.empty() ? "none" : "frame"));
        if (!b.file.empty()) {
            ASSERT_TRUE(testutil::WriteFile(p, b.file));
        }
        ShortcutTable table(ShortcutTable::Kind_Text);
        testutil::LogCapture log;
        EXPECT_FALSE(table.ReadTemplateFile(p));
        EXPECT_EQ(AllKeys(table), AllKeys(ShortcutTable(ShortcutTable::Kind_Text)));
        EXPECT_FALSE(log.messages.empty());
    }
}

// The check behind the dialog: a key that a command sharing the scope holds
// is a conflict; the same key in a separate scope is not.
TEST(ShortcutKeyCheck, ConflictsOnlyWithinSharedScopes) {
    // Here key is what the user asks for and applied is what the entry should hold if the change
    // goes through. The two differ when the code is 0, because the modifiers are then dropped.
    struct Case {
        const char* what;
        const char* entry;
        Key key;
        bool changed;
        const char* conflict; // "" for none
        Key applied;
    };
    // Alt+S belongs to "Toggle shy mode". Asking for it on "Snap to X" is no conflict, as the two
    // commands work in separate panels, while on "Zoom Plus" it is one. Modifiers count as well:
    // plain X for "Lock X" collides with "Snap to X", not with Delete, which holds Ctrl+X.
    const Case cases[] = {
        {"global key held by a global command",
         "Info",
         {'C', false, true, false},
         true,
         "Copy Key",
         {'C', false, true, false}},
        {"key held only in a separate panel",
         "Snap to X",
         {'S', false, false, true},
         true,
         "",
         {'S', false, false, true}},
        {"key held in a shared panel",
         "Zoom Plus",
         {'S', false, false, true},
         true,
         "Toggle shy mode",
         {'S', false, false, true}},
        {"same panel, other modifiers",
         "Lock X",
         {'X', false, false, false},
         true,
         "Snap to X",
         {'X', false, false, false}},
        {"unchanged key", "Delete", {'X', false, true, false}, false, "", {'X', false, true, false}},
        {"no key drops the modifiers", "Delete", {0, true, true, false}, true, "", {0, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Runs each case twice on a fresh table, once refusing and once agreeing to take a key
        // away from the command that holds it.
        for (bool take : {false, true}) {
            ShortcutTable frame(ShortcutTable::Kind_Frame);
            const size_t index = static_cast<size_t>(IndexOf(frame, c.entry));
            const Key before = KeyOf(frame, c.entry);
            // A marker value: 7 must survive a refused change, an accepted conflict replaces it
            // with the index of the command that lost its key, and a change without conflict
            // resets it to -1.
            frame.SetLastCleared(7);
            // The check only reports. The entry must still hold its old key if ApplyKey is then
            // refused, which the comparison with the earlier key below confirms.
            const ShortcutTable::KeyCheck check =
                frame.CheckKey(index, c.key.code, c.key.shift, c.key.ctrl, c.key.alt);
            EXPECT_EQ(check.changed, c.changed);
            const bool conflict = *c.conflict != 0;
            EXPECT_EQ(check.conflictIndex, conflict ? IndexOf(frame, c.conflict) : -1);
            // Read before ApplyKey, since taking the key clears it from this other command.
            const Key otherBefore = conflict ? KeyOf(frame, c.conflict) : Key{};
            const bool applied = frame.ApplyKey(index, check, take);
            // A change goes through if the key really differs and either nobody holds it or the
            // user agreed to take it. An unchanged key is not applied, whatever the answer.
            const bool expectApplied = c.changed && (!conflict || take);
            EXPECT_EQ(applied, expectApplied);
            EXPECT_EQ(KeyOf(frame, c.entry), expectApplied ? c.applied : before);
            if (conflict) {
                // Taking a key removes it from the former holder, so two commands that share a
                // scope never end up with the same key; refusing leaves the holder as it was.
                EXPECT_EQ(KeyOf(frame, c.conflict), take ? (Key{0, false, false, false}) : otherBefore);
                EXPECT_EQ(frame.GetLastCleared(), take ? IndexOf(frame, c.conflict) : 7);
            } else if (c.changed) {
                EXPECT_EQ(frame.GetLastCleared(), -1);
            }
        }
    }
    ShortcutTable frame(ShortcutTable::Kind_Frame);
    // The index one past the last entry is accepted as input and reported as no change.
    EXPECT_FALSE(frame.CheckKey(frame.GetEntries().size(), 'Q', false, false, false).changed);
}

TEST(ShortcutKeyCheck, DialogInputsGiveKeyCodes) {
    struct Case {
        const char* what;
        int choice;
        const char* text;
        int code;
    };
    // Choice 0 means that the text field decides: its first character is used in upper case, and
    // empty text gives 0, no key. Choices 1 to 29 name a key and ignore the text. Anything outside
    // that range, such as 30 or -1, falls back to the text.
    const Case cases[] = {
        {"lower-case q", 0, "q", 'Q'},
        {"first character only", 0, "ab", 'A'},
        {"empty text removes the key", 0, "", 0},
        {"digit", 0, "7", '7'},
        {"F1 ignores the text", 1, "x", WXK_F1},
        {"F12", 12, "", WXK_F12},
        {"LEFT", 13, "", WXK_LEFT},
        {"RIGHT", 14, "", WXK_RIGHT},
        {"SPACE", 15, "", ' '},
        {"ESCAPE", 16, "", WXK_ESCAPE},
        {"ENTER", 17, "", WXK_RETURN},
        {"NUM 0", 18, "", WXK_NUMPAD0},
        {"NUM 9", 27, "", WXK_NUMPAD9},
        {"HOME", 28, "", WXK_HOME},
        {"END", 29, "", WXK_END},
        {"choice out of range falls back to the text", 30, "z", 'Z'},
        {"negative choice", -1, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShortcutKeyFromInputs(c.choice, c.text), c.code);
        // Only the listed keys map back to their own choice. Choice 0 and values out of range are
        // left out because they name no key.
        if (c.choice > 0 && c.choice < kShortcutKeyChoiceCount) {
            EXPECT_EQ(ShortcutChoiceIndex(c.code), c.choice);
        }
    }
    // Codes that are not in the list, including -1, lead back to choice 0, where the text field
    // applies.
    EXPECT_EQ(ShortcutChoiceIndex('Q'), 0);
    EXPECT_EQ(ShortcutChoiceIndex(-1), 0);
}

TEST(AboutTexts, AboutTextShowsTheLinkedVersions) {
    AboutFacts facts;
    // Three gigabytes and one byte: the text shows whole megabytes, so the extra byte is dropped
    // and 3072 remains.
    facts.freeMemoryBytes = (3LL << 30) + 1;
    facts.osDescription = "TestOS 1";
    facts.processorCount = 6;
    facts.initTimeParallelMs = 12;
    facts.initTimeTotalMs = 34;
    const wxString text = BuildAboutText(facts);
    // The null escape character switches off wxSplit's treatment of backslashes. The final line
    // feed yields an empty last element, which is why the last two text lines are found at size -
    // 3 and size - 2.
    const wxArrayString lines = wxSplit(text, '\n', '\0');
    // An ASSERT, because the lines below index into the array and would run past its end if the
    // text were short.
    ASSERT_GE(lines.size(), 14u);
    EXPECT_TRUE(text.EndsWith("\n"));
    EXPECT_TRUE(lines[0].StartsWith("Morvalen4 ver "));
    EXPECT_EQ(lines[1], "Powered by " + wxGetLibraryVersionInfo().GetVersionString());
    EXPECT_EQ(lines[2], "running under TestOS 1");
    EXPECT_EQ(lines[3], "free memory 3072 MB");
    EXPECT_EQ(lines[4], "core number 6");
    EXPECT_EQ(lines[5], "");
    // The expected versions come from the linked libraries at run time, so an update of a library
    // does not break the test.
    EXPECT_EQ(lines[6], wxString("zlib Version:") + zlibVersion());
    EXPECT_EQ(lines[7], wxString("libpng Version:") + png_get_libpng_ver(nullptr));
    EXPECT_NE(
        text.Find(wxString("Lua Version:") + LUA_VERSION_MAJOR "." LUA_VERSION_MINOR "." LUA_VERSION_RELEASE),
        wxNOT_FOUND);
    EXPECT_EQ(*lua_version(nullptr), LUA_VERSION_NUM) << "linked Lua is the one of the headers";
    EXPECT_NE(text.Find("OpenExr Version:3."), wxNOT_FOUND);
    EXPECT_NE(text.Find("OpenVDB Version:"), wxNOT_FOUND);
    EXPECT_EQ(text.Find("OpenGL Version:"), wxNOT_FOUND) << "no context has filled the record";
    EXPECT_EQ(lines[lines.size() - 3], "InitializeTimeParallell:12");
    EXPECT_EQ(lines[lines.size() - 2], "InitializeTimeTotal:34");

    // A negative amount stands for an unknown one and must not be printed as a number. The line
    // feeds around the searched texts make sure that whole lines match.
    facts.freeMemoryBytes = -1;
    facts.glVersion = "4.5 (Compatibility Profile)";
    facts.glRenderer = "soft";
    const wxString unknown = BuildAboutText(facts);
    EXPECT_NE(unknown.Find("\nfree memory Unknown MB\n"), wxNOT_FOUND);
    EXPECT_NE(unknown.Find("\nOpenGL Version:4.5 (Compatibility Profile) (soft)\n"), wxNOT_FOUND);
}

TEST(AboutTexts, StatusTextNamesUndefinedTimeouts) {
    const wxString warning = "!!) Heavy rendering may fails. See Manuals about window timeout.";
    struct Case {
        const char* what;
        int hung, tdr;
        wxString expected;
    };
    // The value -1 means that a time-out is not defined. The warning belongs to HungAppTimeout
    // alone: with both undefined it still appears once, after that line, and a defined TdrDelay
    // does not suppress it. Defined values are written with "= ", undefined ones with " : ".
    const Case cases[] = {
        {"both undefined", -1, -1,
         "Current Directory = /w\nRegistry: HungAppTimeout : undefined\n" + warning +
             "\nRegistry: TdrDelay : undefined\n"},
        {"hang time-out undefined", -1, 8,
         "Current Directory = /w\nRegistry: HungAppTimeout : undefined\n" + warning +
             "\nRegistry: TdrDelay= 8\n"},
        {"both defined: no warning", 5000, 8,
         "Current Directory = /w\nRegistry: HungAppTimeout= 5000\nRegistry: TdrDelay= 8\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BuildStatusInfoText("/w", c.hung, c.tdr), c.expected);
    }
}

namespace {

// Starts from an empty scene and an empty text list, so the exact counts in the test below come
// from the parsed project alone.
class ShortcutProjectTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        // The base set-up goes first because the lines after it already use the global controls.
        GlobalsFixture::SetUp();
        gSceneObjCtrl->Clear();
        gTextDataCtrl->Clear();
    }
};

} // namespace

// A hand-written project whose "Frame" section lacks its end line: the
// section ends at the first line of another owner, which is read for what it
// is, so the scene objects, the named text, the "Text" section and the time
// settings after it all load, and the next save writes them again.
TEST_F(ShortcutProjectTest, SectionWithoutEndLineStopsAtTheNextOwnersLine) {
    // Duplicate has a name but no number line; the next line belongs to SceneObjCtrl. That line
    // has to end the section and still be passed on to its own owner, otherwise the light would be
    // lost.
    const wxString project = "Shortcut::Frame\n"
                             "Delete\n"
                             "1 1 0 88\n"
                             "Duplicate\n"
                             "SceneObjCtrl::New::LightSource_cls::ANY::Key Light\n"
                             "SceneObjCtrl::New::Camera_cls::ANY::Camera\n"
                             "TextDataCtrl::New::Notes\n"
                             "Shortcut::Text\n"
                             "Kill Line\n"
                             "0 1 0 75\n"
                             "Shortcut::Close\n"
                             "TimeCtrl::SetFrameMax::50\n";
    testutil::LogCapture log;
    ProjectReader_cls::ParseText(project);
    // The record quotes the line that ended the section, so the user can find the place in the
    // file; exactly one such record is expected.
    EXPECT_EQ(log.Count("has no end line \"Shortcut::Close\"; it ends before "
                        "\"SceneObjCtrl::New::LightSource_cls::ANY::Key Light\""),
              1);
    EXPECT_EQ(log.Count("not understood"), 1) << "only the name without its number line";
    EXPECT_EQ(KeyOf(*gShortcutFrame, "Delete"), (Key{'X', true, true, false}));
    EXPECT_EQ(KeyOf(*gShortcutFrame, "Duplicate"), (Key{'D', true, false, false})) << "kept";
    EXPECT_EQ(KeyOf(*gShortcutText, "Kill Line"), (Key{'K', false, true, false}));
    // Both objects count, including "Key Light", whose line is the one that closed the shortcut
    // section. The ASSERT comes before the lookups by name.
    ASSERT_EQ(gSceneObjCtrl->mRoot.GetChildCount(), 2);
    EXPECT_NE(gSceneObjCtrl->mRoot.FindByName("Key Light"), nullptr);
    EXPECT_NE(gSceneObjCtrl->mRoot.FindByName("Camera"), nullptr);
    ASSERT_EQ(gTextDataCtrl->GetCount(), 1u);
    EXPECT_EQ(gTimeCtrl->GetFrameMax(), 50);

    // The next save holds them all, and both sections with their end lines.
    const wxString saved = BuildProjectText();
    EXPECT_NE(saved.Find("SceneObjCtrl::New::LightSource_cls::ANY::Key Light\n"), wxNOT_FOUND);
    EXPECT_NE(saved.Find("SceneObjCtrl::New::Camera_cls::ANY::Camera\n"), wxNOT_FOUND);
    EXPECT_NE(saved.Find("TextDataCtrl::New::Notes\n"), wxNOT_FOUND);
    // The changed Delete key was read before the section broke off, and it has to reach the saved
    // text in the normal two-line form.
    EXPECT_NE(saved.Find("Delete\n1 1 0 88\n"), wxNOT_FOUND);
    int closes = 0;
    for (size_t at = saved.find("Shortcut::Close"); at != wxString::npos;
         at = saved.find("Shortcut::Close", at + 1))
        ++closes;
    // One for each shortcut table. The source had a single end line, so the second shows that
    // saving restores the one the Frame section lacked.
    EXPECT_EQ(closes, 2);
}
