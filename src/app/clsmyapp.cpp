#include "app/clsmyapp.h"

#include <wx/frame.h>
#include <wx/image.h>

#include "app/clsmaincontroller.h"
#include "fileio/clsprojectreader.h"
#include "misc/clsglobalobjects.h"
#include "platform/clsplatform.h"

MyApp::MyApp() = default;
MyApp::~MyApp() = default;

bool MyApp::OnInit() {
    wxImage::AddHandler(new wxPNGHandler);
    mController = std::make_unique<MainController>();
    CreateGlobalObjects();
    // The configure file may carry any owner's block (preferences, mouse bindings ...).
    ProjectReader_cls::ParseBuffer(
        ProjectReader_cls::GetPBuffer(Platform::JoinPath(mController->mExeDir, "Morvalen4Configure.txt")));
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Morvalen4", wxDefaultPosition, wxSize(1280, 960));
    // Refresh requests are drained once per idle event.
    frame->Bind(wxEVT_IDLE, [](wxIdleEvent&) {
        if (gMainController) gMainController->ProcessRequests();
    });
    frame->Show();
    return true;
}

int MyApp::OnExit() {
    DeleteGlobalObjects();
    mController.reset();
    return 0;
}
