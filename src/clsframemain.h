#pragma once
#include <memory>

#include <wx/frame.h>

#include "app/clsrequestreceiver.h"
#include "panel/clssplittablewindow.h"

class LineSource;
class RibbonBar;
class wxAppProgressIndicator;
class wxBitmapButton;
class wxGauge;

// The main window: the ribbon above one panel tree, a six-field status bar
// with the progress and recording gauges and the abort button, and the
// idle-driven heartbeat.
class FrameMain_cls : public wxFrame, public RequestReceiver_cls, public SplittableRootOwner {
public:
    static constexpr int kAbortButtonId = 5168;

    FrameMain_cls();
    ~FrameMain_cls() override;

    void DispatchRequest(const wxString& key) override;
    void DispatchNotify(const wxString& name, const wxString& arg) override;
    void UpdateTitle() override;
    void DestroyReceiver() override { Destroy(); }
    void SetSplittableRoot(SplittableWindow_cls* root) override { mRoot = root; }

    // Reads the frame's own lines ("FrameMain::" index, width, height, then
    // the panel layout up to "FrameMain::Close").
    bool ReadLayout(LineSource& lines, wxString rest);
    // Appends the frame's block of project text.
    void WriteLayout(wxString& out);

    // Long work on this thread shows its progress (at most every 100 ms
    // unless forced) and notices a click on the abort button between steps.
    void ShowProgress(int percent, bool force);
    void SetStatusMessage(const wxString& text);
    void PollAbortClick();
    // Appended once to the next progress text, after a colon.
    void SetProgressDetail(const wxString& detail) { mProgressDetail = detail; }

    void OnIdle(wxIdleEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnSize(wxSizeEvent& event);

    SplittableWindow_cls* GetRoot() const { return mRoot; }
    RibbonBar& GetRibbon() const { return *mRibbon; }
    wxBitmapButton* GetAbortButton() const { return mAbortButton; }
    wxGauge* GetProgressGauge() const { return mProgressGauge; }
    wxGauge* GetRecordGauge() const { return mRecordGauge; }
    const wxString& GetBaseTitle() const { return mBaseTitle; }

private:
    SplittableWindow_cls* NewRoot();
    void FirstIdle();
    void CreateStatusFields();
    void ShowMemoryInUse(int dataMB);

    std::unique_ptr<RibbonBar> mRibbon;
    SplittableWindow_cls* mRoot = nullptr;
    wxString mBaseTitle;
    wxString mProgressDetail;
    wxBitmapButton* mAbortButton = nullptr;
    wxGauge* mProgressGauge = nullptr;
    wxGauge* mRecordGauge = nullptr;
    std::unique_ptr<wxAppProgressIndicator> mTaskbarProgress;
    long mLastProgressMs = -1;
    bool mFirstPaintLogged = false;
};

// Set while the next idle event is the first one.
extern unsigned char FirstIdlePending;
