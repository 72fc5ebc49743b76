#pragma once
// Counts the read-finished commands (6044), as the main window would receive
// them, and settles detached read threads when the test ends.
#include <chrono>
#include <thread>

#include <wx/app.h>
#include <wx/event.h>
#include <wx/thread.h>

#include "simdata/clsreadnotice.h"

namespace testutil {

class ReadFinishedReceiver : public wxEvtHandler {
public:
    ReadFinishedReceiver() {
        Bind(
            wxEVT_MENU, [this](wxCommandEvent&) { ++received; }, ReadNotice_cls::kDataReadFinished);
        previous = ReadNotice_cls::SetTarget(this);
    }
    ~ReadFinishedReceiver() override {
        ReadNotice_cls::SetTarget(previous);
        SettleDetachedThreads();
    }
    // A detached read thread, after its last act, still takes itself off the
    // thread library's list of threads. Starting and joining one thread here
    // afterwards orders those steps before the library's teardown at exit,
    // which ThreadSanitizer cannot see on its own.
    static void SettleDetachedThreads() {
        struct Joinable : wxThread {
            Joinable() : wxThread(wxTHREAD_JOINABLE) {}
            ExitCode Entry() override { return nullptr; }
        } joinable;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (joinable.Run() == wxTHREAD_NO_ERROR) joinable.Wait();
    }
    // Pumps the queue until n commands arrived or a generous time-out passed.
    bool WaitFor(int n) {
        for (int i = 0; i < 20000 && received < n; ++i) {
            // The application's pump takes only handlers that hold events;
            // asking this handler with an empty queue is a library assertion.
            wxAppConsole::GetInstance()->ProcessPendingEvents();
            if (received < n) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return received >= n;
    }
    int received = 0;
    wxEvtHandler* previous = nullptr;
};

} // namespace testutil
