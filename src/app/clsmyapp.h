#pragma once
#include <wx/app.h>

// The application object. The full start-up sequence grows here as the shell
// lands; for now it opens an empty main frame so the program starts and quits.
class MyApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;
};
