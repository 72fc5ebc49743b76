#pragma once
// The whole program as a user starts it: the controller with its settings in
// a folder of the test's choosing, the main window built by the application's
// own start-up and shown, its panels found. Quit closes the window as the
// user does and tears the program-wide objects down.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/statusbr.h>

#include "app/clsmaincontroller.h"
#include "misc/clsmyapp.h"
#include "misc/clsframemain.h"
#include "common/guitestutil.h"
#include "common/useranswers.h"
#include "common/userhands.h"
#include "mygl/clsimagesavering.h"
#include "glcanvas/clsview3d.h"
#include "filter/clsrenderoutputsettings.h"
#include "misc/clsglobalobjects.h"
#include "param/clstimectrl.h"
#include "property/clsproperty.h"
#include "timeline/clstimeline.h"
#include "widgetctrl/clsiconselector.h"

namespace testutil {

class RunningProgram {
public:
    explicit RunningProgram(const std::string& settingsDir) {
        FirstIdlePending = 1;
        controller = std::make_unique<MainController>();
        controller->mSettingsDir = wxString::FromUTF8(settingsDir);
        std::atomic<bool> done{false};
        frame = MyApp::StartProgram(*controller, done);
        started = frame != nullptr && PumpUntil([&] { return controller->mFirstPaintMs >= 0; }, 20000);
        if (!started) return;
        started = FindPanels();
        PumpEvents(50);
    }
    // A test that stops early still leaves no program behind.
    ~RunningProgram() {
        if (controller) Quit();
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // A project carries its window layout: after opening one the panels are new.
    bool FindPanels() {
        view = dynamic_cast<View3D_cls*>(wxWindow::FindWindowByName("VIEW3D", frame));
        timeline = dynamic_cast<Timeline_cls*>(wxWindow::FindWindowByName("TIMELINE", frame));
        property = dynamic_cast<Property_cls*>(wxWindow::FindWindowByName("PROPERTY", frame));
        return view && timeline && property;
    }
    // Quits as the user does: the window closes, then the application ends.
    // The question about unsaved changes is answered "Discard" unless the
    // test chooses (wxID_YES saves).
    void Quit(int unsavedAnswer = wxID_NO) {
        if (!controller) return;
        if (gImageSaveRing) gImageSaveRing->WaitAll();
        {
            // The question about unsaved changes gets the caller's answer
            // ("Discard" unless a test wants its work saved); the answers
            // are closed before the program-wide objects go.
            DialogAnswers answers;
            answers.messageAnswer = unsavedAnswer;
            frame->Close();
            PumpEvents(50);
        }
        DeleteGlobalObjects();
        controller.reset();
    }
    // Sets up an output run of frames 0 .. lastFrame, one sub-frame each,
    // saved as width x height images at the path pattern (with %04d), in a
    // window as large as the screen so that the render page's buttons are
    // in view, and shows the render page.
    void PrepareOutputRun(const std::string& pattern, int width, int height, int lastFrame) {
        gTimeCtrl->mWAMin.SetValue("0");
        gTimeCtrl->mWAMax.SetValue(wxString::Format("%d", lastFrame));
        gTimeCtrl->mSubFrameMax.SetValue("1");
        RenderOutputSettings& out = *gRenderOutputSettings;
        out.mSizeIndex.SetValue("0");
        out.mWidth.SetValue(wxString::Format("%d", width));
        out.mHeight.SetValue(wxString::Format("%d", height));
        out.mFileFormat.SetValue(wxString::FromUTF8(pattern));
        out.GetFileSequence().SetFileName(out.mFileFormat.GetValue(), 0);
        frame->SetSize(wxGetDisplaySize());
        PumpEvents(100);
        view->bufSizeIdx.SetValue("0");
        view->SetActiveView();
        ShowPage(Property_cls::Slot_Render);
    }
    void ShowPage(int slot) {
        property->GetSelector()->mSelected = slot;
        wxCommandEvent pick(wxEVT_COMBOBOX, property->GetSelector()->GetId());
        property->GetEventHandler()->ProcessEvent(pick);
        PumpEvents(10);
    }
    wxString StatusField(int field) const { return frame->GetStatusBar()->GetStatusText(field); }

    // A left click with the real pointer in the middle of the part of a
    // window that its parents leave visible.
    static bool ClickOn(wxWindow* window) {
        if (!window || !window->IsShownOnScreen()) return false;
        wxRect r = window->GetScreenRect();
        for (wxWindow* p = window->GetParent(); p; p = p->GetParent()) {
            // A frame's status bar lies outside its client area.
            if (p->IsTopLevel()) {
                r.Intersect(p->GetScreenRect());
                break;
            }
            r.Intersect(wxRect(p->ClientToScreen(wxPoint(0, 0)), p->GetClientSize()));
        }
        if (r.width <= 0 || r.height <= 0) {
            std::printf("not visible: %s at %d,%d %dx%d\n", window->GetName().utf8_str().data(),
                        window->GetScreenRect().x, window->GetScreenRect().y, window->GetScreenRect().width,
                        window->GetScreenRect().height);
            return false;
        }
        FocusedSimulator sim;
        sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
        PumpEvents(30);
        sim.MouseClick();
        return true;
    }

    std::unique_ptr<MainController> controller;
    FrameMain_cls* frame = nullptr;
    View3D_cls* view = nullptr;
    Timeline_cls* timeline = nullptr;
    Property_cls* property = nullptr;
    bool started = false;
};

// Runs the toolkit's own event loop, as the program does between user inputs:
// unlike a pump by yields, it sends no idle event of its own. A watcher thread
// ends it once `done` holds or the time-out passes; `done` runs on that
// thread, so it may only look at things safe to read there (files on disk).
inline bool RunEventLoopUntil(const std::function<bool()>& done, int timeoutMs) {
    wxGUIEventLoop loop;
    std::atomic<bool> reached{false};
    std::atomic<bool> stop{false};
    std::thread watcher([&] {
        const auto start = std::chrono::steady_clock::now();
        while (!stop.load()) {
            if (done()) {
                reached = true;
                break;
            }
            if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeoutMs)) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        wxTheApp->CallAfter([&loop] { loop.Exit(); });
    });
    loop.Run();
    stop = true;
    watcher.join();
    return reached.load();
}

} // namespace testutil
