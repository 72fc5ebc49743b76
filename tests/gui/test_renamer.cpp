// The in-place rename box: opened over a label, typed into, committed by
// Enter or focus loss, dropped by Escape, closed at the next idle pass.
#include <gtest/gtest.h>

#include <vector>

#include <wx/frame.h>

#include "widgetctrl/clsshortcuttable.h"
#include "common/globalsfixture.h"
#include "common/guitestutil.h"
#include "widgetctrl/clsuifonts.h"
#include "panel/clswxpanelex.h"
#include "panel/clsrenamer.h"

namespace {

// Other test processes share the display and may take the focus at any
// moment; only the focus losses a test delivers itself reach the windows.
class RenamerTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        wxEvtHandler::AddFilter(&focusFilter);
        frame = new wxFrame(nullptr, wxID_ANY, "rename", wxDefaultPosition, wxSize(320, 200));
        panel = new wxPanelEX(frame);
        frame->Show();
        frame->Raise();
        testutil::PumpEvents(30);
    }
    void TearDown() override {
        renamer.DestroyEditor();
        frame->Destroy();
        testutil::PumpEvents(10);
        wxEvtHandler::RemoveFilter(&focusFilter);
        GlobalsFixture::TearDown();
    }
    // What an owning list does to open the box over a label.
    void Open(const wxString& label) {
        renamer.BeginRename(panel, label, wxPoint(8, 8), wxSize(160, 24));
        renamer.renaming = 1;
        renamer.BindEditorEvents([this](const wxString& text) { commits.push_back(text); });
        panel->mShortcutsOff = true;
        gShortcutFrame->SetSuspended(true);
    }
    // A key press delivered to the box's handlers; true when it was passed on
    // to the control.
    bool Key(int code, bool ctrl = false) {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = code;
        key.SetControlDown(ctrl);
        key.SetEventObject(renamer.editor.get());
        renamer.editor->GetEventHandler()->ProcessEvent(key);
        return key.GetSkipped();
    }
    void Enter() {
        wxCommandEvent e(wxEVT_TEXT_ENTER, renamer.editor->GetId());
        e.SetEventObject(renamer.editor.get());
        renamer.editor->GetEventHandler()->ProcessEvent(e);
    }
    void LoseFocus() {
        wxFocusEvent e(wxEVT_KILL_FOCUS, renamer.editor->GetId());
        e.SetEventObject(renamer.editor.get());
        focusFilter.allow = true;
        renamer.editor->GetEventHandler()->ProcessEvent(e);
        focusFilter.allow = false;
    }
    // Each key goes through the box's handlers; a key they pass on is typed
    // into the control.
    void Type(const char* text) {
        for (const char* c = text; *c; ++c) {
            const int code = (*c >= 'a' && *c <= 'z') ? *c - 'a' + 'A' : *c;
            ASSERT_TRUE(Key(code)) << *c;
            wxKeyEvent typed(wxEVT_CHAR);
            typed.m_keyCode = *c;
            typed.m_uniChar = static_cast<wxChar>(*c);
            renamer.editor->EmulateKeyPress(typed);
        }
    }
    void ExpectClosed() {
        EXPECT_FALSE(renamer.editor);
        EXPECT_FALSE(renamer.renaming);
        EXPECT_FALSE(renamer.done);
        EXPECT_FALSE(panel->mShortcutsOff);
        EXPECT_FALSE(gShortcutFrame->IsSuspended());
    }

    wxFrame* frame = nullptr;
    wxPanelEX* panel = nullptr;
    Renamer_cls renamer;
    std::vector<wxString> commits;
    testutil::KeepFocusFilter focusFilter;
};

TEST_F(RenamerTest, OpensOverTheLabelWithTheWholeNameSelected) {
    Open("Camera");
    wxTextCtrl* box = renamer.editor.get();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetParent(), panel);
    EXPECT_EQ(box->GetName(), "text");
    EXPECT_EQ(box->GetValue(), "Camera");
    EXPECT_TRUE(box->HasFlag(wxTE_PROCESS_ENTER));
    EXPECT_EQ(box->GetPosition(), wxPoint(8, 8));
    long from = -1, to = -1;
    box->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 6);
    EXPECT_EQ(box->GetFont(), UiFont(1));

    // Opening again replaces the box instead of leaving one behind.
    Open("Light");
    EXPECT_NE(renamer.editor.get(), nullptr);
    EXPECT_EQ(renamer.editor->GetValue(), "Light");
    size_t boxes = 0;
    for (wxWindow* w : panel->GetChildren())
        boxes += w->GetName() == "text";
    EXPECT_EQ(boxes, 1u);
}

TEST_F(RenamerTest, TypedNameIsCommittedOnceByEnterAndTheBoxClosesAtIdle) {
    Open("Camera");
    Type("Lamp");
    EXPECT_EQ(renamer.editor->GetValue(), "Lamp");
    Enter();
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0], "Lamp");
    EXPECT_TRUE(renamer.done);
    // Still open until the idle pass; a later focus loss commits nothing more.
    EXPECT_TRUE(renamer.editor);
    LoseFocus();
    EXPECT_EQ(commits.size(), 1u);

    renamer.FinishRename(panel, panel);
    ExpectClosed(); // frame shortcuts work again
}

TEST_F(RenamerTest, EscapeDropsTheNameAndClosingCommitsNothing) {
    Open("Camera");
    Type("Lamp");
    EXPECT_TRUE(Key(WXK_ESCAPE)); // Escape itself is not a "Text" command
    EXPECT_TRUE(renamer.done);
    LoseFocus();
    // The owner's idle pass keeps the box until the rename is done; this one is.
    renamer.FinishRename(panel, panel);
    testutil::PumpEvents(30);
    EXPECT_TRUE(commits.empty());
    ExpectClosed();
}

TEST_F(RenamerTest, FocusLossCommitsAndIdleBeforeThatChangesNothing) {
    Open("Camera");
    renamer.FinishRename(panel, panel); // not done: nothing happens
    ASSERT_TRUE(renamer.editor);
    EXPECT_TRUE(renamer.renaming);
    EXPECT_TRUE(panel->mShortcutsOff);
    EXPECT_TRUE(gShortcutFrame->IsSuspended());

    renamer.editor->ChangeValue("Key Light");
    LoseFocus();
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0], "Key Light");
    renamer.FinishRename(panel, panel);
    ExpectClosed();
}

TEST_F(RenamerTest, TextTableKeysEditTheLineAndOtherKeysReachTheBox) {
    Open("Point Light");
    wxTextCtrl* box = renamer.editor.get();
    box->SetInsertionPoint(5);
    EXPECT_FALSE(Key(WXK_HOME));
    EXPECT_EQ(box->GetInsertionPoint(), 0);
    EXPECT_FALSE(Key(WXK_END));
    EXPECT_EQ(box->GetInsertionPoint(), 11);
    EXPECT_FALSE(Key('A', true));
    long from = -1, to = -1;
    box->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 11);
    EXPECT_TRUE(Key('A'));
    EXPECT_TRUE(Key(WXK_RETURN));
    EXPECT_TRUE(commits.empty()); // the key alone commits nothing; the control's Enter does

    // "Kill Line" has no default key; bound, it cuts from the caret to the end.
    const std::vector<ShortcutEntry>& entries = gShortcutText->GetEntries();
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].mCommandId == 72) gShortcutText->SetEntryKey(i, 'K', false, true, false);
    box->SetInsertionPoint(5);
    EXPECT_FALSE(Key('K', true));
    EXPECT_EQ(box->GetValue(), "Point");
    EXPECT_FALSE(renamer.done);
}

TEST_F(RenamerTest, BoxThatGoesWithItsParentIsForgotten) {
    auto* list = new wxPanel(panel);
    renamer.BeginRename(list, "Camera", wxPoint(0, 0), wxSize(100, 20));
    ASSERT_TRUE(renamer.editor);
    list->Destroy();
    EXPECT_FALSE(renamer.editor);
    renamer.DestroyEditor(); // nothing left to destroy
}

} // namespace
