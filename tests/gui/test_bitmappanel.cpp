// The owner-drawn button: clicks advance its state and post a command to the
// parent; a press that leaves the button posts nothing.
#include <gtest/gtest.h>

#include <wx/artprov.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "common/globalsfixture.h"
#include "common/guitestutil.h"
#include "widgetctrl/clsbitmappanel.h"

namespace {

// Drives the owner-drawn buttons in a real frame and checks the commands they send and the pixels
// they paint. Mouse events go straight into a button's handler, and the button answers with a
// command event that the parent panel records in three vectors. Those commands are queued, so a
// test sends its events, calls Pump, and only then reads the vectors. The painting tests draw a
// button into a bitmap and compare it with the icon art or with single pixel values.
class BitmapPanelTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, "buttons", wxDefaultPosition, wxSize(200, 120));
        parent = new wxPanel(frame);
        parent->Bind(wxEVT_BUTTON, [this](wxCommandEvent& e) {
            ids.push_back(e.GetId());
            states.push_back(e.GetInt());
            texts.push_back(e.GetString());
        });
        frame->Show();
    }
    void TearDown() override {
        // Destroy only schedules a top-level window for deletion. Pumping lets it go, with its
        // child panel and buttons, before the base fixture tears down.
        frame->Destroy();
        testutil::PumpEvents(10);
        GlobalsFixture::TearDown();
    }
    // Delivers a mouse event through the button's own event table.
    static void Send(BitmapPanel_cls* b, wxEventType type) {
        wxMouseEvent e(type);
        e.SetEventObject(b);
        e.SetId(b->GetId());
        // The event starts with no button flagged as held, so a press has to say so itself, as a
        // real one would.
        if (type == wxEVT_LEFT_DOWN) e.SetLeftDown(true);
        b->GetEventHandler()->ProcessEvent(e);
    }
    void Pump() { testutil::PumpEvents(30); }

    wxFrame* frame = nullptr;
    wxPanel* parent = nullptr;
    // Filled together by the one handler, so the same index in ids, states and texts describes the
    // same command.
    std::vector<int> ids, states;
    std::vector<wxString> texts;
};

TEST_F(BitmapPanelTest, ClickPostsTheNewStateAndLeavingCancelsThePress) {
    BitmapPanel_cls* pin = CreatePinButton(parent);
    pin->mEventText = "pin";
    ASSERT_EQ(pin->GetId(), 5118);
    Send(pin, wxEVT_ENTER_WINDOW);
    Send(pin, wxEVT_LEFT_DOWN);
    EXPECT_TRUE(pin->mPressed);
    // Posted, not called: nothing arrives before the loop runs.
    Send(pin, wxEVT_LEFT_UP);
    EXPECT_TRUE(ids.empty());
    Pump();
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0], 5118);
    EXPECT_EQ(states[0], 1);
    EXPECT_EQ(texts[0], "pin");
    EXPECT_EQ(pin->mStateIndex, 1);

    Send(pin, wxEVT_LEFT_DOWN);
    Send(pin, wxEVT_LEAVE_WINDOW);
    Send(pin, wxEVT_LEFT_UP);
    Pump();
    // Still the one command from the first click: leaving dropped the press, so the release that
    // followed had nothing to complete.
    EXPECT_EQ(ids.size(), 1u);
    EXPECT_EQ(pin->mStateIndex, 1);
    EXPECT_FALSE(pin->mPressed);
    EXPECT_FALSE(pin->mHovered);
}

TEST_F(BitmapPanelTest, DoubleClickAdvancesTwiceOnATwoStateToggle) {
    BitmapPanel_cls* link = CreateLinkButton(parent);
    // This button is created disabled, so it is enabled before it is clicked.
    link->Enable();
    Send(link, wxEVT_LEFT_DOWN);
    Send(link, wxEVT_LEFT_UP);
    // The second press of a double-click arrives as this event and not as another left-down. The
    // first click takes the state from 0 to 1, this one wraps it back to 0, hence the states 1, 0.
    Send(link, wxEVT_LEFT_DCLICK);
    Send(link, wxEVT_LEFT_UP); // the release after a double-click is not a click
    Pump();
    EXPECT_EQ(states, (std::vector<int>{1, 0}));
    EXPECT_EQ(link->mStateIndex, 0);

    // A one-icon button stays at 0 and still posts.
    BitmapPanel_cls* show = CreateShowButton(parent);
    Send(show, wxEVT_LEFT_DOWN);
    Send(show, wxEVT_LEFT_UP);
    Pump();
    // The two commands of the link button come first, so this button's is at index 2.
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[2], 5297);
    EXPECT_EQ(states[2], 0);
}

// Renders the button into a bitmap and compares it with the art it should show.
bool ShowsArt(BitmapPanel_cls* b, const char* artId) {
    const wxSize cs = b->GetClientSize();
    wxBitmap target(cs);
    {
        // The inner scope ends the DC's hold on the bitmap before the bitmap is converted to an
        // image.
        wxMemoryDC dc(target);
        dc.SetBackground(wxBrush(b->GetBackgroundColour()));
        dc.Clear();
        b->Draw(dc);
    }
    wxBitmap expected(cs);
    {
        wxMemoryDC dc(expected);
        dc.SetBackground(wxBrush(b->GetBackgroundColour()));
        dc.Clear();
        // Size (-1, -1) stands for the client area less the margin on both sides. The margin is
        // read after Draw has run, since Draw can change it.
        const wxSize is = b->mImageSize == wxSize(-1, -1) ? cs - 2 * b->mMargin : b->mImageSize;
        dc.DrawBitmap(wxArtProvider::GetBitmap(artId, wxART_OTHER, is), b->mMargin.x, b->mMargin.y, true);
    }
    wxImage a = target.ConvertToImage(), e = expected.ConvertToImage();
    return memcmp(a.GetData(), e.GetData(), static_cast<size_t>(cs.x) * cs.y * 3) == 0;
}

TEST_F(BitmapPanelTest, IconFollowsStatePressAndEnabledState) {
    BitmapPanel_cls* pin = CreatePinButton(parent);
    pin->mPressHighlight = 0; // compare icons only, without the press tint
    EXPECT_TRUE(ShowsArt(pin, "wxART_UNPIN_N"));
    Send(pin, wxEVT_LEFT_DOWN);
    Send(pin, wxEVT_LEFT_UP);
    EXPECT_TRUE(ShowsArt(pin, "wxART_PIN_N"));
    Send(pin, wxEVT_LEFT_DOWN);
    EXPECT_TRUE(ShowsArt(pin, "wxART_PIN_P"));
    // Shows that the pressed and normal icons really differ, so the match above means something.
    EXPECT_FALSE(ShowsArt(pin, "wxART_PIN_N"));

    BitmapPanel_cls* link = CreateLinkButton(parent);
    EXPECT_FALSE(link->IsEnabled());
    EXPECT_TRUE(ShowsArt(link, "wxART_LINK_D"));
    link->Enable();
    EXPECT_TRUE(ShowsArt(link, "wxART_LINK_N"));
}

TEST_F(BitmapPanelTest, ImageSizeCentresTheIcon) {
    auto* b = new BitmapPanel_cls(parent, wxID_ANY, wxDefaultPosition, wxSize(20, 24));
    b->AddImageNames("wxART_PLAY");
    b->mImageSize = wxSize(16, 16);
    wxBitmap bmp(20, 24);
    wxMemoryDC dc(bmp);
    b->Draw(dc);
    // Draw works out the margin as half the spare room: (20 - 16) / 2 = 2 and (24 - 16) / 2 = 4.
    EXPECT_EQ(b->mMargin, wxSize(2, 4));
    EXPECT_EQ(b->mClientSize, wxSize(20, 24));
}

TEST_F(BitmapPanelTest, TextLookWithoutIcons) {
    auto* b = new BitmapPanel_cls(parent, wxID_ANY, wxDefaultPosition, wxSize(60, 24));
    b->SetBackgroundColour(*wxWHITE);
    b->mCaption = "Apply";
    wxBitmap bmp(60, 24);
    {
        wxMemoryDC dc(bmp);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        b->Draw(dc);
    }
    wxImage img = bmp.ConvertToImage();
    // Row 10 crosses the left edge well away from the corners, so x = 0 and x = 1 hit the two
    // frame lines.
    EXPECT_EQ(img.GetRed(0, 10), 196); // outer frame
    EXPECT_EQ(img.GetRed(1, 10), 128); // inner frame
    EXPECT_EQ(img.GetRed(5, 2), 255);  // inside, away from the caption
}

} // namespace
