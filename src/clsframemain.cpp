#include "clsframemain.h"

#include <wx/appprogress.h>
#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/gauge.h>
#include <wx/log.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/toolbar.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/stopwatch.h>
#include <wx/tooltip.h>
#include <wx/utils.h>

#include "app/clsmaincontroller.h"
#include "app/clspreference.h"
#include "app/clsribbonbar.h"
#include "app/clsshortcuttable.h"
#include "core/clslinesource.h"
#include "core/clsprogramstate.h"
#include "core/clsrequire.h"
#include "core/clstokenizer.h"
#include "fileio/clsprojectreader.h"
#include "mygl/clstexturecache.h"
#include "panel/clspanelfactory.h"
#include "param/clstimectrl.h"
#include "platform/clsplatform.h"
#include "sceneobj/clssceneobjctrl.h"
#include "script/clsluahost.h"
#include "simdata/clsreadnotice.h"
#include "widgetctrl/clspostevent.h"

unsigned char FirstIdlePending = 1;

namespace {
constexpr int kWakeCommand = 6000;   // keeps idle events coming while something moves
constexpr int kFitCommand = 6043;    // the panel tree was split or closed
constexpr int kAddBoxCommand = 5017; // a new Box primitive
constexpr int kToolTipTool = 5041;   // the tool-tip switch on the "Help" page
constexpr int kStatusFields = 6;

// Shows a value at once: a gauge animates towards a new value from below, not
// from above, so it is first filled past its range.
void SetGaugeAtOnce(wxGauge* gauge, int value) {
    gauge->SetRange(101);
    gauge->SetValue(101);
    gauge->SetRange(100);
    gauge->SetValue(value);
}
} // namespace

FrameMain_cls::FrameMain_cls()
    : wxFrame(nullptr, wxID_ANY, wxString("Morvalen4 ver ") + kProgramVersion, wxPoint(0, 0),
              wxSize(1280, 960), wxDEFAULT_FRAME_STYLE, "frame"),
      mBaseTitle(GetTitle()) {
    SetSizer(new wxBoxSizer(wxVERTICAL));
    mRibbon = RibbonBar::Build(*this);
    GetSizer()->Add(mRibbon->GetBarWindow(), 0, wxEXPAND);
    NewRoot();
    CreateStatusFields();
    Bind(wxEVT_IDLE, &FrameMain_cls::OnIdle, this);
    Bind(wxEVT_CLOSE_WINDOW, &FrameMain_cls::OnClose, this);
    Bind(wxEVT_CHAR_HOOK, &FrameMain_cls::OnCharHook, this);
    Bind(wxEVT_SIZE, &FrameMain_cls::OnSize, this);
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            if (mRoot) mRoot->FitMinimumSize();
        },
        kFitCommand);
    Bind(
        wxEVT_MENU, [](wxCommandEvent&) {}, kWakeCommand);
    Bind(
        wxEVT_MENU, [](wxCommandEvent& e) { LogLuaErrorText(e.GetString()); }, kLuaErrorCommandId);
    // A tool clicked on the ribbon or sent by a shortcut key, or the same id as a menu command.
    auto addBox = [](wxCommandEvent&) { REQUIRE_GLOBAL(gSceneObjCtrl).NewPrimitive(1, ""); };
    Bind(wxEVT_MENU, addBox, kAddBoxCommand);
    Bind(wxEVT_RIBBONTOOLBAR_CLICKED, addBox, kAddBoxCommand);
    auto abort = [](wxCommandEvent&) { AbortRequested = true; };
    Bind(wxEVT_BUTTON, abort, kAbortButtonId);
    // A background read finished: the timeline shows what is loaded.
    Bind(
        wxEVT_MENU, [](wxCommandEvent&) { REQUIRE_GLOBAL(gMainController).PostRequest("TIMELINE"); },
        ReadNotice_cls::kDataReadFinished);
    MainController& controller = REQUIRE_GLOBAL(gMainController);
    if (controller.mFrames.empty()) {
        SetLuaErrorReceiver(this);
        ReadNotice_cls::SetTarget(this);
        // Only the first main window reads the frame lines of project text.
        ProjectReader_cls::SetOwner(
            ProjectOwner_FrameMain,
            [this](LineSource& lines, const wxString&, const wxString& rest) {
                return ReadLayout(lines, rest);
            },
            [this](wxString& out) { WriteLayout(out); });
    }
    controller.AddFrame(this);
}

FrameMain_cls::~FrameMain_cls() {
    // The controller outlives its windows, except in tests that end with a window still open.
    if (gMainController) {
        if (!gMainController->mFrames.empty() && gMainController->mFrames.front() == this)
            ProjectReader_cls::ClearOwner(ProjectOwner_FrameMain);
        gMainController->RemoveFrame(this);
    }
    if (GetLuaErrorReceiver() == this) SetLuaErrorReceiver(nullptr);
    if (ReadNotice_cls::GetTarget() == this) ReadNotice_cls::SetTarget(nullptr);
}

void FrameMain_cls::CreateStatusFields() {
    wxStatusBar* bar = CreateStatusBar(1, wxSTB_DEFAULT_STYLE, wxID_ANY, "status_line");
    const int widths[kStatusFields] = {180, 180, -1, 180, -1, 120};
    bar->SetFieldsCount(kStatusFields, widths);
    for (int i = 0; i < kStatusFields; ++i)
        bar->PushStatusText(wxString::Format("field_%d", i), i);
    mAbortButton =
        new wxBitmapButton(bar, kAbortButtonId, wxArtProvider::GetBitmap("wxART_ABORT", "wxART_OTHER_C"),
                           wxDefaultPosition, wxSize(16, 16), wxBORDER_NONE, wxDefaultValidator, "button");
    mProgressGauge = new wxGauge(bar, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL,
                                 wxDefaultValidator, "gauge");
    mRecordGauge = new wxGauge(bar, wxID_ANY, 0, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL,
                               wxDefaultValidator, "gauge");
    mTaskbarProgress = std::make_unique<wxAppProgressIndicator>(this, 100);
}

void FrameMain_cls::OnSize(wxSizeEvent& event) {
    event.Skip();
    wxStatusBar* bar = GetStatusBar();
    if (!bar || !mProgressGauge) return;
    wxRect f1, f3;
    if (!bar->GetFieldRect(1, f1) || !bar->GetFieldRect(3, f3)) return;
    mProgressGauge->SetSize(f1.x, f1.y + 2, f1.width - 20, f1.height - 4);
    mRecordGauge->SetSize(f3.x, f3.y + 2, f3.width, f3.height - 4);
    mProgressGauge->SetRange(100);
    mRecordGauge->SetRange(100);
    mAbortButton->SetSize(f1.x + f1.width - 16, f1.y + 2, 16, 16);
}

void FrameMain_cls::UpdateTitle() {
    SetTitle(REQUIRE_GLOBAL(gMainController).MakeTitle(mBaseTitle, GetTitle()));
}

void FrameMain_cls::SetStatusMessage(const wxString& text) {
    SetStatusText(text, 0);
}

void FrameMain_cls::ShowProgress(int percent, bool force) {
    TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    const long now = time.mStopWatch.Time();
    if (!force && mLastProgressMs >= 0 && now - mLastProgressMs < 100) return;
    mLastProgressMs = now;
    SetGaugeAtOnce(mProgressGauge, percent);
    mProgressGauge->Refresh();
    mProgressGauge->Update();
    wxString text = wxString::Format("%d%%", percent);
    if (!mProgressDetail.empty()) {
        text << ":" << mProgressDetail;
        mProgressDetail.clear();
    }
    SetStatusText(text, 2);

    wxString recording = "Not Recording";
    if (time.mOutputMode && time.mFrameDrawn) {
        const double a = time.FrameToTime(time.GetWAMin(), 0, 0);
        const double b = time.FrameToTime(time.GetWAMax(), 0, 0);
        const double m = a == b ? 0.0 : (time.GetCurrentTime(false) - a) / (b - a) * 100.0;
        recording = time.GetProgressText(m);
        SetGaugeAtOnce(mRecordGauge, static_cast<int>(m));
        mTaskbarProgress->SetValue(static_cast<int>(m));
    } else {
        SetGaugeAtOnce(mRecordGauge, 100);
        mTaskbarProgress->SetValue(0);
    }
    mRecordGauge->Refresh();
    mRecordGauge->Update();
    SetStatusText(recording, 4);
}

void FrameMain_cls::PollAbortClick() {
    const wxMouseState mouse = wxGetMouseState();
    if (!mouse.LeftIsDown() || !mAbortButton->IsShown()) return;
    const wxRect button(mAbortButton->GetScreenPosition(), mAbortButton->GetSize());
    if (button.Contains(mouse.GetPosition())) AbortRequested = true;
}

SplittableWindow_cls* FrameMain_cls::NewRoot() {
    if (mRoot) {
        GetSizer()->Detach(mRoot);
        mRoot->Destroy();
    }
    mRoot = new SplittableWindow_cls(this, true);
    mRoot->Bind(wxEVT_KEY_DOWN, &FrameMain_cls::OnCharHook, this);
    GetSizer()->Add(mRoot, 1, wxEXPAND);
    return mRoot;
}

void FrameMain_cls::DispatchRequest(const wxString& key) {
    // The tool-tip switch follows the preference.
    const bool wanted = REQUIRE_GLOBAL(gPreference).mToolTip.GetInt() != 0;
    if (wxRibbonToolBar* help = mRibbon->GetToolBar(1, 0)) {
        if (help->GetToolState(kToolTipTool) != wanted) {
            help->ToggleTool(kToolTipTool, wanted);
            mRibbon->UpdateToolHelp(wanted);
        }
    }
    wxToolTip::Enable(wanted);
    if (mRoot) mRoot->DispatchRefresh(key);
}

void FrameMain_cls::DispatchNotify(const wxString& name, const wxString& arg) {
    if (mRoot) mRoot->DispatchNotify(name, arg);
}

bool FrameMain_cls::ReadLayout(LineSource& lines, wxString rest) {
    TakeFirstToken(rest, "::"); // window index: read and ignored
    long width = 0, height = 0;
    TakeFirstToken(rest, "::").ToLong(&width);
    TakeFirstToken(rest, "::").ToLong(&height);
    NewRoot();
    if (width > 0 && height > 0 && width < 100000 && height < 100000) SetSize(wxSize(width, height));
    wxString line;
    while (lines.ReadLine(line)) {
        if (line == "FrameMain::Close") break;
        wxString fields = line;
        if (TakeFirstToken(fields, "::") != "SplittableWindow") continue;
        wxString second = TakeFirstToken(fields, "::");
        SplittableWindow_cls* root = NewRoot();
        root->ReadLayout(lines, second, fields);
        Layout();
        Refresh();
    }
    return true;
}

void FrameMain_cls::WriteLayout(wxString& out) {
    wxSize size = GetSize();
    out << "FrameMain::0::" << size.GetWidth() << "::" << size.GetHeight() << "\n";
    if (mRoot) mRoot->WriteLayout(out);
    out << "FrameMain::Close\n";
}

void FrameMain_cls::FirstIdle() {
    MainController& controller = REQUIRE_GLOBAL(gMainController);
    const wxString path =
        Platform::JoinPath(Platform::JoinPath(controller.mExeDir, "Resource"), "InitLayout.mvx");
    const bool loaded = controller.Load(path, false);
    controller.mFirstIdleMs = static_cast<int>(controller.mUptime.Time());
    if (!loaded) {
        // Without the start-up layout the window holds a single 3D view.
        CreatePanelByType(NewRoot(), "VIEW3D", true);
        Layout();
        Refresh();
    }
    FirstIdlePending = 0;
    Show();
}

void FrameMain_cls::ShowMemoryInUse(int dataMB) {
    const int64_t texBytes = REQUIRE_GLOBAL(gTextureCache).bytesInUse;
    SetStatusText(wxString::Format("%dMB %dMB(Tex)", dataMB, static_cast<int>(texBytes / 1048576)), 5);
}

void FrameMain_cls::OnIdle(wxIdleEvent& event) {
    event.Skip();
    if (FirstIdlePending) {
        FirstIdle();
        return;
    }
    MainController& controller = REQUIRE_GLOBAL(gMainController);
    if (!mFirstPaintLogged) {
        // The events of showing the window (its first paint) come before this idle event.
        mFirstPaintLogged = true;
        controller.mFirstPaintMs = static_cast<int>(controller.mUptime.Time());
        wxLogMessage("Start-up: window shown and painted %d ms after start (program-wide objects %d ms, "
                     "first idle %d ms)",
                     controller.mFirstPaintMs, controller.mStartupWorkMs, controller.mFirstIdleMs);
    }
    if (wxWindow* focus = FindFocus()) SetStatusText(focus->GetName(), 0);
    wxStopWatch watch;
    const bool played = REQUIRE_GLOBAL(gTimeCtrl).PlayStep();
    const bool navigated = mRoot ? mRoot->StepViewNavigation() : false;
    controller.ProcessRequests();

    ParentObj_cls& sceneRoot = REQUIRE_GLOBAL(gSceneObjCtrl).mRoot;
    int dataMB = 0;
    sceneRoot.SumDataMemoryMB(dataMB);
    ShowMemoryInUse(dataMB);
    bool released = false;
    if (dataMB > REQUIRE_GLOBAL(gPreference).mMemoryLimitMB.GetInt()) {
        sceneRoot.ReleaseData();
        released = true;
    }

    if (played || navigated) {
        long rest = 7 - watch.Time();
        if (rest > 0) wxMilliSleep(static_cast<unsigned long>(rest));
        PostMenuCommand(this, kWakeCommand);
    } else {
        DispatchRequest("IDLE");
        if (!released) sceneRoot.PrefetchData();
    }
    AbortRequested = false;
}

void FrameMain_cls::OnClose(wxCloseEvent& event) {
    REQUIRE_GLOBAL(gMainController).Broadcast("Quit", "");
    event.Skip(); // let the library destroy the window, which ends the loop
}

void FrameMain_cls::OnCharHook(wxKeyEvent& event) {
    event.Skip();
    // Keys typed into a text control belong to it; the idle handler names
    // the focused window in the first status field.
    if (GetStatusBar() && GetStatusBar()->GetStatusText(0) == "text") return;
    REQUIRE_GLOBAL(gShortcutFrame).ProcessKeyEvent(event, this);
    if (event.GetKeyCode() == WXK_ESCAPE) {
        ShowFullScreen(false);
        mRibbon->GetBarWindow()->Show();
        Layout();
    }
}
