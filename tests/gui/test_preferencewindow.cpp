// The preferences window, the shortcut-change dialog and the About box with
// real widgets: edits go through the undo history, templates change only
// their table, and a key already held in the same scope is refused.
#include <algorithm>
#include <dlfcn.h>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/hyperlink.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>

#include "app/clsaboutbox.h"
#include "app/clsmaincontroller.h"
#include "app/clspreference.h"
#include "app/clspreferencegui.h"
#include "app/clsshortcutchangedialog.h"
#include "widgetctrl/clsshortcuttable.h"
#include "common/globalsfixture.h"
#include "common/guitestutil.h"
#include "common/usermessages.h"
#include "core/clsundohistory.h"
#include "panel/clsmultiinputpanel.h"
#include "widgetctrl/clsatoicomboctrl.h"
#include "widgetctrl/clswxlistctrlex.h"

namespace {

// Whether the toolkit has put the window on the screen.
bool IsMapped(wxWindow* window) {
    using GetMapped = int (*)(void*);
    // Looks the function up among the libraries already loaded into the process, so no toolkit
    // header is needed here. The static keeps the pointer after the first call; if the symbol is
    // absent it stays null and the helper answers false for every window.
    static const auto getMapped = reinterpret_cast<GetMapped>(dlsym(RTLD_DEFAULT, "gtk_widget_get_mapped"));
    // The two checks come first because a window without a native handle cannot be asked, and such
    // a window counts as not mapped.
    return getMapped && window->GetHandle() && getMapped(window->GetHandle()) != 0;
}

// Returns the position of the first entry with this name. A missing name records a test failure
// but still returns 0, because an ASSERT cannot be used in a function that returns a value; the
// caller then goes on with the first entry.
size_t IndexOf(const ShortcutTable& table, const wxString& name) {
    const std::vector<ShortcutEntry>& entries = table.GetEntries();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].mName == name) return i;
    ADD_FAILURE() << "no entry " << name;
    return 0;
}

// Fills the dialog's inputs as the user does.
void FillDialog(ShortcutChangeDialog_cls& dialog, int choice, const wxString& text, bool shift, bool ctrl,
                bool alt) {
    // The row numbers follow the dialog's own layout: row 1 the key choice, row 2 the text, rows 4
    // to 6 the modifiers. The casts below are unchecked, so a row added or moved in the dialog
    // must be matched here.
    MultiInputPanel_cls& p = *dialog.GetPanel();
    static_cast<AtoiComboCtrl_cls*>(p.GetRow(1).mainControl)->SetSelection(choice);
    // ChangeValue sends no text event, and setting a check box from code sends none either. The
    // table is therefore untouched until the dialog is accepted.
    static_cast<wxTextCtrl*>(p.GetRow(2).mainControl)->ChangeValue(text);
    static_cast<wxCheckBox*>(p.GetRow(4).mainControl)->SetValue(shift);
    static_cast<wxCheckBox*>(p.GetRow(5).mainControl)->SetValue(ctrl);
    static_cast<wxCheckBox*>(p.GetRow(6).mainControl)->SetValue(alt);
}

class PreferenceWindowTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        // The frame is released through Destroy in TearDown and not by the fixture's destructor,
        // so a plain pointer is enough.
        frame = new wxFrame(nullptr, wxID_ANY, "host", wxDefaultPosition, wxSize(400, 300),
                            wxDEFAULT_FRAME_STYLE, "frame");
        frame->Show();
        wxTheApp->SetTopWindow(frame);
        conflicts = std::make_unique<testutil::UserMessages>();
    }
    // The message hook goes first, since its callback may hold references to locals of a test body
    // that has already ended. Top-level windows are deleted only once events run, so the pump has
    // to come after Destroy and before the base class takes the globals away.
    void TearDown() override {
        conflicts.reset();
        // A test may never have opened the window, so both pointers are checked.
        if (gPreference && gPreference->mWindow) gPreference->mWindow->Destroy();
        frame->Destroy();
        testutil::PumpEvents(10);
        wxTheApp->SetTopWindow(nullptr);
        GlobalsFixture::TearDown();
    }
    // Opens the window through the global preference, as the program does. A null result only
    // records a failure here, and the calling test goes on with the null pointer.
    PreferenceGUI_cls* Window() {
        wxWindow* w = gPreference->ShowWindow();
        EXPECT_NE(w, nullptr);
        return static_cast<PreferenceGUI_cls*>(w);
    }
    wxFrame* frame = nullptr;
    // Answers the conflict question as each test says.
    std::unique_ptr<testutil::UserMessages> conflicts;
};

} // namespace

TEST_F(PreferenceWindowTest, OpensOnceAndShowsAgainAfterClosing) {
    PreferenceGUI_cls* w = Window();
    ASSERT_TRUE(w->IsShown());
    EXPECT_EQ(w->GetParent(), frame);
    wxNotebook* book = w->GetNotebook();
    ASSERT_EQ(book->GetPageCount(), 5u);
    const char* titles[] = {"Mouse", "Performance", "GL", "Shortcut", "Text Editor"};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(book->GetPageText(i), titles[i]);
    // The frame list must have one row per table entry, whatever the size of the table, while the
    // text list is held to a fixed four rows.
    EXPECT_EQ(w->GetFrameList()->GetItemCount(), static_cast<int>(gShortcutFrame->GetEntries().size()));
    EXPECT_EQ(w->GetTextList()->GetItemCount(), 4);
    // The toolkit marks a window shown again when its map arrives; close it
    // only once it is really on the screen, as a user does.
    ASSERT_TRUE(testutil::PumpUntil([&] { return IsMapped(w); }));
    w->Close();
    // The screen state changes only as events are handled, so the test waits for it instead of
    // checking right after Close.
    ASSERT_TRUE(testutil::PumpUntil([&] { return !IsMapped(w); }));
    EXPECT_FALSE(w->IsShown()) << "closing only hides";
    // Values changed meanwhile show when it opens again.
    gPreference->mPrefetchLength.SetValue("33");
    // Opening again must give back the same window object and reload its controls: the item was
    // changed behind the hidden window, so row 2 shows "33" only if the page was refreshed.
    EXPECT_EQ(Window(), w);
    EXPECT_TRUE(w->IsShown());
    EXPECT_EQ(static_cast<wxTextCtrl*>(w->GetPerformancePage()->GetRow(2).mainControl)->GetValue(), "33");
    // The value lives in the preference object and not in the window, so it is put back by hand.
    gPreference->mPrefetchLength.SetValue("10");
}

// An edit in a page is one undo step, lands in the list the configure file
// is written from, and undoing it restores the value and the widget.
TEST_F(PreferenceWindowTest, EditsAreUndoableAndReachTheConfigureList) {
    PreferenceGUI_cls* w = Window();
    // The item is held by reference, so each check reads its present value. The edit only alters
    // the control; the event named beside it is what tells the page that the user committed the
    // change.
    struct Case {
        const char* what;
        MultiInputPanel_cls* page;
        int row;
        ConfItem& item;
        std::function<void(wxWindow*)> edit;
        wxEventType event;
        const char* value;
    };
    const Case cases[] = {
        {"number", w->GetPerformancePage(), 0, gPreference->mMemoryLimitMB,
         [](wxWindow* c) { static_cast<wxTextCtrl*>(c)->ChangeValue("2048"); }, wxEVT_TEXT_ENTER, "2048"},
        {"check box", w->GetPerformancePage(), 4, gPreference->mRelativePath,
         [](wxWindow* c) { static_cast<wxCheckBox*>(c)->SetValue(true); }, wxEVT_CHECKBOX, "1"},
        {"choice", w->GetGLPage(), 0, gPreference->mGLDepthIndex,
         [](wxWindow* c) { static_cast<AtoiComboCtrl_cls*>(c)->SetSelection(1); }, wxEVT_COMBOBOX, "1"},
    };
    UndoHistory_cls& history = *gUndoHistory;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const wxString before = c.item.GetValue();
        wxString listBefore;
        // The whole text is kept, so the comparison after the undo also catches an entry that was
        // left behind or lost, not just a wrong value.
        gPreference->WriteBlock(listBefore);
        const int steps = history.GetCursor();
        wxWindow* control = c.page->GetRow(c.row).mainControl;
        ASSERT_NE(control, nullptr);
        c.edit(control);
        // The event carries the control's id and object, as a real one would. ProcessEvent returns
        // after the handlers have run, so the checks that follow need no pumping.
        wxCommandEvent event(c.event, control->GetId());
        event.SetEventObject(control);
        control->GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(c.item.GetValue(), c.value);
        EXPECT_EQ(history.GetCursor(), steps + 1);
        wxString list;
        gPreference->WriteBlock(list);
        // The key and value are searched for as one run of text, so a matching value under another
        // key does not pass.
        EXPECT_NE(list.Find(c.item.GetKey() + c.value), wxNOT_FOUND) << list;

        history.Undo();
        // Undo puts the item back, but the widgets are checked only after the loop, and those
        // checks need the queued refresh requests to have been worked off.
        gMainController->ProcessRequests();
        EXPECT_EQ(c.item.GetValue(), before);
        wxString listAfter;
        gPreference->WriteBlock(listAfter);
        EXPECT_EQ(listAfter, listBefore);
        history.Redo();
        EXPECT_EQ(c.item.GetValue(), c.value);
        // Takes the redone edit back, so the next case starts with this item at its old value and
        // the cursor where it stood before.
        history.Undo();
        gMainController->ProcessRequests();
    }
    // The refresh after the undo rewrote the widgets.
    EXPECT_EQ(static_cast<wxTextCtrl*>(w->GetPerformancePage()->GetRow(0).mainControl)->GetValue(), "1024");
    EXPECT_FALSE(static_cast<wxCheckBox*>(w->GetPerformancePage()->GetRow(4).mainControl)->GetValue());
}

// The "Emacs Like" template sets the text table's keys from its file alone:
// the undo history keeps what it held (only the choice itself is recorded).
TEST_F(PreferenceWindowTest, TextTemplatesChangeOnlyTheTextTable) {
    PreferenceGUI_cls* w = Window();
    UndoHistory_cls& history = *gUndoHistory;
    // Puts a step into the history before any template is chosen. With an empty list, the prefix
    // check below would hold whatever the templates did to the history.
    gPreference->mPrefetchLength.SetValueUndoable("11");
    const std::vector<wxString> undoBefore = history.GetUndoTexts();
    auto* combo = static_cast<AtoiComboCtrl_cls*>(w->GetTextRows()->GetRow(0).mainControl);
    // Setting the selection and then sending the event by hand stands for a user's pick. It also
    // allows the same index to be picked twice, which the second case needs.
    auto choose = [&](int index) {
        combo->SetSelection(index);
        wxCommandEvent event(wxEVT_COMBOBOX, combo->GetId());
        event.SetEventObject(combo);
        combo->GetEventHandler()->ProcessEvent(event);
    };
    ShortcutTable& text = *gShortcutText;
    // The index is looked up once and used for all cases, which relies on templates changing keys
    // and not the order of the entries.
    const size_t kill = IndexOf(text, "Kill Line");
    struct Case {
        const char* what;
        int choice;
        int killKey;  // key code of "Kill Line" afterwards
        int recorded; // undo steps: the choice, when it changed
    };
    // The cases build on one another. Choice 2 binds 'K' and records a step; choosing 2 again
    // records none; choice 0 records a step but leaves 'K' in place; choice 1 takes the key away,
    // leaving -1.
    const Case cases[] = {{"Emacs Like", 2, 'K', 1},
                          {"Emacs Like again", 2, 'K', 0},
                          {"Custom keeps keys", 0, 'K', 1},
                          {"Default", 1, -1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int steps = history.GetCursor();
        choose(c.choice);
        EXPECT_EQ(gPreference->mTextShortcutTemplate.GetInt(), c.choice);
        EXPECT_EQ(text.GetEntries()[kill].mKeyCode, c.killKey);
        EXPECT_EQ(history.GetCursor(), steps + c.recorded);
        const std::vector<wxString> undoNow = history.GetUndoTexts();
        // This must stop the test when it fails: std::equal reads as many elements from undoNow as
        // undoBefore has and would run past the end of a shorter list.
        ASSERT_GE(undoNow.size(), undoBefore.size());
        EXPECT_TRUE(std::equal(undoBefore.begin(), undoBefore.end(), undoNow.begin())) << "history kept";
        EXPECT_EQ(w->GetTextList()->GetItemText(static_cast<long>(kill), 3), text.GetRowTexts(kill)[3]);
    }
    // The earlier edit must still be in force, which shows that no template rolled the history
    // back.
    EXPECT_EQ(gPreference->mPrefetchLength.GetValue(), "11");
    gPreference->mPrefetchLength.SetValue("10");
    gPreference->mTextShortcutTemplate.SetValue("1");
}

// The dialog's OK path: a key another command of a shared scope holds is
// taken only when the question is answered yes.
TEST_F(PreferenceWindowTest, DialogRefusesAKeyHeldInTheSameScope) {
    struct Case {
        const char* what;
        const char* entry;
        int choice;
        const char* text;
        bool shift, ctrl, alt;
        bool answer;
        bool changed;
        int questions;
        int code; // key code of the entry afterwards
        int copyKeyCode;
    };
    // With choice 0 the text names the key, and a lower-case letter is stored as its capital.
    // Taking Ctrl-C for "Info" with a yes leaves "Copy Key" at 0. In the last case the entry
    // already holds Ctrl-C itself, so nothing is asked and Accept reports no change.
    const Case cases[] = {
        {"lower-case q binds Q", "Info", 0, "q", false, true, false, false, true, 0, 'Q', 'C'},
        {"key of Copy Key, answered no", "Info", 0, "c", false, true, false, false, false, 1, WXK_F1, 'C'},
        {"key of Copy Key, answered yes", "Info", 0, "c", false, true, false, true, true, 1, 'C', 0},
        {"special key", "Info", 12, "", true, true, false, false, true, 0, WXK_F12, 'C'},
        {"nothing removes the key without a question", "Delete", 0, "", false, false, false, false, true, 0,
         0, 'C'},
        {"unchanged", "Copy Key", 0, "c", false, true, false, true, false, 0, 'C', 'C'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh table for each case keeps an overwritten key from reaching the next one.
        ShortcutTable table(ShortcutTable::Kind_Frame);
        int questions = 0;
        // The callback refers to locals of this loop pass, so each pass installs its own before a
        // dialog can ask. It also counts the calls, which is how a case proves that no question
        // came up.
        conflicts->onAsk = [&](const UserMessage::Question& question) {
            ++questions;
            EXPECT_EQ(question.text, "Ctrl-C\nis already used in\n" +
                                         table.GetEntries()[IndexOf(table, "Copy Key")].mLabel +
                                         "\nOverwrite it ?\n");
            return c.answer ? UserMessage::Answer::Yes : UserMessage::Answer::No;
        };
        const size_t index = IndexOf(table, c.entry);
        auto* dialog = new ShortcutChangeDialog_cls(table, index, frame);
        EXPECT_EQ(dialog->GetTitle(), table.GetEntries()[index].mLabel);
        FillDialog(*dialog, c.choice, c.text, c.shift, c.ctrl, c.alt);
        // Accept is called directly, so no modal loop is needed; its result says whether the table
        // was changed.
        EXPECT_EQ(dialog->Accept(), c.changed);
        dialog->Destroy();
        EXPECT_EQ(questions, c.questions);
        EXPECT_EQ(table.GetEntries()[index].mKeyCode, c.code);
        EXPECT_EQ(table.GetEntries()[IndexOf(table, "Copy Key")].mKeyCode, c.copyKeyCode);
    }
}

TEST_F(PreferenceWindowTest, DialogShowsTheEntrysKey) {
    ShortcutTable table(ShortcutTable::Kind_Frame);
    struct Case {
        const char* entry;
        int choice;
        const char* text;
        bool shift, ctrl, alt;
    };
    // A letter key shows as choice 0 with its text, and a key from the list as its choice with
    // empty text. An entry without a key also gives choice 0, and only the empty text sets it
    // apart from a letter.
    const Case cases[] = {{"Open Project", 0, "O", false, true, false},
                          {"Status Info", 1, "", true, false, true},
                          {"Kill Line", 0, "", false, false, false}};
    ShortcutTable text(ShortcutTable::Kind_Text);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        ShortcutTable& t = wxString(c.entry) == "Kill Line" ? text : table;
        ShortcutChangeDialog_cls dialog(t, IndexOf(t, c.entry), frame);
        EXPECT_EQ(dialog.mKeyChoice.GetInt(), c.choice);
        EXPECT_EQ(dialog.mKeyText.GetValue(), c.text);
        EXPECT_EQ(dialog.mShift.GetInt() != 0, c.shift);
        EXPECT_EQ(dialog.mCtrl.GetInt() != 0, c.ctrl);
        EXPECT_EQ(dialog.mAlt.GetInt() != 0, c.alt);
        // The items above could be right while the control was never filled from them, so the text
        // control is read as well.
        EXPECT_EQ(static_cast<wxTextCtrl*>(dialog.GetPanel()->GetRow(2).mainControl)->GetValue(), c.text);
    }
}

// Activating a row runs the modal dialog; taking another command's key
// rewrites both rows.
TEST_F(PreferenceWindowTest, ActivatedRowOpensTheDialogAndRewritesBothRows) {
    PreferenceGUI_cls* w = Window();
    conflicts->onAsk = [](const UserMessage::Question&) { return UserMessage::Answer::Yes; };
    wxListCtrlEX* list = w->GetFrameList();
    const long info = static_cast<long>(IndexOf(*gShortcutFrame, "Info"));
    const long copy = static_cast<long>(IndexOf(*gShortcutFrame, "Copy Key"));
    int tries = 0;
    // Runs inside the dialog's own event loop and posts itself again until the dialog is found.
    // The count of 500 keeps it from posting itself forever if no dialog appears.
    std::function<void()> answer = [&] {
        // A dialog is in this list as soon as it is created, so IsModal is checked too: EndModal
        // is valid only once the modal loop has begun.
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* d = dynamic_cast<ShortcutChangeDialog_cls*>(top); d && d->IsModal()) {
                FillDialog(*d, 0, "c", false, true, false);
                d->EndModal(wxID_OK);
                return;
            }
        if (++tries < 500) wxTheApp->CallAfter(answer);
    };
    // Has to be posted before the event is sent, because ProcessEvent below does not return until
    // the dialog has been closed.
    wxTheApp->CallAfter(answer);
    wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
    event.SetEventObject(list);
    event.m_itemIndex = info;
    list->GetEventHandler()->ProcessEvent(event);
    EXPECT_EQ(gShortcutFrame->GetEntries()[static_cast<size_t>(info)].mKeyCode, 'C');
    EXPECT_EQ(gShortcutFrame->GetEntries()[static_cast<size_t>(copy)].mKeyCode, 0);
    EXPECT_EQ(list->GetItemText(info, 3), "C");
    EXPECT_EQ(list->GetItemText(info, 1), "ctrl");
    // "Copy Key" was not the activated row, so its cells change only if the row that lost its key
    // is rewritten too. A row without modifiers shows a single space in column 1, not an empty
    // text.
    EXPECT_EQ(list->GetItemText(copy, 3), "");
    EXPECT_EQ(list->GetItemText(copy, 1), " ");
}

TEST_F(PreferenceWindowTest, AboutBoxShowsTheTextWithLinkAndButton) {
    const wxString text = BuildAboutText(CollectAboutFacts(1, 2));
    EXPECT_NE(text.Find("\ncore number "), wxNOT_FOUND);
    EXPECT_NE(text.Find("\nrunning under " + wxGetOsDescription() + "\n"), wxNOT_FOUND);
    // The same box serves both the about text and the status text, so each is checked for its
    // label, link and button.
    for (const wxString& message : {text, BuildStatusInfoText("/", -1, -1)}) {
        auto* box = new AboutBox_cls(frame, "About", message);
        EXPECT_EQ(box->GetName(), "dialog");
        // Passing the box as parent limits the search to its children; otherwise a static text in
        // another window could be found.
        wxWindow* label = wxWindow::FindWindowByName("staticText", box);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetLabel(), message);
        ASSERT_NE(box->GetHyperlink(), nullptr);
        EXPECT_EQ(box->GetHyperlink()->GetURL(), kHomePageAddress);
        auto* ok = wxWindow::FindWindowById(wxID_OK, box);
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok->GetLabel(), "OK");
        box->Destroy();
    }
    // Destroy only marks the boxes for deletion, so events are run to delete them while their
    // parent frame still exists.
    testutil::PumpEvents(10);
}
