#pragma once
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <wx/frame.h>

#include "app/clsrequestreceiver.h"
#include "app/clsribbonbar.h"
#include "core/clscommandids.h"
#include "panel/clssplittablewindow.h"

class LineSource;
class wxAppProgressIndicator;
class wxBitmapButton;
class wxGauge;
class wxMenu;
class wxRibbonToolBarEvent;

// The main window: the ribbon above one panel tree, a six-field status bar
// with the progress and recording gauges and the abort button, and the
// idle-driven heartbeat.
class FrameMain_cls : public wxFrame, public RequestReceiver_cls, public SplittableRootOwner {
public:
    static constexpr int kAbortButtonId = CommandId::kAbortButton;
    // Menu commands that stand for a click on the ribbon tool kToolMenuOffset lower.
    static constexpr int kToolMenuFirst = CommandId::kToolMenuFirst;
    static constexpr int kToolMenuLast = CommandId::kToolMenuLast;
    static constexpr int kToolMenuOffset = CommandId::kToolMenuOffset;
    // One menu id per recent project; the list never shows more entries than ids.
    static constexpr int kRecentMenuFirst = CommandId::kRecentFirst;
    static constexpr int kRecentMenuLast = CommandId::kRecentLast;

    // Every ribbon tool in one row: its place on the ribbon, what a click and
    // the drop-down arrow run (bound from this row), and for a tool that adds
    // an object the kind it needs (the tool is disabled while the build lacks
    // the kind).
    struct ToolRow {
        RibbonBar::Tool place;
        void (*click)(FrameMain_cls& frame, wxRibbonToolBarEvent& event);
        void (*dropDown)(FrameMain_cls& frame, wxRibbonToolBarEvent& event);
        const char* kindWord;
    };
    // The rows in building order.
    static const std::vector<ToolRow>& ToolRows();
    // The places of ToolRows(), to build the ribbon from.
    static std::vector<RibbonBar::Tool> RibbonTools();

    FrameMain_cls();
    ~FrameMain_cls() override;

    void DispatchRequest(const wxString& key) override;
    void DispatchNotify(const wxString& name, const wxString& arg) override;
    void UpdateTitle() override;
    void DestroyReceiver() override { Destroy(); }
    int CountPanelsOfKind(int kind) override;
    bool AddPanelOfKind(int kind) override;
    void SetSplittableRoot(SplittableWindow_cls* root) override { mRoot = root; }

    // Reads the frame's own lines ("FrameMain::" index, width, height, then
    // the panel layout up to "FrameMain::Close").
    bool ReadLayout(LineSource& lines, wxString rest);
    // Appends the frame's block of project text.
    void WriteLayout(wxString& out);

    // Long work on this thread shows its progress (at most every 100 ms
    // unless forced) and notices a click on the abort button between steps.
    void ShowProgress(int percent, bool force);
    // Shows a message in the status bar's first field.
    void SetStatusMessage(const wxString& text);
    // False for a tool that adds an object of a kind this build lacks.
    static bool IsToolKindBuilt(int toolId);
    void PollAbortClick() override;
    // Appended once to the next progress text, after a colon.
    void SetProgressDetail(const wxString& detail) { mProgressDetail = detail; }
    void ShowProgress(int percent, bool force, const wxString& detail) override;
    void ShowStatusText(const wxString& text, int field) override { SetStatusText(text, field); }
    void WithdrawStatusText(const wxString& text, int field) override;

    void OnIdle(wxIdleEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnSize(wxSizeEvent& event);
    // A field that has no room yet (the toolkit has not given the bar its
    // size) keeps its text until it has: redrawing a field of negative size
    // is refused by the drawing library with an error line.
    void SetStatusText(const wxString& text, int number = 0) override;

    void OnPreference(wxRibbonToolBarEvent& event);
    void OnShowTooltip(wxRibbonToolBarEvent& event);
    void OnAbout(wxRibbonToolBarEvent& event);
    void OnOpenGLInfo(wxRibbonToolBarEvent& event);
    void OnStatusInfo(wxRibbonToolBarEvent& event);
    // Drop-down menus of the ribbon.
    void OnRecentDropDown(wxRibbonToolBarEvent& event);
    void OnSaveDropDown(wxRibbonToolBarEvent& event);
    void OnCacheMenu(wxRibbonToolBarEvent& event);
    void OnAddObjectMenu(wxRibbonToolBarEvent& event);
    void OnInfoDropDown(wxRibbonToolBarEvent& event);
    // Menu commands and commands posted to the window.
    void OnToolCommand(wxCommandEvent& event);
    void OnRibbonMenuCommand(wxCommandEvent& event);
    void OnRecentFileMenu(wxCommandEvent& event);
    void OnAbortButton(wxCommandEvent& event);
    void OnPanelTreeChanged(wxCommandEvent& event);
    void OnDataReadFinished(wxCommandEvent& event);
    void OnFrameOffset(wxCommandEvent& event);
    // The event text is logged literally as an error.
    void OnMenuLog(wxCommandEvent& event);

    // Shows a popup menu of the window and returns when it has closed. The
    // default drops it below the tool that sent the event, or at the mouse
    // over the window for an event without a tool bar; tests put their own.
    using MenuShower = std::function<void(FrameMain_cls& frame, wxRibbonToolBarEvent& event, wxMenu& menu)>;
    static MenuShower SetMenuShower(MenuShower shower);

    SplittableWindow_cls* GetRoot() const { return mRoot; }
    RibbonBar& GetRibbon() const { return *mRibbon; }
    wxBitmapButton* GetAbortButton() const { return mAbortButton; }
    wxGauge* GetProgressGauge() const { return mProgressGauge; }
    wxGauge* GetRecordGauge() const { return mRecordGauge; }
    const wxString& GetBaseTitle() const { return mBaseTitle; }

private:
    // Shows the texts kept for fields that have room now.
    void ShowKeptStatusTexts();
    // Texts of fields that had no room when they were set, by field.
    std::map<int, wxString> mKeptStatusTexts;
    SplittableWindow_cls* NewRoot();
    void FirstIdle();
    void CreateStatusFields();
    void ShowMemoryInUse(int dataMB);
    // Binds the click and drop-down handlers of ToolRows().
    void BindTools();
    // Enables the object tools whose kind exists and disables the others.
    void UpdateKindTools();
    void ShowMenu(wxRibbonToolBarEvent& event, wxMenu& menu);
    // Loads recent entry index as a project; an empty entry does nothing.
    void LoadRecent(size_t index);
    void SaveProject();
    // Notes when an output run starts and ends; its end says how many images
    // were written and where.
    void WatchOutputRun(bool aborted);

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
    bool mOutputRunning = false;
    int64_t mWrittenAtRunStart = 0;
    wxString mRunFolder; // where the running output run writes

    wxDECLARE_EVENT_TABLE();
};

// Set while the next idle event is the first one.
extern unsigned char FirstIdlePending;
