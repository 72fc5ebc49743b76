#pragma once
// The mouse wheel over a window that has nothing to scroll moves the nearest
// window around it that has, as over a form inside a scrolling page. On GTK a
// window with scroll-bar styles takes the wheel even when it cannot scroll,
// so a page built of such windows would otherwise never move under the wheel.
class wxMouseEvent;
class wxWindow;

// Binds the passing on the window: it keeps wheel turns it can scroll itself
// and hands the others on.
void PassUnusedWheelOn(wxWindow& window);

// Binds on a control of a form: while the control does not have the
// keyboard focus, the wheel over it scrolls the page around it and leaves the
// control as it was, so that a page scrolled under a resting pointer changes
// nothing it passes; once the user has clicked or tabbed into the control,
// the control takes the wheel as the toolkit's own does.
void PassWheelUnlessFocused(wxWindow& control);

// Scrolls the nearest window from `start` upwards (start included) that can
// scroll in the wheel's direction; false when none can.
bool ScrollNearestByWheel(wxWindow* start, const wxMouseEvent& event);
