#include "misc/clsmyapp.h"

#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "app/clsmaincontroller.h"
#include "app/clsribbonbar.h"
#include "misc/clsframemain.h"
#include "misc/clsglobalobjects.h"
#include "misc/clsinitializeparallel.h"

MyApp::MyApp() = default;
MyApp::~MyApp() = default;

bool MyApp::OnInit() {
    wxLocale::AddCatalogLookupPathPrefix(".");
    wxLocale::AddCatalogLookupPathPrefix("./locale");
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxJPEGHandler);
    wxImage::AddHandler(new wxTIFFHandler);
    wxImage::AddHandler(new wxTGAHandler);
    mController = std::make_unique<MainController>();
    StartProgram(*mController, mStartupDone);
    return true;
}

FrameMain_cls* MyApp::StartProgram(MainController& controller, std::atomic<bool>& done) {
    // The program-wide objects are pure data and are made on the start-up
    // thread; windows are made here meanwhile and touch none of them.
    done.store(false, std::memory_order_relaxed);
    auto* worker = new InitializeParallel_cls(controller, done);
    if (worker->Run() != wxTHREAD_NO_ERROR) {
        delete worker;
        InitializeParallel_cls::InitializeParallel(controller);
        done.store(true, std::memory_order_release);
    }
    auto* frame = new FrameMain_cls();
    InitializeParallel_cls::WaitFor(done);
    wxLogDebug("Program-wide objects made in %d ms", controller.mStartupWorkMs);

    // GUI objects of the program-wide set belong to this thread.
    CreateGuiGlobalObjects();
    wxLog::SetLogLevel(wxLOG_Debug);
    frame->GetRibbon().UpdateToolHelp(true);
    // The configure file may carry any owner's block (preferences, mouse bindings ...).
    controller.Load(controller.GetConfigurePath(), false);
    return frame;
}

int MyApp::OnExit() {
    DeleteGlobalObjects();
    mController.reset();
    return 0;
}
