#pragma once
// Helpers for tests that drive real windows: pump the event loop until a
// condition holds.
#include <functional>

#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

namespace testutil {

// Runs pending events until cond() is true or the time-out passes.
inline bool PumpUntil(const std::function<bool()>& cond, int timeoutMs = 5000) {
    wxStopWatch sw;
    for (;;) {
        if (cond()) return true;
        if (sw.Time() > timeoutMs) return false;
        wxYield();
        wxMilliSleep(2);
    }
}

inline void PumpEvents(int ms = 50) {
    wxStopWatch sw;
    while (sw.Time() < ms) {
        wxYield();
        wxMilliSleep(2);
    }
}

// Keeps the focus where a test put it: while installed and allow is false, a
// loss of focus (another window of the run, the window manager) is dropped.
class KeepFocusFilter : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_KILL_FOCUS && !allow) return Event_Ignore;
        return Event_Skip;
    }
    bool allow = false;
};

} // namespace testutil
