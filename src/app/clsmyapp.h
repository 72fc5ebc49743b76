#pragma once
#include <memory>

#include <wx/app.h>

class MainController;

// The application object: owns the application controller. The main window
// and the rest of the start-up sequence grow here as the shell lands.
class MyApp : public wxApp {
public:
    MyApp();
    ~MyApp() override;
    bool OnInit() override;
    int OnExit() override;

    std::unique_ptr<MainController> mController;
};
