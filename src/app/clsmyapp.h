#pragma once
#include <memory>

#include <wx/app.h>

class MainController;

// The application object: owns the application controller.
class MyApp : public wxApp {
public:
    MyApp();
    ~MyApp() override;
    bool OnInit() override;
    int OnExit() override;

    std::unique_ptr<MainController> mController;
};
