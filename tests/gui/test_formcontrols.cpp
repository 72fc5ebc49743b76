// Text and choice controls: drag steps, key handling, icon selector, combo
// index lookup, text button and first-line splitting.
#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "common/globalsfixture.h"
#include "common/guitestutil.h"
#include "widgetctrl/clsatoicomboctrl.h"
#include "widgetctrl/clsatostextctrl.h"
#include "widgetctrl/clsiconselector.h"
#include "widgetctrl/clstextbutton.h"
#include "widgetctrl/clstextctrlwithdrag.h"
#include "widgetctrl/clsvcenter.h"

namespace {

// The controls take their colours from the program's theme.
class FormControlsTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        // The base fixture goes first here and last in TearDown, so the controls live entirely
        // inside the span in which its globals are set up.
        GlobalsFixture::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, "controls", wxDefaultPosition, wxSize(400, 300));
        host = new wxPanel(frame);
        // Command events travel up from a control to its parents, so one handler on the panel sees
        // them for each child. Recording ids lets a test check both the sender and the number of
        // events.
        host->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent& e) { enters.push_back(e.GetId()); });
        host->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) { picks.push_back(e.GetId()); });
        host->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) { clicks.push_back(e.GetId()); });
        frame->Show();
    }
    void TearDown() override {
        // Deleting the frame also deletes the panel and the controls on it, which is why the tests
        // create controls with new and never free them. It must happen before the base teardown,
        // while the theme still exists.
        delete frame;
        GlobalsFixture::TearDown();
    }

    wxFrame* frame = nullptr;
    wxPanel* host = nullptr;
    std::vector<int> enters, picks, clicks;
};

TEST_F(FormControlsTest, DragStepsFollowTheModifiers) {
    auto* field = new AtoSTextCtrl_cls(host, wxID_ANY, "10", wxDefaultPosition, wxSize(100, -1));
    field->mLastWidth = 100;
    field->mDragStep = 1.0;
    struct Case {
        bool shift, alt;
        const char* shown;
    };
    // With mLastWidth 100 and step 1.0, the arguments 75 and 50 add half a step, 0.5. Shift
    // divides that by ten (0.05), Alt multiplies it by ten (5), and both together cancel out to
    // 0.5 again.
    const Case cases[] = {
        {false, false, "10.5"}, {true, false, "10.05"}, {false, true, "15"}, {true, true, "10.5"}};
    for (const Case& c : cases) {
        // DragStep accumulates into mDragValue, so each case has to start again from 10.
        field->mDragValue = 10;
        ASSERT_TRUE(field->DragStep(75, 50, c.shift, c.alt));
        EXPECT_EQ(field->GetValue(), c.shown);
    }
    // Step 0 switches dragging off.
    field->mDragStep = 0;
    EXPECT_FALSE(field->DragStep(75, 50, false, false));
}

TEST_F(FormControlsTest, IntegerModeShowsWholeNumbersExactlyAndKeepsTheFraction) {
    auto* field = new AtoSTextCtrl_cls(host, wxID_ANY, "0", wxDefaultPosition, wxSize(100, -1));
    field->mLastWidth = 100;
    field->mDragStep = 0.8;
    field->mIntegerMode = 1;
    field->mDragValue = 2.0;
    field->DragStep(75, 50, false, false); // +0.4
    EXPECT_EQ(field->GetValue(), "2");
    // The increment carries float precision, hence 0.4f: a plain 2.4 would differ by more than
    // EXPECT_DOUBLE_EQ tolerates.
    EXPECT_DOUBLE_EQ(field->mDragValue, 2.0 + 0.4f);
    // The second step reaches 2.8, shown as 3. Had the first step stored the displayed 2, this one
    // would end at 2.4 and still show 2.
    field->DragStep(75, 50, false, false);
    EXPECT_EQ(field->GetValue(), "3");

    field->mDragValue = 1234567.0;
    field->mDragStep = 0.0001;
    field->DragStep(50, 50, false, false);
    EXPECT_EQ(field->GetValue(), "1234567");
    // Outside integer mode the text has six significant digits, so the same seven-digit value
    // turns into exponent form.
    field->mIntegerMode = 0;
    field->DragStep(50, 50, false, false);
    EXPECT_EQ(field->GetValue(), "1.23457e+06");

    // 0.9 plus 0.4 gives 1.3, which the range cuts to 1. Integer mode is off by now, so the result
    // cannot come from rounding.
    field->mLimitToRange = 1;
    field->mMinimum = 0;
    field->mMaximum = 1;
    field->mDragStep = 0.8;
    field->mDragValue = 0.9;
    field->DragStep(75, 50, false, false);
    EXPECT_EQ(field->GetValue(), "1");
}

TEST_F(FormControlsTest, ReturnAndTabPostOneTextEnterEach) {
    auto* field = new AtoSTextCtrl_cls(host, wxID_ANY, "1");
    // The letter is the counterexample: three keys go in, but just two enters may come out.
    for (int code : {static_cast<int>(WXK_RETURN), static_cast<int>(WXK_TAB), static_cast<int>('a')}) {
        wxKeyEvent key(wxEVT_CHAR);
        key.m_keyCode = code;
        key.SetId(field->GetId());
        field->GetEventHandler()->ProcessEvent(key);
    }
    // Posted events wait in the queue, so the loop has to run before enters is read.
    testutil::PumpEvents(50);
    EXPECT_EQ(enters, (std::vector<int>{field->GetId(), field->GetId()}));
}

TEST_F(FormControlsTest, ReleaseAfterDragPostsTextEnterOnce) {
    auto* field = new AtoSTextCtrl_cls(host, wxID_ANY, "4");
    wxMouseEvent release(wxEVT_LEFT_UP);
    // No drag has changed the value yet, so this release must post nothing. The next one posts,
    // and the third finds the flag already cleared.
    field->ProcessMouse(release);
    field->mChangedByDrag = 1;
    field->ProcessMouse(release);
    field->ProcessMouse(release);
    testutil::PumpEvents(50);
    EXPECT_EQ(enters.size(), 1u);

    // A press re-reads the value; text that is not a number keeps the old one.
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    field->ChangeValue("7.5");
    field->ProcessMouse(press);
    EXPECT_DOUBLE_EQ(field->mDragValue, 7.5);
    field->ChangeValue("x");
    field->ProcessMouse(press);
    EXPECT_DOUBLE_EQ(field->mDragValue, 7.5);
}

TEST_F(FormControlsTest, PlainClickOnDragFieldPostsOneTextEnter) {
    auto* field = new TextCtrlWithDrag_cls(host, 5555, "3", wxDefaultPosition, wxSize(80, -1));
    // The control does not keep the requested id, so the enter event below is compared with
    // GetId().
    EXPECT_NE(field->GetId(), 5555);
    EXPECT_DOUBLE_EQ(field->mDragValue, 3.0);
    field->mDragging = 1; // the press had the button physically down
    wxMouseEvent release(wxEVT_LEFT_UP);
    // Nothing moved, yet this release does post an enter, unlike an unchanged release on
    // AtoSTextCtrl_cls.
    field->ProcessMouse(release);
    testutil::PumpEvents(50);
    EXPECT_EQ(enters, (std::vector<int>{field->GetId()}));
    EXPECT_EQ(field->GetValue(), "3");
    EXPECT_EQ(field->mDragging, 0);
}

TEST_F(FormControlsTest, IconSelectorPicksByPositionAndCaptions) {
    wxArrayString ids;
    ids.Add("wxART_TIMELINE");
    ids.Add("wxART_GRAPH");
    ids.Add("wxART_CONSOLE");
    auto* selector = new IconSelector_cls(host, 77, 1, ids, wxDefaultPosition, wxSize(100, 30));
    selector->mIconWidth = selector->mIconHeight = 22;
    // Without captions the text is the one-based position and the total, so index 0 of three icons
    // reads 1/3.
    EXPECT_EQ(selector->CaptionText(), "1/3");
    // Presses before the first paint find no icons.
    EXPECT_FALSE(selector->PickAt(0));
    wxBitmap bmp(100, 30);
    wxMemoryDC dc(bmp);
    // Drawing sets mIconCount, which picking depends on.
    selector->Draw(dc);
    dc.SelectObject(wxNullBitmap);
    EXPECT_EQ(selector->mIconCount, 3);
    struct Case {
        int x, selected;
    };
    // Each 22-pixel icon takes a 23-pixel slot: x 0 to 22 is index 0, 23 to 45 is index 1 and 46
    // to 68 is index 2. The cases sit on those edges, and 69 is the first position past the last
    // slot.
    for (const Case& c : {Case{45, 1}, Case{23, 1}, Case{22, 0}, Case{68, 2}}) {
        ASSERT_TRUE(selector->PickAt(c.x));
        EXPECT_EQ(selector->mSelected, c.selected) << c.x;
    }
    EXPECT_FALSE(selector->PickAt(69));

    wxMouseEvent press(wxEVT_LEFT_DOWN);
    // 30 falls in the second slot, while the loop above ended on index 2, so the press has to
    // change the selection.
    press.m_x = 30;
    selector->GetEventHandler()->ProcessEvent(press);
    ASSERT_TRUE(testutil::PumpUntil([&] { return !picks.empty(); }));
    EXPECT_EQ(picks[0], selector->GetId());
    EXPECT_EQ(selector->mSelected, 1);
    selector->mCaptions.Add("red");
    selector->mCaptions.Add("green");
    EXPECT_EQ(selector->CaptionText(), "green");
}

TEST_F(FormControlsTest, ComboIndexTextButtonAndCentring) {
    wxArrayString choices;
    choices.Add("Linear");
    choices.Add("Hermite");
    auto* combo = new AtoiComboCtrl_cls(host, "Hermite", choices);
    EXPECT_EQ(combo->GetName(), "comboBox");
    EXPECT_EQ(combo->FindValueIndex(), 1);
    combo->SetSelection(0);
    EXPECT_EQ(combo->FindValueIndex(), 0);

    auto* button = new TextButton_cls(host, 5010, "View");
    wxMouseEvent press(wxEVT_LEFT_DOWN);
    // The press alone produces the button event; no release is sent.
    button->GetEventHandler()->ProcessEvent(press);
    ASSERT_TRUE(testutil::PumpUntil([&] { return !clicks.empty(); }));
    EXPECT_EQ(clicks[0], 5010);

    auto* sizer = new VCenter_cls(button);
    EXPECT_EQ(sizer->GetItemCount(), 3u);
    EXPECT_EQ(sizer->GetItem(1)->GetWindow(), button);
    // The sizer was never handed to a window, so the test owns it. Deleting it leaves the button
    // alive, still owned by the panel.
    delete sizer;
}

TEST(SplitFirstLineTest, Cases) {
    struct Case {
        const char* text;
        const char* first;
        const char* rest;
    };
    // Only the first newline splits, and it is dropped from both parts. Text without one is all
    // first line, and a leading newline gives an empty first line.
    for (const Case& c : {Case{"a\nb\nc", "a", "b\nc"}, Case{"alone", "alone", ""}, Case{"\nx", "", "x"}}) {
        wxString text = c.text, first;
        // The first line comes back both as the return value and through the second argument,
        // while text is cut down to the remainder.
        EXPECT_EQ(SplitFirstLine(text, first), c.first);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(text, c.rest);
    }
}

} // namespace
