// Key presses in panels and the main window become queued menu commands or
// ribbon-tool clicks; the shortcut lists and menu items show the keys.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/ribbon/toolbar.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "widgetctrl/clsshortcuttable.h"
#include "common/globalsfixture.h"
#include "common/guitestutil.h"
#include "widgetctrl/clswxlistctrlex.h"

namespace {

// Each modifier has its own bit, so they combine with |: C | S is 3, and Key() then finds the S
// and C bits set and the A and M bits clear.
enum { S = 1, C = 2, A = 4, M = 8 };

// One command event as a handler received it. Equality covers the receiver, the event type and the
// id, so comparing two vectors of these also checks the number and order of events.
struct Seen {
    wxString where;
    wxEventType type;
    int id;
    bool operator==(const Seen& o) const { return where == o.where && type == o.type && id == o.id; }
};

// GoogleTest finds this by argument-dependent lookup when an EXPECT_EQ on the recorded events
// fails, so it has to stay in the namespace of Seen.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
    const char* type = s.type == wxEVT_MENU                             ? "menu"
                       : s.type == wxEVT_RIBBONTOOLBAR_CLICKED          ? "click"
                       : s.type == wxEVT_RIBBONTOOLBAR_DROPDOWN_CLICKED ? "drop-down"
                                                                        : "other";
    return os << s.where.ToStdString() << " " << type << " " << s.id;
}

// The key code has no setter and is written to the public field. All four modifiers are set from
// the mask, so a bit that is absent means the modifier is up.
wxKeyEvent Key(int code, int mods) {
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = code;
    event.SetShiftDown(mods & S);
    event.SetControlDown(mods & C);
    event.SetAltDown(mods & A);
    event.SetMetaDown(mods & M);
    return event;
}

// The frame and its named panels carry handlers that append to one shared list. A test calls
// Press(), which empties the list, offers a key to the shortcut table and runs the pending events;
// the list then tells which window received which command.
class KeyDispatchTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, "keys");
        // The recorder below and Window() both rely on this default name of a wxFrame. A failed
        // assertion here leaves SetUp() before any panel exists, and GoogleTest then skips the
        // test body.
        ASSERT_EQ(frame->GetName(), "frame");
        for (const char* name : {"VIEW3D", "PROPERTY", "CONSOLE", "TEXT_EDITOR", "TIMELINE"}) {
            auto* panel =
                new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, name);
            // The panel keeps its menu commands, as a panel that handles them does.
            panel->Bind(wxEVT_MENU, [this, name](wxCommandEvent& e) {
                // Without e.Skip() the event ends here. If it were skipped, a menu command would
                // climb on to the frame's recorder and be listed twice. The captured name points
                // to a string literal, so it outlives the loop.
                seen.push_back({name, e.GetEventType(), e.GetId()});
            });
        }
        // The panels bind only wxEVT_MENU, so a ribbon event sent to one of them would propagate
        // up to this recorder and be listed under "frame".
        auto record = [this](wxCommandEvent& e) { seen.push_back({"frame", e.GetEventType(), e.GetId()}); };
        frame->Bind(wxEVT_MENU, record);
        frame->Bind(wxEVT_RIBBONTOOLBAR_CLICKED, record);
        frame->Bind(wxEVT_RIBBONTOOLBAR_DROPDOWN_CLICKED, record);
    }
    void TearDown() override {
        // Destroy() only schedules the deletion of a top-level window. The events pumped next let
        // it happen while the fixture, which the handlers point to, still exists.
        frame->Destroy();
        testutil::PumpEvents(10);
        GlobalsFixture::TearDown();
    }
    wxWindow* Window(const wxString& name) {
        return name == "frame" ? static_cast<wxWindow*>(frame) : frame->FindWindow(name);
    }
    // Hands the key to the table as the window's key hook does and delivers
    // whatever it queued.
    bool Press(const wxString& window, int code, int mods) {
        seen.clear();
        wxWindow* target = Window(window);
        // An ASSERT_ macro cannot be used in a function that returns a value, so an unknown window
        // name is reported with EXPECT_NE.
        EXPECT_NE(target, nullptr) << window;
        const bool dispatched = gShortcutFrame->ProcessKeyEvent(Key(code, mods), target);
        // Queued commands reach their handlers only when pending events are processed; without
        // this call the list would still be empty when the test compares it.
        wxTheApp->ProcessPendingEvents();
        return dispatched;
    }
    // Owned by wxWidgets, together with its child windows; it is released through Destroy() and
    // not by delete.
    wxFrame* frame = nullptr;
    std::vector<Seen> seen;
};

} // namespace

TEST_F(KeyDispatchTest, KeysBecomeMenuCommandsOrRibbonClicks) {
    struct Case {
        const char* what;
        const char* window;
        int code;
        int mods;
        std::vector<Seen> expected; // empty: nothing dispatched
    };
    // Several rows differ in one thing only. Ctrl+X gives 6030 in VIEW3D but nothing in PROPERTY
    // or the frame, which shows the scope; 'O' gives 5005 with C but nothing with C | S, which
    // shows that an extra Shift spoils the match.
    const Case cases[] = {
        {"Ctrl+Z in the main window clicks Undo",
         "frame",
         'Z',
         C,
         {{"frame", wxEVT_RIBBONTOOLBAR_CLICKED, 5010}}},
        {"Meta plays no part", "frame", 'Z', C | M, {{"frame", wxEVT_RIBBONTOOLBAR_CLICKED, 5010}}},
        {"Ctrl+O opens", "frame", 'O', C, {{"frame", wxEVT_RIBBONTOOLBAR_CLICKED, 5005}}},
        {"Shift+A drops the Add menu down",
         "frame",
         'A',
         S,
         {{"frame", wxEVT_RIBBONTOOLBAR_DROPDOWN_CLICKED, 5016}}},
        {"a ribbon command travels on from a panel", "VIEW3D", 'Z', C, {}},
        {"Delete in the 3D view is its menu command", "VIEW3D", 'X', C, {{"VIEW3D", wxEVT_MENU, 6030}}},
        {"Delete is scoped away from the property panel", "PROPERTY", 'X', C, {}},
        {"and from the main window", "frame", 'X', C, {}},
        {"X alone in the 3D view", "VIEW3D", 'X', 0, {{"VIEW3D", wxEVT_MENU, 6108}}},
        {"X alone in the timeline", "TIMELINE", 'X', 0, {}},
        {"an unscoped menu command from a panel", "PROPERTY", WXK_F5, 0, {{"PROPERTY", wxEVT_MENU, 6011}}},
        {"an unscoped menu command from the main window", "frame", WXK_F5, 0, {{"frame", wxEVT_MENU, 6011}}},
        {"modifiers are exact", "frame", 'O', C | S, {}},
        {"the console keeps its keys", "CONSOLE", 'O', C, {}},
        {"the console keeps panel keys", "CONSOLE", WXK_F2, S, {}},
        {"the text editor keeps its keys", "TEXT_EDITOR", WXK_F5, 0, {}},
    };
    for (const Case& c : cases) {
        const bool dispatched = Press(c.window, c.code, c.mods);
        // The return value and the delivered events are checked apart, so a key reported as
        // handled without a command, or the reverse, fails.
        EXPECT_EQ(dispatched, !c.expected.empty()) << c.what;
        EXPECT_EQ(seen, c.expected) << c.what;
    }
}

TEST_F(KeyDispatchTest, NothingIsDispatchedWhileSuspended) {
    // Both keys pressed here are dispatched in the test above, so their refusal can only come from
    // the suspension.
    gShortcutFrame->SetSuspended(true);
    EXPECT_FALSE(Press("frame", 'Z', C));
    EXPECT_FALSE(Press("VIEW3D", 'X', C));
    // Press() clears the list each time, so this looks at the second press alone; the first is
    // covered by its return value.
    EXPECT_TRUE(seen.empty());
    gShortcutFrame->SetSuspended(false);
    EXPECT_TRUE(Press("VIEW3D", 'X', C));
    EXPECT_EQ(seen.size(), 1u);
}

// The controls a key is typed into, whatever the toolkit's class of them,
// against those that only click or pick.
TEST_F(KeyDispatchTest, ControlsThatTakeTextAreKnownByWhatTheyAre) {
    const wxString items[] = {"one", "two"};
    struct Case {
        const char* what;
        // The controls are children of the frame and are deleted with it, so the table holds plain
        // pointers.
        wxWindow* window;
        bool takesText;
    };
    // The two combo boxes share a class and differ only in wxCB_READONLY, so the class alone
    // cannot decide the answer. A null window must be answered with false.
    const Case cases[] = {
        {"a text field", new wxTextCtrl(frame, wxID_ANY), true},
        {"a multi-line field",
         new wxTextCtrl(frame, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE), true},
        {"rich text", new wxRichTextCtrl(frame, wxID_ANY), true},
        {"a combo box with an edit field",
         new wxComboBox(frame, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 2, items), true},
        {"a read-only combo box",
         new wxComboBox(frame, wxID_ANY, "one", wxDefaultPosition, wxDefaultSize, 2, items, wxCB_READONLY),
         false},
        {"a spin control", new wxSpinCtrl(frame, wxID_ANY), true},
        {"a spin control of fractions", new wxSpinCtrlDouble(frame, wxID_ANY), true},
        {"a button", new wxButton(frame, wxID_ANY, "b"), false},
        {"a choice", new wxChoice(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 2, items), false},
        {"a panel", Window("PROPERTY"), false},
        {"no window", nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortcutTable::TakesText(c.window), c.takesText) << c.what;
}

TEST_F(KeyDispatchTest, MenuItemsCarryLabelsKeysAndIcons) {
    wxMenu menu;
    gShortcutFrame->AppendMenuItem(menu, 6011, "");
    gShortcutFrame->AppendMenuItem(menu, 6030, "wxART_CLEAR");
    gShortcutFrame->AppendMenuItem(menu, 7777, ""); // no command: the item is kept
    gShortcutFrame->AppendCheckMenuItem(menu, 6097, true);
    gShortcutFrame->AppendCheckMenuItem(menu, 6098, false);
    ASSERT_EQ(menu.GetMenuItemCount(), 5u);

    struct Case {
        int id;
        const char* label;
        wxItemKind kind;
        bool checked;
        bool icon;
    };
    // The label and its key are separated by a tab, the form in which wxWidgets reads an
    // accelerator. GetItemLabel() returns both parts, so the key text is compared too.
    const Case cases[] = {
        {6011, "Clear Cache Texture\tF5", wxITEM_NORMAL, false, false},
        {6030, "Delete\tCtrl-X", wxITEM_NORMAL, false, true},
        {6097, "Numerical Panel\tAlt-N", wxITEM_CHECK, true, false},
        {6098, "Panel Mange Buttons\tAlt-Shift-N", wxITEM_CHECK, false, false},
    };
    for (const Case& c : cases) {
        wxMenuItem* item = menu.FindItem(c.id);
        ASSERT_NE(item, nullptr) << c.id;
        EXPECT_EQ(item->GetItemLabel(), c.label) << c.id;
        EXPECT_EQ(item->GetHelp(), "") << c.id;
        EXPECT_EQ(item->GetKind(), c.kind) << c.id;
        // The checked state has a meaning only for checkable items; for the others the table's
        // value is a filler.
        if (c.kind == wxITEM_CHECK) {
            EXPECT_EQ(item->IsChecked(), c.checked) << c.id;
        }
        EXPECT_EQ(item->GetBitmap().IsOk(), c.icon) << c.id;
    }
    EXPECT_NE(menu.FindItem(7777), nullptr);
}

TEST_F(KeyDispatchTest, ShortcutListShowsEveryEntryAndRefreshesRows) {
    auto* list = new wxListCtrlEX(frame);
    gShortcutFrame->FillList(*list);
    const std::vector<ShortcutEntry>& entries = gShortcutFrame->GetEntries();
    ASSERT_EQ(list->GetColumnCount(), 5);
    ASSERT_EQ(list->GetItemCount(), static_cast<int>(entries.size()));

    int width = 0;
    for (int col = 0; col < 5; ++col) {
        wxListItem column;
        // GetColumn() fills in only the fields named in the mask, so the text and the alignment
        // have to be requested first.
        column.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT);
        ASSERT_TRUE(list->GetColumn(col, column));
        EXPECT_EQ(column.GetText(), col == 4 ? "function" : "") << col;
        EXPECT_EQ(column.GetAlign(), col < 3 ? wxLIST_FORMAT_CENTRE : wxLIST_FORMAT_LEFT) << col;
        width += list->GetColumnWidth(col);
    }
    EXPECT_EQ(width, 380);

    auto rowTexts = [list](long row) {
        std::vector<wxString> texts;
        for (int col = 0; col < 5; ++col)
            texts.push_back(list->GetItemText(row, col));
        return texts;
    };
    // The sampled rows need at least 68 entries in the table.
    for (long row : {0L, 1L, 26L, 67L})
        EXPECT_EQ(rowTexts(row), gShortcutFrame->GetRowTexts(static_cast<size_t>(row))) << row;
    // Literal texts anchor the comparison above, which would also pass if the list and
    // GetRowTexts() shared the same mistake.
    EXPECT_EQ(rowTexts(1), (std::vector<wxString>{"shift", "ctrl", "alt", "P", "Open Recent"}));

    // A changed key shows only in the rows that are refreshed.
    gShortcutFrame->SetEntryKey(3, WXK_F9, false, true, false);
    // The flags after the key are shift, ctrl and alt, in the order of the first three columns:
    // true, false, false shows up below as "shift" in column 0 and a blank in column 1.
    gShortcutFrame->SetEntryKey(5, 'Q', true, false, false);
    gShortcutFrame->RefreshListRows(*list, 3);
    EXPECT_EQ(list->GetItemText(3, 3), "F9");
    EXPECT_EQ(list->GetItemText(3, 1), "ctrl");
    EXPECT_EQ(list->GetItemText(5, 3), "Z") << "row 5 not refreshed yet";
    // Here -1 stands for all rows, so row 5 now catches up with its changed key.
    gShortcutFrame->RefreshListRows(*list, -1);
    EXPECT_EQ(list->GetItemText(5, 3), "Q");
    EXPECT_EQ(list->GetItemText(5, 0), "shift");
    // A modifier that is not part of the key is shown as a single space, not as an empty string.
    EXPECT_EQ(list->GetItemText(5, 1), " ");

    // Rows the list does not have are left alone.
    gShortcutFrame->RefreshListRows(*list, 500);
    // The list is now one row shorter than the table, so a full refresh meets an entry without a
    // row; the final count shows that no row was added for it.
    list->DeleteItem(list->GetItemCount() - 1);
    gShortcutFrame->RefreshListRows(*list, -1);
    EXPECT_EQ(list->GetItemCount(), static_cast<int>(entries.size()) - 1);
}
