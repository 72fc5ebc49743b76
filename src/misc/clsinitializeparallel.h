#pragma once
// The start-up thread: makes the program-wide objects and reads the recent
// list while the main thread builds the main window.
#include <atomic>

#include <wx/thread.h>

class MainController;

class InitializeParallel_cls : public wxThread {
public:
    // The controller and the flag outlive the thread. The thread writes only
    // the program-wide objects, ProcessorCount and the controller's recent
    // slots, registry values and mStartupWorkMs; it reads mSettingsDir. It
    // stores the flag (release) as its last act; the starter polls it
    // (acquire) and touches none of these before.
    InitializeParallel_cls(MainController& controller, std::atomic<bool>& done);
    ~InitializeParallel_cls() override;

    // The start-up work itself (also run in place when no thread can start).
    static void InitializeParallel(MainController& controller);

    // Polls the flag every 3 ms until the thread has finished.
    static void WaitFor(const std::atomic<bool>& done);

protected:
    ExitCode Entry() override;

private:
    MainController& mController;
    std::atomic<bool>& mDoneFlag;
};
