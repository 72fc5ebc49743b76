// Input rows bound to settings items: committed edits, clamping, typed
// arithmetic, undo, refresh, layout grouping and change hooks.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/clsmaincontroller.h"
#include "common/globalsfixture.h"
#include "common/guitestutil.h"
#include "common/usermessages.h"
#include "core/clsconflistcontainer.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"
#include "panel/clsmultiinputpanel.h"
#include "widgetctrl/clsatoicomboctrl.h"
#include "widgetctrl/clsatostextctrl.h"

namespace {

// Counts committed edits: its first hook operation runs after every apply.
class ApplyCounter : public HookItem_cls {
public:
    // Type() watches this count to learn that a commit has gone through, so it has to rise for
    // refused and unchanged input too.
    void OnHook1(wxCommandEvent&) override { ++count; }
    int count = 0;
};

// Binds one settings item of each kind the tests need to a shared list and gives them a frame to
// build panels in. Tests make a panel with MakePanel(), add rows, call BuildLayout() and commit
// through Type(). The starting values set here are the ones the expectations count on.
class InputRowTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        // The list name becomes part of each undo block, as in "ConfItemList::Begin::RowTest", so
        // renaming it breaks the texts compared below.
        list.SetListName("RowTest");
        // The third argument is the starting value and the fourth the refresh request that a
        // commit queues. Only this item names one, which is why the clamping test looks for
        // "VIEW3D" after editing it.
        list.AddItem(&angle, "Angle=", "90", "VIEW3D");
        list.AddItem(&count, "Count=", "0", "");
        list.AddItem(&ratio, "Ratio=", "0.5", "");
        // The number of components decides the number of controls in the row: three check boxes
        // here, two text fields for "Offset=".
        list.AddItem(&axes, "Axes=", "0 0 0", "");
        list.AddItem(&offset, "Offset=", "1.5 2.5", "");
        list.AddItem(&mode, "Mode=", "1", "");
        list.AddItem(&title, "Title=", "none", "");
        // Undo and redo replay settings blocks through the project dispatcher.
        ProjectReader_cls::SetOwnerList(ProjectOwner_SceneObjCtrl, &list);
        frame = new wxFrame(nullptr, wxID_ANY, "rows", wxDefaultPosition, wxSize(500, 600));
        frame->Show();
    }
    void TearDown() override {
        // Deleting the frame also destroys the panels in it. This comes first, while the items and
        // the hook object they were given still exist.
        delete frame;
        GlobalsFixture::TearDown();
    }
    // Types the text and presses Return, as the user does.
    void Type(wxWindow* control, const wxString& text) {
        // Works for text rows only. A failed ASSERT leaves just this helper, and the calling test
        // goes on.
        auto* t = dynamic_cast<AtoSTextCtrl_cls*>(control);
        ASSERT_NE(t, nullptr);
        // ChangeValue() sends no text event, so nothing is committed until the Return below.
        t->ChangeValue(text);
        // The key event is handed straight to the field's handler, so the field needs no keyboard
        // focus.
        wxKeyEvent key(wxEVT_CHAR);
        key.m_keyCode = WXK_RETURN;
        key.SetId(t->GetId());
        key.SetEventObject(t);
        // Read before the key is processed, so that the apply is noticed whether it runs at once
        // or only while events are pumped.
        const int before = applied.count;
        t->GetEventHandler()->ProcessEvent(key);
        // The count moves only for panels from MakePanel(), which installs the hook. For any other
        // panel this wait would run out and fail.
        ASSERT_TRUE(testutil::PumpUntil([&] { return applied.count > before; }));
    }
    // A nonzero skipUndo keeps the panel's edits out of the undo history. The frame owns the
    // panel.
    MultiInputPanel_cls* MakePanel(int skipUndo = 0) {
        auto* p = new MultiInputPanel_cls(frame, "Section", skipUndo);
        p->SetSize(400, 300);
        // The -1 makes the hook answer to every row, including rows added later.
        p->AddChangeHook(&applied, &HookItem_cls::OnHook1, wxEVT_TEXT_ENTER, -1, "applied");
        return p;
    }
    // Looks for an exact match and leaves the queue as it is. Clear the queue before an edit to be
    // sure that the request came from that edit.
    bool Queued(const wxString& request) const {
        for (const wxString& q : controller->mRequestQueue)
            if (q == request) return true;
        return false;
    }

    ConfListContainer_cls list;
    // The kind chooses the row's control and how typed text is read: numbers are evaluated, while
    // a text item keeps "2-3" as typed.
    ConfItem angle{ConfItemKind_Int};
    ConfItem count{ConfItemKind_Int};
    ConfItem ratio{ConfItemKind_Real};
    ConfItem axes{ConfItemKind_BoolVector};
    ConfItem offset{ConfItemKind_RealVector};
    ConfItem mode{ConfItemKind_Choice};
    ConfItem title{ConfItemKind_Text};
    wxFrame* frame = nullptr;
    ApplyCounter applied;
};

TEST_F(InputRowTest, ClampedIntegerRowStoresOneUndoStepAndQueuesItsRefresh) {
    MultiInputPanel_cls* panel = MakePanel();
    // The pending options are taken up by the next AddInputRow(), so they must be set before it.
    panel->pendingClamp = 1;
    panel->pendingMin = 1;
    panel->pendingMax = 180;
    const int row = panel->AddInputRow(&angle, "Angle");
    panel->BuildLayout();
    wxWindow* input = panel->GetRow(row).mainControl;
    ASSERT_NE(input, nullptr);
    auto* field = static_cast<AtoSTextCtrl_cls*>(input);
    EXPECT_EQ(field->mIntegerMode, 1);
    EXPECT_EQ(field->mLimitToRange, 1);

    // Drops what earlier steps queued, so the requests found below belong to this edit.
    controller->mRequestQueue.clear();
    Type(input, "500");
    // 500 lies above the maximum of 180, so 180 is stored, and the field is rewritten to match.
    EXPECT_EQ(angle.GetValue(), "180");
    EXPECT_EQ(field->GetValue(), "180");
    ASSERT_EQ(gUndoHistory->GetCount(), 1);
    EXPECT_EQ(gUndoHistory->GetCursor(), 1);
    // The redo text holds the clamped value, not the typed 500, and the block names only the item
    // that changed.
    EXPECT_EQ(gUndoHistory->GetRedoTexts()[0],
              "ConfItemList::Begin::RowTest\nAngle=180\nConfItemList::End\n");
    EXPECT_EQ(gUndoHistory->GetUndoTexts()[0], "ConfItemList::Begin::RowTest\nAngle=90\nConfItemList::End\n");
    EXPECT_TRUE(Queued("VIEW3D"));
    EXPECT_TRUE(Queued("CONSOLE"));

    Type(input, "2*3");
    EXPECT_EQ(angle.GetValue(), "6");
    EXPECT_EQ(gUndoHistory->GetCount(), 2);

    // The value went 90, 180, 6. Two undos step back to 180 and then 90, and the redo returns to
    // 180.
    gUndoHistory->Undo();
    EXPECT_EQ(angle.GetValue(), "180");
    gUndoHistory->Undo();
    EXPECT_EQ(angle.GetValue(), "90");
    gUndoHistory->Redo();
    EXPECT_EQ(angle.GetValue(), "180");
}

TEST_F(InputRowTest, TypedNumbersAreReadExactly) {
    MultiInputPanel_cls* panel = MakePanel();
    const int intRow = panel->AddInputRow(&count, "Count");
    const int realRow = panel->AddInputRow(&ratio, "Ratio");
    panel->BuildLayout();
    wxWindow* intField = panel->GetRow(intRow).mainControl;
    wxWindow* realField = panel->GetRow(realRow).mainControl;
    struct Case {
        const char* typed;
        const char* stored;
    };
    // The cases depend on their order, because refused text leaves the value of the case before:
    // "abc" keeps the 1000 from "1e3". 16777217 is 2^24 + 1, the first whole number that single
    // precision cannot hold.
    const Case intCases[] = {
        {"1234567", "1234567"},     // not rounded to six digits
        {"-5", "-5"},               // a plain negative number is a number
        {"16777217*1", "16777217"}, // arithmetic in double precision
        {"7/2", "3"},               // truncated toward zero
        {"-7/2", "-3"},
        {"1e3", "1000"},
        {"abc", "1000"}, // not a number at all: kept, and told
        {"2147483647", "2147483647"},
        {"9007199254740993", "2147483647"}, // beyond a 32-bit integer: kept, and told
    };
    // What the fields tell is taken here and counted.
    testutil::UserMessages told;
    for (const Case& c : intCases) {
        Type(intField, c.typed);
        EXPECT_EQ(count.GetValue(), c.stored) << c.typed;
    }
    // "letters" is refused and keeps the 7.5 that "10 - 2.5" gave.
    const Case realCases[] = {{"-0.25", "-0.25"}, {"1/4", "0.25"}, {"10 - 2.5", "7.5"}, {"letters", "7.5"}};
    for (const Case& c : realCases) {
        Type(realField, c.typed);
        EXPECT_EQ(ratio.GetValue(), c.stored) << c.typed;
    }
    // Three inputs were refused: "abc", the integer beyond 32 bits and "letters". Each is told
    // once.
    EXPECT_TRUE(testutil::PumpUntil([&] { return told.told.size() == 3; }, 3000)) << told.told.size();
}

TEST_F(InputRowTest, UnchangedCommitRecordsNoUndoButStillRefreshesTheConsole) {
    MultiInputPanel_cls* panel = MakePanel();
    const int row = panel->AddInputRow(&angle, "Angle");
    panel->BuildLayout();
    controller->mRequestQueue.clear();
    // 90 is already the stored value, so the commit runs but there is no change to undo.
    Type(panel->GetRow(row).mainControl, "90");
    EXPECT_EQ(gUndoHistory->GetCount(), 0);
    EXPECT_TRUE(Queued("CONSOLE"));

    // A panel that skips undo never records, also through ApplyAll.
    MultiInputPanel_cls* quiet = MakePanel(1);
    const int q = quiet->AddInputRow(&count, "Count");
    quiet->BuildLayout();
    Type(quiet->GetRow(q).mainControl, "42");
    // Without a Return the 43 stands only in the field; ApplyAll() is what stores it.
    static_cast<wxTextCtrl*>(quiet->GetRow(q).mainControl)->ChangeValue("43");
    quiet->ApplyAll();
    EXPECT_EQ(count.GetValue(), "43");
    EXPECT_EQ(gUndoHistory->GetCount(), 0);
}

TEST_F(InputRowTest, PendingOptionsApplyToTheNextRowOnly) {
    MultiInputPanel_cls* panel = MakePanel();
    // Unlike the pending options, the label width belongs to the panel and stays in force, so the
    // second row gets 80 as well.
    panel->labelWidth = 80;
    panel->pendingClamp = 1;
    panel->pendingMin = 0;
    panel->pendingMax = 10;
    panel->pendingStep = 0.5;
    panel->pendingChoices.Add("A");
    const int first = panel->AddInputRow(&count, "Count");
    const int second = panel->AddInputRow(&ratio, "Ratio");
    const MultiInputRow& a = panel->GetRow(first);
    const MultiInputRow& b = panel->GetRow(second);
    EXPECT_EQ(a.clamp, 1);
    EXPECT_DOUBLE_EQ(a.step, 0.5);
    EXPECT_EQ(a.choices.size(), 1u);
    // The second row shows the values the options fall back to: no clamp, -1 for both limits, step
    // 0 and no choices.
    EXPECT_EQ(b.clamp, 0);
    EXPECT_DOUBLE_EQ(b.minValue, -1.0);
    EXPECT_DOUBLE_EQ(b.maxValue, -1.0);
    EXPECT_DOUBLE_EQ(b.step, 0.0);
    EXPECT_TRUE(b.choices.empty());
    EXPECT_EQ(b.labelWidth, 80);
}

TEST_F(InputRowTest, VectorChoiceAndTextRows) {
    MultiInputPanel_cls* panel = MakePanel();
    const int axesRow = panel->AddInputRow(&axes, "X Y Z");
    const int offsetRow = panel->AddInputRow(&offset, "Offset");
    panel->pendingChoices.Add("Off");
    panel->pendingChoices.Add("On");
    panel->pendingChoices.Add("Auto");
    const int modeRow = panel->AddInputRow(&mode, "Mode");
    const int titleRow = panel->AddInputRow(&title, "Title");
    panel->BuildLayout();

    const MultiInputRow& ax = panel->GetRow(axesRow);
    // The label "X Y Z" is split at its spaces, one caption for each check box.
    ASSERT_EQ(ax.extraControls.size(), 3u);
    EXPECT_EQ(static_cast<wxCheckBox*>(ax.extraControls[2])->GetLabel(), "Z");
    // SetValue() sends no event. Only the third box reports a click below, so "1 0 1" shows that
    // the handler reads all the boxes and not just the one clicked.
    static_cast<wxCheckBox*>(ax.extraControls[0])->SetValue(true);
    static_cast<wxCheckBox*>(ax.extraControls[2])->SetValue(true);
    wxPostEvent(ax.extraControls[2]->GetEventHandler(),
                wxCommandEvent(wxEVT_CHECKBOX, ax.extraControls[2]->GetId()));
    ASSERT_TRUE(testutil::PumpUntil([&] { return axes.GetValue() == "1 0 1"; }));

    // Real vectors show "%f" after the layout and "%g" after a refresh.
    const MultiInputRow& off = panel->GetRow(offsetRow);
    ASSERT_EQ(off.extraControls.size(), 2u);
    EXPECT_EQ(static_cast<wxTextCtrl*>(off.extraControls[0])->GetValue(), "1.500000");
    panel->RefreshValues();
    EXPECT_EQ(static_cast<wxTextCtrl*>(off.extraControls[0])->GetValue(), "1.5");

    auto* combo = static_cast<AtoiComboCtrl_cls*>(panel->GetRow(modeRow).mainControl);
    // The stored value is the index into the choices, counted from 0, so 1 shows "On".
    EXPECT_EQ(combo->GetValue(), "On");
    combo->SetSelection(2);
    wxPostEvent(combo->GetEventHandler(), wxCommandEvent(wxEVT_COMBOBOX, combo->GetId()));
    ASSERT_TRUE(testutil::PumpUntil([&] { return mode.GetValue() == "2"; }));
    // A value outside the choices leaves the combo text as it is on refresh.
    mode.SetValue("7");
    // 7 is beyond the last index, 2, so the combo keeps "Auto" while the item holds 7.
    panel->RefreshValues();
    EXPECT_EQ(combo->GetValue(), "Auto");

    // A text row must not evaluate "2-3" as arithmetic.
    Type(panel->GetRow(titleRow).mainControl, "a 2-3 title");
    EXPECT_EQ(title.GetValue(), "a 2-3 title");
    title.SetValue("changed elsewhere");
    panel->RefreshValues();
    EXPECT_EQ(static_cast<wxTextCtrl*>(panel->GetRow(titleRow).mainControl)->GetValue(), "changed elsewhere");
}

TEST_F(InputRowTest, LineLabelsGatherTheirRows) {
    MultiInputPanel_cls* panel = MakePanel();
    // The 2 is the number of following rows that share this line. They lose their own labels, and
    // the third row starts a line of its own.
    const int label = panel->AddLineLabel(2, "Min/Max");
    const int r1 = panel->AddInputRow(&count, "first");
    const int r2 = panel->AddInputRow(&angle, "second");
    const int r3 = panel->AddInputRow(&ratio, "third");
    panel->BuildLayout();
    EXPECT_NE(panel->GetRow(label).labelControl, nullptr);
    EXPECT_EQ(panel->GetRow(r1).labelControl, nullptr);
    EXPECT_EQ(panel->GetRow(r2).labelControl, nullptr);
    ASSERT_NE(panel->GetRow(r3).labelControl, nullptr);
    EXPECT_EQ(panel->GetRow(r3).labelControl->GetLabel(), "third");
    EXPECT_EQ(panel->GetRow(label).lineSizer, panel->GetRow(r1).mainControl->GetContainingSizer());
    EXPECT_NE(panel->GetRow(label).lineSizer, panel->GetRow(r3).mainControl->GetContainingSizer());
    // Hiding the label's line hides its inputs.
    EXPECT_TRUE(panel->GetRow(label).Hide());
    EXPECT_FALSE(panel->GetRow(r1).mainControl->IsShown());
    // Hide() returns whether it changed anything, so a second call gives false.
    EXPECT_FALSE(panel->GetRow(label).Hide());
}

// A form is built before its parent's layout places it, at the size it was
// made with, and its window shows before that layout runs (a page of a
// window not yet laid out). Its rows must not switch its scroll bars on
// there: the toolkit, placing the form as the window shows, cannot fit a bar
// into so small a window and complains, which fails the test. Once the
// parent lays out, the form takes the place the parent gives it.
TEST_F(InputRowTest, AFormBuiltBeforeItIsPlacedShowsNoScrollBars) {
    // A window of the fixture's frame, which deletes it.
    auto* window = new wxFrame(frame, wxID_ANY, "form", wxDefaultPosition, wxSize(500, 600));
    auto* page = new wxPanel(window, wxID_ANY, wxDefaultPosition, wxSize(480, 560));
    auto* form = new MultiInputPanel_cls(page, "Unplaced", 0);
    const wxSize made = form->GetSize();
    form->AddLineLabel(2, "Min/Max");
    form->AddInputRow(&count, "");
    form->AddInputRow(&angle, "");
    for (ConfItem* item : {&ratio, &axes, &offset, &title})
        form->AddInputRow(item, "A row");
    form->BuildLayout();
    const wxSize best = form->GetBestSize();
    // Guards the test itself: if the rows fitted into the initial size, no scroll bar could appear
    // and the checks below would prove nothing.
    ASSERT_GT(best.x, made.x) << "the rows need more room than the form was made with";
    ASSERT_GT(best.y, made.y);
    // BuildLayout() itself has grown the form; no sizer of the parent has run yet.
    EXPECT_GE(form->GetSize().x, best.x);
    EXPECT_GE(form->GetSize().y, best.y);
    // Nothing to scroll: the client area holds all the rows.
    auto holdsAll = [form] {
        // A visible scroll bar takes room from the client area, so this comparison fails if one is
        // switched on without need.
        const wxSize client = form->GetClientSize(), rows = form->GetVirtualSize();
        return client.x >= rows.x && client.y >= rows.y;
    };
    window->Show();
    // The toolkit places the form before it maps it: no complaint.
    using GetMapped = int (*)(void*);
    // Looked up at run time in the libraries already loaded, so the test needs no GTK headers. The
    // handle of a wxGTK window is its GtkWidget.
    static const auto mapped = reinterpret_cast<GetMapped>(dlsym(RTLD_DEFAULT, "gtk_widget_get_mapped"));
    ASSERT_NE(mapped, nullptr);
    ASSERT_TRUE(testutil::PumpUntil([&] { return mapped(form->GetHandle()) != 0; }));
    EXPECT_TRUE(holdsAll());

    auto* box = new wxBoxSizer(wxVERTICAL);
    // With proportion 0 in a vertical sizer the form keeps its best height, and wxEXPAND stretches
    // it to the page's width.
    box->Add(form, 0, wxEXPAND);
    page->SetSizer(box);
    page->Layout();
    EXPECT_EQ(form->GetSize(), wxSize(page->GetClientSize().x, best.y));
    EXPECT_TRUE(holdsAll());
}

class HookCounter : public HookItem_cls {
public:
    // The event's string carries the name given to AddChangeHook(), which tells apart several
    // hooks on the same object.
    void OnHook2(wxCommandEvent& e) override { names.push_back(std::string(e.GetString().utf8_str())); }
    std::vector<std::string> names;
};

TEST_F(InputRowTest, HooksSeeTheItemUpdatedAndFilterByControl) {
    MultiInputPanel_cls* panel = MakePanel();
    const int a = panel->AddInputRow(&count, "Count");
    const int b = panel->AddInputRow(&angle, "Angle");
    panel->BuildLayout();
    HookCounter hooks;
    wxString seen;
    // The three hooks differ in one filter each: any row, row a only, and an event type that a
    // text row's Return does not send. "checks" must therefore stay out of both lists, and "count"
    // out of the second.
    panel->AddChangeHook(&hooks, &HookItem_cls::OnHook2, wxEVT_TEXT_ENTER, -1, "any");
    panel->AddChangeHook(&hooks, &HookItem_cls::OnHook2, wxEVT_TEXT_ENTER, a, "count");
    panel->AddChangeHook(&hooks, &HookItem_cls::OnHook2, wxEVT_CHECKBOX, -1, "checks");
    Type(panel->GetRow(a).mainControl, "5");
    EXPECT_EQ(hooks.names, (std::vector<std::string>{"any", "count"}));
    hooks.names.clear();
    Type(panel->GetRow(b).mainControl, "7");
    EXPECT_EQ(hooks.names, (std::vector<std::string>{"any"}));
    // Controls of no row reach the dummy row and change nothing.
    EXPECT_EQ(panel->FindRowById(12345).label, "dummy");
}

TEST_F(InputRowTest, ButtonRowsAndTheirCopyPasteMenus) {
    MultiInputPanel_cls* panel = MakePanel();
    // Setting 0 gives the next row a copy and paste menu. The option is used up by the colour
    // button, so the plain button gets none and BuildRowMenu() returns null for it.
    panel->pendingMenu = 0;
    const int colour = panel->AddBitmapButton(5300, "Colour", 60);
    const int plain = panel->AddButton(5301, "Apply", -1);
    panel->BuildLayout();
    ASSERT_NE(panel->GetRow(colour).mainControl, nullptr);
    EXPECT_EQ(panel->GetRow(colour).mainControl->GetId(), 5300);
    // The caller owns the menu that is built.
    std::unique_ptr<wxMenu> menu(panel->BuildRowMenu(panel->GetRow(colour)));
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(menu->FindItem(6172), nullptr);
    EXPECT_EQ(panel->BuildRowMenu(panel->GetRow(plain)), nullptr);

    int received = 0;
    // Bound on the panel's parent, because the panel passes the command up with the row's ID as
    // the event's integer.
    frame->Bind(
        wxEVT_MENU, [&](wxCommandEvent& e) { received = e.GetInt(); }, 6173);
    // Names the row the menu was opened for. The menu event carries only the command 6173, so the
    // 5300 received above can come only from here.
    panel->menuRowId = 5300;
    wxCommandEvent paste(wxEVT_MENU, 6173);
    panel->GetEventHandler()->ProcessEvent(paste);
    ASSERT_TRUE(testutil::PumpUntil([&] { return received == 5300; }));
}

} // namespace
