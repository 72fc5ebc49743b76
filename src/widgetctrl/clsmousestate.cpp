/*
 * Turns a wxMouseEvent into a plain snapshot and tells which of the user's mouse bindings that
 * snapshot fits. Capture fills in modifiers, buttons, position and event flags, then may rewrite
 * the modifiers and buttons for middle-button emulation; the matchers hand the result to
 * gMousePreference and report no match while that is null. Capture reads prevX and prevY but does
 * not write them, so they must be kept up to date outside it.
 */
#include "widgetctrl/clsmousestate.h"

#include "core/clsrequire.h"
#include <wx/event.h>

#include "widgetctrl/clsmousepreference.h"

void MouseState::Capture(MouseState& s, const wxMouseEvent& e, bool emulation) {
    s.mods[0] = e.ShiftDown();
    s.mods[1] = e.ControlDown();
    s.mods[2] = e.AltDown();
    // wxWidgets sends a double click in place of the second press, so it counts as the button
    // being down.
    s.buttons[0] = e.LeftIsDown() || e.LeftDClick();
    s.buttons[1] = e.MiddleIsDown() || e.MiddleDClick();
    s.buttons[2] = e.RightIsDown() || e.RightDClick();
    s.x = e.GetX();
    s.y = e.GetY();
    s.pressed = (e.ButtonDown() || e.LeftDClick() || e.MiddleDClick() || e.RightDClick()) ? 1 : 0;
    s.released = e.ButtonUp() ? 1 : 0;
    s.wheel = (e.GetEventType() == wxEVT_MOUSEWHEEL && e.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL) ? 1 : 0;
    if (s.wheel) {
        const int delta = e.GetWheelDelta();
        if (e.GetWheelRotation() == delta)
            s.wheelStep = 1;
        else if (e.GetWheelRotation() == -delta)
            s.wheelStep = -1;
    }
    s.dragged = (e.GetEventType() == wxEVT_MOTION && e.ButtonIsDown(wxMOUSE_BTN_ANY) &&
                 (s.x != s.prevX || s.y != s.prevY))
                    ? 1
                    : 0;
    if (s.pressed) {
        s.pressX = s.x;
        s.pressY = s.y;
    }
    // With emulation modifier 2 (Alt), Alt+left becomes the middle button with Alt released, while
    // plain left stays left.
    if (emulation && s.buttons[0] && gMousePreference) {
        const int m = REQUIRE_GLOBAL(gMousePreference).GetEmulationModifier();
        if (m >= 0 && m <= 2) { // any other value switches emulation off
            if (s.mods[m]) {
                s.buttons[0] = false;
                s.buttons[1] = true;
            }
            s.mods[m] = false;
        }
    }
}

namespace {
bool Match(const MouseState& s, const char* buttonKey, const char* modKey, bool emulationUp) {
    return gMousePreference &&
           REQUIRE_GLOBAL(gMousePreference).MatchBinding(buttonKey, modKey, s.mods, s.buttons, emulationUp);
}
} // namespace

bool MatchGyrationBinding(const MouseState& s) {
    return Match(s, "GYRATION=", "GYRATION_MOD=", true);
}
bool MatchZoomBinding(const MouseState& s) {
    return Match(s, "ZOOM=", "ZOOM_MOD=", false);
}
bool MatchCenterBinding(const MouseState& s) {
    return Match(s, "CENTER=", "CENTER_MOD=", true);
}
bool MatchInertiaBinding(const MouseState& s) {
    return Match(s, "INERTIA=", "INERTIA_MOD=", true);
}

bool MouseState::MatchMenuBinding(const MouseState& s) {
    return s.pressed && Match(s, "MENU=", "MENU_MOD=", false);
}

NormalizedMouse NormalizePixelRect(const MouseState& s, int width, int height) {
    // A window of no size yet would divide by zero.
    const double w = width > 0 ? width : 1;
    const double h = height > 0 ? height : 1;
    // At width 200, pixel 0 gives -1, 100 gives 0 and 200 gives 1; ny runs the other way, so row 0
    // gives 1.
    auto nx = [w](int px) { return static_cast<float>((2.0 * px - w) / w); };
    auto ny = [h](int py) { return static_cast<float>((h - 2.0 * py) / h); };
    NormalizedMouse n;
    n.prevX = nx(s.prevX);
    n.prevY = ny(s.prevY);
    n.x = nx(s.x);
    n.y = ny(s.y);
    n.pressX = nx(s.pressX);
    n.pressY = ny(s.pressY);
    n.spare = s.spare;
    return n;
}
