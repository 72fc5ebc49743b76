#include "clsframemain.h"

#include <wx/sizer.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include "app/clsmaincontroller.h"
#include "app/clsshortcuttable.h"
#include "core/clslinesource.h"
#include "core/clstokenizer.h"
#include "fileio/clsprojectreader.h"
#include "core/clsprogramstate.h"
#include "panel/clspanelfactory.h"
#include "param/clstimectrl.h"
#include "platform/clsplatform.h"
#include "script/clsluahost.h"
#include "simdata/clsreadnotice.h"
#include "widgetctrl/clspostevent.h"

unsigned char FirstIdlePending = 1;

namespace {
constexpr int kWakeCommand = 6000; // keeps idle events coming while something moves
constexpr int kFitCommand = 6043;  // the panel tree was split or closed
} // namespace

FrameMain_cls::FrameMain_cls()
    : wxFrame(nullptr, wxID_ANY, wxString("Morvalen4 ver ") + kProgramVersion, wxDefaultPosition,
              wxSize(1280, 960)) {
    SetSizer(new wxBoxSizer(wxVERTICAL));
    NewRoot();
    Bind(wxEVT_IDLE, &FrameMain_cls::OnIdle, this);
    Bind(wxEVT_CLOSE_WINDOW, &FrameMain_cls::OnClose, this);
    Bind(wxEVT_CHAR_HOOK, &FrameMain_cls::OnCharHook, this);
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
    // A background read finished: the timeline shows what is loaded.
    Bind(
        wxEVT_MENU,
        [](wxCommandEvent&) {
            if (gMainController) gMainController->PostRequest("TIMELINE");
        },
        ReadNotice_cls::kDataReadFinished);
    if (gMainController) {
        if (gMainController->mFrames.empty()) {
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
        gMainController->AddFrame(this);
    }
}

FrameMain_cls::~FrameMain_cls() {
    if (gMainController) {
        if (!gMainController->mFrames.empty() && gMainController->mFrames.front() == this)
            ProjectReader_cls::ClearOwner(ProjectOwner_FrameMain);
        if (GetLuaErrorReceiver() == this) SetLuaErrorReceiver(nullptr);
        if (ReadNotice_cls::GetTarget() == this) ReadNotice_cls::SetTarget(nullptr);
        gMainController->RemoveFrame(this);
    }
}

SplittableWindow_cls* FrameMain_cls::NewRoot() {
    if (mRoot) {
        GetSizer()->Detach(mRoot);
        mRoot->Destroy();
    }
    mRoot = new SplittableWindow_cls(this, true);
    GetSizer()->Add(mRoot, 1, wxEXPAND);
    return mRoot;
}

void FrameMain_cls::DispatchRequest(const wxString& key) {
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
    wxString exeDir = gMainController ? gMainController->mExeDir : Platform::GetExecutableDir();
    wxString path = Platform::JoinPath(Platform::JoinPath(exeDir, "Resource"), "InitLayout.mvx");
    auto buffer = ProjectReader_cls::GetPBuffer(path);
    if (buffer) {
        ProjectReader_cls::ParseBuffer(std::move(buffer));
    } else {
        // Without the start-up layout the window holds a single 3D view.
        CreatePanelByType(NewRoot(), "VIEW3D", true);
        Layout();
        Refresh();
    }
    FirstIdlePending = 0;
    Show();
}

void FrameMain_cls::OnIdle(wxIdleEvent& event) {
    event.Skip();
    if (FirstIdlePending) {
        FirstIdle();
        return;
    }
    wxStopWatch watch;
    bool played = gTimeCtrl ? gTimeCtrl->PlayStep() : false;
    bool navigated = mRoot ? mRoot->StepViewNavigation() : false;
    if (gMainController) gMainController->ProcessRequests();
    if (played || navigated) {
        long rest = 7 - watch.Time();
        if (rest > 0) wxMilliSleep(static_cast<unsigned long>(rest));
        PostMenuCommand(this, kWakeCommand);
    } else {
        DispatchRequest("IDLE");
    }
    AbortRequested = false;
}

void FrameMain_cls::OnClose(wxCloseEvent& event) {
    if (gMainController) gMainController->Broadcast("Quit", "");
    event.Skip(); // let the library destroy the window, which ends the loop
}

void FrameMain_cls::OnCharHook(wxKeyEvent& event) {
    // Keys typed into a text control belong to it.
    wxWindow* focus = FindFocus();
    bool typing = focus && focus->GetName() == "text";
    if (!typing && gShortcutFrame) gShortcutFrame->ProcessKeyEvent(event, this);
    event.Skip();
}
