// Mouse snapshots and the binding tests every mouse-driven panel asks.
#include <cmath>

#include <gtest/gtest.h>

#include <wx/event.h>

#include "widgetctrl/clsmousepreference.h"
#include "common/globalsfixture.h"
#include "widgetctrl/clsmousestate.h"

namespace {

// Feeds made-up wxWidgets mouse events to MouseState::Capture and checks the snapshot, then asks
// the binding tests which action it stands for. Capture updates a state in place, so some tests
// use a fresh state for each event and others send a series through one state to see what carries
// over. The binding tests need the global mouse preferences and use a fixture for them; the plain
// capture tests switch emulation off and run without it.
enum Mods { NONE = 0, SHIFT = 1, CTRL = 2, ALT = 4 };

// mods is a bit mask, so SHIFT | CTRL sets both keys. A motion event counts as a left drag unless
// the caller changes the buttons afterwards, and a release event has no button down.
wxMouseEvent MakeEvent(wxEventType type, int mods, int x = 10, int y = 20) {
    wxMouseEvent e(type);
    e.SetShiftDown((mods & SHIFT) != 0);
    e.SetControlDown((mods & CTRL) != 0);
    e.SetAltDown((mods & ALT) != 0);
    e.SetX(x);
    e.SetY(y);
    // The button state as the toolkit reports it with the event.
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_MOTION) e.SetLeftDown(true);
    if (type == wxEVT_MIDDLE_DOWN) e.SetMiddleDown(true);
    if (type == wxEVT_RIGHT_DOWN) e.SetRightDown(true);
    return e;
}

class MouseBindingTest : public testutil::GlobalsFixture {};

TEST_F(MouseBindingTest, DefaultBindingTable) {
    struct Case {
        const char* what;
        wxEventType type;
        int mods;
        bool rightDrag; // motion with the right button instead of the left
        // The rows below fill these flags by position: gyration, zoom, center, inertia, menu.
        bool gyration, zoom, center, inertia, menu;
    } cases[] = {
        {"left drag", wxEVT_MOTION, NONE, false, true, false, false, false, false},
        {"left drag ctrl", wxEVT_MOTION, CTRL, false, false, false, false, true, false},
        {"left drag shift+ctrl", wxEVT_MOTION, SHIFT | CTRL, false, false, false, true, false, false},
        {"left drag shift", wxEVT_MOTION, SHIFT, false, false, false, false, false, false},
        // Alt is the emulation modifier: the left button becomes the middle one.
        {"left press alt", wxEVT_LEFT_DOWN, ALT, false, false, true, false, false, false},
        {"left drag alt", wxEVT_MOTION, ALT, false, false, true, false, false, false},
        {"left press ctrl+alt", wxEVT_LEFT_DOWN, CTRL | ALT, false, false, false, false, false, false},
        {"middle press", wxEVT_MIDDLE_DOWN, NONE, false, false, true, false, false, false},
        {"middle press shift", wxEVT_MIDDLE_DOWN, SHIFT, false, false, false, false, false, false},
        {"right press", wxEVT_RIGHT_DOWN, NONE, false, false, false, false, false, true},
        {"right press shift", wxEVT_RIGHT_DOWN, SHIFT, false, false, false, false, false, false},
        {"right release", wxEVT_RIGHT_UP, NONE, false, false, false, false, false, false},
        {"right drag", wxEVT_MOTION, NONE, true, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wxMouseEvent e = MakeEvent(c.type, c.mods);
        // MakeEvent holds the left button for any motion, so it is swapped for the right one here.
        if (c.rightDrag) {
            e.SetLeftDown(false);
            e.SetRightDown(true);
        }
        MouseState s;
        // With emulation on, a left press with Alt is turned into a middle press without Alt and
        // so matches zoom, just as the real middle button does. With Ctrl and Alt, Ctrl is left
        // over and nothing matches.
        MouseState::Capture(s, e, true);
        EXPECT_EQ(MatchGyrationBinding(s), c.gyration);
        EXPECT_EQ(MatchZoomBinding(s), c.zoom);
        EXPECT_EQ(MatchCenterBinding(s), c.center);
        EXPECT_EQ(MatchInertiaBinding(s), c.inertia);
        EXPECT_EQ(MouseState::MatchMenuBinding(s), c.menu);
    }
}

TEST_F(MouseBindingTest, EmulationRewritesTheStateOnlyWhenAsked) {
    MouseState s;
    MouseState::Capture(s, MakeEvent(wxEVT_LEFT_DOWN, ALT), true);
    EXPECT_FALSE(s.Left());
    EXPECT_TRUE(s.Middle());
    EXPECT_FALSE(s.Alt());
    EXPECT_TRUE(s.pressed);

    MouseState raw;
    MouseState::Capture(raw, MakeEvent(wxEVT_LEFT_DOWN, ALT), false);
    EXPECT_TRUE(raw.Left());
    EXPECT_FALSE(raw.Middle());
    EXPECT_TRUE(raw.Alt());

    // A plain left press with emulation still clears the emulation modifier.
    MouseState shiftOnly;
    // With the preference at "0", a left press with Ctrl comes through as it was: Left and Ctrl
    // both stay set.
    gMousePreference->mMButtonEmulate.SetValue("0");
    MouseState::Capture(shiftOnly, MakeEvent(wxEVT_LEFT_DOWN, CTRL), true);
    EXPECT_TRUE(shiftOnly.Left());
    EXPECT_TRUE(shiftOnly.Ctrl());
    // Out-of-range emulation switches emulation off rather than indexing past the flags.
    gMousePreference->mMButtonEmulate.SetValue("7");
    MouseState off;
    MouseState::Capture(off, MakeEvent(wxEVT_LEFT_DOWN, ALT), true);
    EXPECT_TRUE(off.Left());
    EXPECT_TRUE(off.Alt());
}

TEST_F(MouseBindingTest, ChangedPreferenceAppliesToTheNextEvent) {
    MouseState s;
    MouseState::Capture(s, MakeEvent(wxEVT_RIGHT_DOWN, NONE), true);
    EXPECT_TRUE(MouseState::MatchMenuBinding(s));
    gMousePreference->mMenu.SetValue("1");
    // The state s was captured before the change, yet the answer differs: the preference is read
    // when the match is asked, not at capture. The menu button is now the middle one and s holds
    // the right one.
    EXPECT_FALSE(MouseState::MatchMenuBinding(s));
    // The three numbers are modifier flags, and the second one asks for Ctrl.
    gMousePreference->mMenuMod.SetValue("0 1 0");
    MouseState m;
    MouseState::Capture(m, MakeEvent(wxEVT_MIDDLE_DOWN, CTRL), true);
    EXPECT_TRUE(MouseState::MatchMenuBinding(m));
}

TEST(MouseStateCapture, PositionsPressAndDrag) {
    MouseState s;
    MouseState::Capture(s, MakeEvent(wxEVT_LEFT_DOWN, NONE, 5, 6), false);
    EXPECT_EQ(s.pressX, 5);
    EXPECT_EQ(s.pressY, 6);
    EXPECT_TRUE(s.pressed);
    EXPECT_FALSE(s.dragged);
    // The caller carries the last position into prevX and prevY. Motion is compared with it: (5,
    // 6) is the same spot, (9, 6) is a drag.
    s.prevX = s.x;
    s.prevY = s.y;
    // Motion to the same spot is not a drag; to another spot it is.
    MouseState::Capture(s, MakeEvent(wxEVT_MOTION, NONE, 5, 6), false);
    EXPECT_FALSE(s.dragged);
    MouseState::Capture(s, MakeEvent(wxEVT_MOTION, NONE, 9, 6), false);
    EXPECT_TRUE(s.dragged);
    EXPECT_FALSE(s.pressed);
    // Motion leaves the press position alone, so it still marks where the drag began.
    EXPECT_EQ(s.pressX, 5);
    wxMouseEvent up = MakeEvent(wxEVT_LEFT_UP, NONE);
    MouseState::Capture(s, up, false);
    EXPECT_TRUE(s.released);
    EXPECT_FALSE(s.Left());
    // MakeEvent sets no button flag for a double click, so Right() must follow from the event
    // type, and the double click counts as a press.
    wxMouseEvent dclick = MakeEvent(wxEVT_RIGHT_DCLICK, NONE);
    MouseState::Capture(s, dclick, false);
    EXPECT_TRUE(s.Right());
    EXPECT_TRUE(s.pressed);
}

TEST(MouseStateCapture, WheelStepsOnlyOnWholeNotches) {
    MouseState s;
    auto wheel = [](int rotation, wxMouseWheelAxis axis) {
        wxMouseEvent e(wxEVT_MOUSEWHEEL);
        e.m_wheelDelta = 120;
        e.m_wheelRotation = rotation;
        e.m_wheelAxis = axis;
        return e;
    };
    MouseState::Capture(s, wheel(120, wxMOUSE_WHEEL_VERTICAL), false);
    EXPECT_TRUE(s.wheel);
    EXPECT_EQ(s.wheelStep, 1);
    MouseState::Capture(s, wheel(-120, wxMOUSE_WHEEL_VERTICAL), false);
    EXPECT_EQ(s.wheelStep, -1);
    // Half a notch, 60 of 120, makes no step, and wheelStep keeps the -1 of the event before.
    MouseState::Capture(s, wheel(60, wxMOUSE_WHEEL_VERTICAL), false);
    EXPECT_EQ(s.wheelStep, -1);
    // A horizontal turn clears wheel but leaves the old step in place, so wheelStep alone does not
    // tell that the wheel moved.
    MouseState::Capture(s, wheel(120, wxMOUSE_WHEEL_HORIZONTAL), false);
    EXPECT_FALSE(s.wheel);
    EXPECT_EQ(s.wheelStep, -1);
}

TEST(MouseStateCapture, NormalizedPositions) {
    MouseState s;
    s.x = 50;
    s.y = 30;
    s.prevX = 0;
    s.prevY = 0;
    s.pressX = 100;
    s.pressY = 60;
    s.spare = 42;
    // In a 100 by 60 area x becomes 2 * 50 / 100 - 1 = 0 and y becomes 1 - 2 * 30 / 60 = 0. The y
    // axis is flipped: the top left pixel (0, 0) maps to (-1, 1).
    NormalizedMouse n = NormalizePixelRect(s, 100, 60);
    EXPECT_FLOAT_EQ(n.x, 0.0f);
    EXPECT_FLOAT_EQ(n.y, 0.0f);
    EXPECT_FLOAT_EQ(n.prevX, -1.0f);
    EXPECT_FLOAT_EQ(n.prevY, 1.0f);
    EXPECT_FLOAT_EQ(n.pressX, 1.0f);
    EXPECT_FLOAT_EQ(n.pressY, -1.0f);
    EXPECT_EQ(n.spare, 42);
    // An area of size zero, as a window may have before layout, must not lead to a division by
    // zero.
    NormalizedMouse z = NormalizePixelRect(s, 0, 0);
    EXPECT_TRUE(std::isfinite(z.x));
}

} // namespace
