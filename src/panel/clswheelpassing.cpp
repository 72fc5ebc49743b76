#include "panel/clswheelpassing.h"

#include <algorithm>

#include <wx/event.h>
#include <wx/scrolwin.h>
#include <wx/window.h>

#include "platform/clsplatform.h"

namespace {

// Scroll units the window can still move towards `units`' sign, on the axis.
bool CanScroll(wxWindow* window, bool vertical, int units) {
    auto* scroller = dynamic_cast<wxScrollHelper*>(window);
    if (!scroller || units == 0) return false;
    int unitX = 0, unitY = 0;
    scroller->GetScrollPixelsPerUnit(&unitX, &unitY);
    const int unit = vertical ? unitY : unitX;
    if (unit <= 0) return false;
    const wxSize client = window->GetClientSize();
    const wxSize virt = window->GetVirtualSize();
    const int range = ((vertical ? virt.y - client.y : virt.x - client.x) + unit - 1) / unit;
    if (range <= 0) return false;
    int startX = 0, startY = 0;
    scroller->GetViewStart(&startX, &startY);
    const int start = vertical ? startY : startX;
    return units > 0 ? start < range : start > 0;
}

} // namespace

bool ScrollNearestByWheel(wxWindow* start, const wxMouseEvent& event) {
    const bool vertical = event.GetWheelAxis() == wxMOUSE_WHEEL_VERTICAL;
    const int delta = event.GetWheelDelta() > 0 ? event.GetWheelDelta() : 120;
    // A turn away from the user shows what lies above, a tilt to the right
    // what lies to the right.
    const int toward = vertical ? -event.GetWheelRotation() : event.GetWheelRotation();
    int units = toward * (vertical ? event.GetLinesPerAction() : event.GetColumnsPerAction()) / delta;
    if (units == 0 && toward != 0) units = toward > 0 ? 1 : -1;
    for (wxWindow* w = start; w; w = w->GetParent()) {
        if (CanScroll(w, vertical, units)) {
            auto* scroller = dynamic_cast<wxScrollHelper*>(w);
            int x = 0, y = 0;
            scroller->GetViewStart(&x, &y);
            if (vertical)
                scroller->Scroll(-1, std::max(0, y + units));
            else
                scroller->Scroll(std::max(0, x + units), -1);
            return true;
        }
        if (w->IsTopLevel()) break;
    }
    return false;
}

void PassUnusedWheelOn(wxWindow& window) {
    window.Bind(wxEVT_MOUSEWHEEL, [&window](wxMouseEvent& event) {
        if (!ScrollNearestByWheel(&window, event)) event.Skip();
    });
}

void PassWheelUnlessFocused(wxWindow& control) {
    Platform::OfferNativeWheelToHandlers(control);
    control.Bind(wxEVT_MOUSEWHEEL, [&control](wxMouseEvent& event) {
        if (Platform::HasFocusWithin(control)) {
            event.Skip();
            return;
        }
        // Not skipped, also where nothing is left to scroll: the control's
        // own handling would change its value.
        ScrollNearestByWheel(control.GetParent(), event);
    });
}
