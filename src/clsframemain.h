#pragma once
#include <wx/frame.h>

#include "app/clsrequestreceiver.h"
#include "panel/clssplittablewindow.h"

class LineSource;

// The main window: holds one panel tree and runs the idle-driven heartbeat.
class FrameMain_cls : public wxFrame, public RequestReceiver_cls, public SplittableRootOwner {
public:
    FrameMain_cls();
    ~FrameMain_cls() override;

    void DispatchRequest(const wxString& key) override;
    void DispatchNotify(const wxString& name, const wxString& arg) override;
    void SetSplittableRoot(SplittableWindow_cls* root) override { mRoot = root; }

    // Reads the frame's own lines ("FrameMain::" index, width, height, then
    // the panel layout up to "FrameMain::Close").
    bool ReadLayout(LineSource& lines, wxString rest);
    // Appends the frame's block of project text.
    void WriteLayout(wxString& out);

    void OnIdle(wxIdleEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnCharHook(wxKeyEvent& event);

    SplittableWindow_cls* GetRoot() const { return mRoot; }

private:
    SplittableWindow_cls* NewRoot();
    void FirstIdle();

    SplittableWindow_cls* mRoot = nullptr;
};

// Set while the next idle event is the first one.
extern unsigned char FirstIdlePending;
