#pragma once
// Start-up of a benchmark that draws in a real window: the GUI library with
// its display, then the benchmark's own arguments.
#include <atomic>
#include <cstdio>
#include <memory>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/debug.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include "app/clsmaincontroller.h"
#include "misc/clsframemain.h"
#include "misc/clsglobalobjects.h"
#include "misc/clsmyapp.h"

namespace benchwindow {

// False, with a message, when there is no display to draw on.
inline bool Start(int& argc, char** argv) {
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "no display\n");
        return false;
    }
    benchmark::Initialize(&argc, argv);
    return true;
}

// As Start, for a benchmark that runs the whole program: a failed assertion
// is printed instead of waiting for a click, and the PNG handler the icons
// need is registered, as the program does at its start.
inline bool StartForProgram(int& argc, char** argv) {
    if (!Start(argc, argv)) return false;
    wxSetAssertHandler(
        [](const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg) {
            std::fprintf(stderr, "%s(%d): %s in %s(): %s\n", static_cast<const char*>(file.utf8_str()), line,
                         static_cast<const char*>(cond.utf8_str()), static_cast<const char*>(func.utf8_str()),
                         static_cast<const char*>(msg.utf8_str()));
        });
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    return true;
}

// Lets the window handle what is queued: events, then idle and paint, then
// what those queued.
inline void Settle() {
    wxTheApp->ProcessPendingEvents();
    wxTheApp->Yield(true);
    wxTheApp->ProcessPendingEvents();
}

// The whole program as a user starts it, with its start-up layout loaded;
// records go to the terminal (a message box would wait for a click). Ends
// it as the program does.
class Program {
public:
    Program() {
        delete wxLog::SetActiveTarget(new wxLogStderr);
        controller = std::make_unique<MainController>();
        frame = MyApp::StartProgram(*controller, done);
        // The first idle of the window loads its start-up layout.
        wxStopWatch watch;
        while (FirstIdlePending && watch.Time() < 20000) {
            wxTheApp->Yield(true);
            wxMilliSleep(2);
        }
        wxLog::SetLogLevel(wxLOG_Warning);
    }
    ~Program() {
        if (frame) frame->Destroy();
        Settle();
        DeleteGlobalObjects();
        controller.reset();
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    std::atomic<bool> done{false};
    std::unique_ptr<MainController> controller;
    FrameMain_cls* frame = nullptr;
};

} // namespace benchwindow
