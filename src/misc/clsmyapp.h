#pragma once
#include <atomic>
#include <memory>

#include <wx/app.h>

class FrameMain_cls;
class MainController;

// The application object: owns the application controller.
class MyApp : public wxApp {
public:
    MyApp();
    ~MyApp() override;
    bool OnInit() override;
    int OnExit() override;

    // The start-up after the controller exists: the program-wide objects on
    // the start-up thread, the main window (hidden until its first idle
    // event) on this one, then the configure file. `done` outlives the thread.
    static FrameMain_cls* StartProgram(MainController& controller, std::atomic<bool>& done);

    std::unique_ptr<MainController> mController;

private:
    // Set by the start-up thread when the program-wide objects exist.
    std::atomic<bool> mStartupDone{false};
};
