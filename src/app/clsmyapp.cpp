#include "app/clsmyapp.h"

#include <wx/frame.h>
#include <wx/image.h>

#include "misc/clsglobalobjects.h"

bool MyApp::OnInit() {
    wxImage::AddHandler(new wxPNGHandler);
    CreateGlobalObjects();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Morvalen4", wxDefaultPosition, wxSize(1280, 960));
    frame->Show();
    return true;
}

int MyApp::OnExit() {
    DeleteGlobalObjects();
    return 0;
}
