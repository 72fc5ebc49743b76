#pragma once
#include <vector>

#include <wx/string.h>

#include "core/clsapphooks.h"
#include "core/clsconfitem.h"
#include "core/clsconflistcontainer.h"

class RequestReceiver_cls;

// The program version shown in the title and written into every project.
constexpr const char* kProgramVersion = "1.0 (2026/12/14)";

// The application controller: folders, main windows, the refresh-request
// queue and notifications. Its settings list "MainConfList" holds the last
// used file paths and the program version written into projects.
class MainController : public ConfListContainer_cls, public AppHooks::Controller {
public:
    MainController();
    ~MainController() override;
    MainController(const MainController&) = delete;
    MainController& operator=(const MainController&) = delete;

    // Saves the project to path; false (with the old file kept) when the
    // file cannot be written.
    bool Save(const wxString& path);

    void PostRequest(const wxString& request) override;
    void ProcessRequests();
    void Broadcast(const wxString& name, const wxString& arg) override;
    int GetActiveViewId() const override { return activeViewId; }
    wxString GetResourceDir() const override { return mExeDir; }

    void AddFrame(RequestReceiver_cls* frame) { mFrames.push_back(frame); }
    void RemoveFrame(RequestReceiver_cls* frame);

    wxString mExeDir;
    wxString mCurrentDir;
    std::vector<wxString> mRequestQueue;
    std::vector<RequestReceiver_cls*> mFrames;
    // Window id of the active 3D view (a view sets it when it becomes active).
    int activeViewId = -1;

    ConfItem mLastFileMVX{ConfItemKind_Text};
    ConfItem mLastFileIMG{ConfItemKind_Text};
    ConfItem mLastFilePARTICLE{ConfItemKind_Text};
    ConfItem mLastFileVOLUME{ConfItemKind_Text};
    ConfItem mLastFileMESH{ConfItemKind_Text};
    ConfItem mLastFileHF{ConfItemKind_Text};
    ConfItem mLastFileSTREAM{ConfItemKind_Text};
    ConfItem mVersionProject{ConfItemKind_Text};
};

// The application object's controller (not owned here); null in tools and
// headless tests that make none.
extern MainController* gMainController;
