#pragma once
#include <vector>

#include <wx/string.h>

class RequestReceiver_cls;

// The application controller: folders, main windows, the refresh-request
// queue and notifications.
class MainController {
public:
    MainController();
    ~MainController();
    MainController(const MainController&) = delete;
    MainController& operator=(const MainController&) = delete;

    void PostRequest(const wxString& request);
    void ProcessRequests();
    void Broadcast(const wxString& name, const wxString& arg);

    void AddFrame(RequestReceiver_cls* frame) { mFrames.push_back(frame); }
    void RemoveFrame(RequestReceiver_cls* frame);

    wxString mExeDir;
    wxString mCurrentDir;
    std::vector<wxString> mRequestQueue;
    std::vector<RequestReceiver_cls*> mFrames;
    // Window id of the active 3D view (a view sets it when it becomes active).
    int activeViewId = -1;
};
