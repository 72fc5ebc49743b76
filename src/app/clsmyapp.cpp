#include "app/clsmyapp.h"

#include <wx/image.h>

#include "app/clsmaincontroller.h"
#include "clsframemain.h"
#include "fileio/clsprojectreader.h"
#include "misc/clsglobalobjects.h"
#include "platform/clsplatform.h"

MyApp::MyApp() = default;
MyApp::~MyApp() = default;

bool MyApp::OnInit() {
    wxImage::AddHandler(new wxPNGHandler);
    mController = std::make_unique<MainController>();
    CreateGlobalObjects();
    // Hidden until its first idle event has read the start-up layout.
    new FrameMain_cls();
    // The configure file may carry any owner's block (preferences, mouse bindings ...).
    ProjectReader_cls::ParseBuffer(
        ProjectReader_cls::GetPBuffer(Platform::JoinPath(mController->mExeDir, "Morvalen4Configure.txt")));
    return true;
}

int MyApp::OnExit() {
    DeleteGlobalObjects();
    mController.reset();
    return 0;
}
