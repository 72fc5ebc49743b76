#pragma once
#include <cstdint>

class wxMouseEvent;

// Snapshot of one mouse event, tested against the user's mouse bindings.
// Every mouse-driven window keeps its own.
struct MouseState {
    // Modifiers: 0 shift, 1 ctrl, 2 alt; buttons: 0 left, 1 middle, 2 right.
    // The fourth slot of each stays false (the binding matcher takes four).
    bool mods[4] = {false, false, false, false};
    bool buttons[4] = {false, false, false, false};
    int32_t x = 0, y = 0;
    int32_t prevX = 0, prevY = 0;
    int32_t pressX = 0, pressY = 0;
    uint8_t pressed = 0;
    uint8_t released = 0;
    uint8_t dragged = 0;
    uint8_t wheel = 0;
    int32_t wheelStep = 0;
    int32_t spare = 0; // not written by Capture

    bool Shift() const { return mods[0]; }
    bool Ctrl() const { return mods[1]; }
    bool Alt() const { return mods[2]; }
    bool Left() const { return buttons[0]; }
    bool Middle() const { return buttons[1]; }
    bool Right() const { return buttons[2]; }

    // Fills the state from the event; with emulation, the left button with
    // the "MBUTTON_EMULATE=" modifier counts as the middle button, and that
    // modifier is cleared in the state either way.
    static void Capture(MouseState& state, const wxMouseEvent& event, bool emulation);
    // Panel menu: a press of the "MENU=" button with exactly its modifiers.
    static bool MatchMenuBinding(const MouseState& state);
};

bool MatchGyrationBinding(const MouseState& state);
bool MatchZoomBinding(const MouseState& state);
bool MatchCenterBinding(const MouseState& state);
bool MatchInertiaBinding(const MouseState& state);

// Positions mapped to -1..1 across the window, y growing upward.
struct NormalizedMouse {
    float prevX = 0, prevY = 0;
    float x = 0, y = 0;
    float pressX = 0, pressY = 0;
    int32_t spare = 0;
};
NormalizedMouse NormalizePixelRect(const MouseState& state, int width, int height);
