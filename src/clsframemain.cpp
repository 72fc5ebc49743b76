/*
 * Builds the main window and drives the program from its idle events. The first idle event loads
 * the start-up layout and shows the window; a later one advances playback and view navigation,
 * lets the controller process its requests, holds scene data under the memory limit and, if
 * nothing moved, refreshes the panels. Ribbon clicks go to a handler of their own or to a table of
 * one-call actions, and menu commands are turned into the same click events. The panels hang in a
 * tree under mRoot, which is replaced as a whole when a layout is read. The first window also
 * takes the program-wide hooks for Lua errors, read notices, log records and layout lines, and its
 * destructor has to release them.
 */
#include "clsframemain.h"

#include <algorithm>

#include <wx/appprogress.h>
#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/display.h>
#include <wx/gauge.h>
#include <wx/log.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/toolbar.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/stopwatch.h>
#include <wx/tooltip.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include "app/clsaboutbox.h"
#include "app/clsmaincontroller.h"
#include "app/clspreference.h"
#include "app/clsribbonbar.h"
#include "app/clsshortcuttable.h"
#include "core/clslinesource.h"
#include "core/clsloadreport.h"
#include "core/clsprogramstate.h"
#include "core/clsrequire.h"
#include "core/clstokenizer.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"
#include "filter/clsimagesavering.h"
#include "filter/clsrenderoutputsettings.h"
#include "mygl/clsglinfo.h"
#include "mygl/clsmeshcache.h"
#include "mygl/clstexturecache.h"
#include "panel/clspanelfactory.h"
#include "panel/clspanelkind.h"
#include "param/clstimectrl.h"
#include "platform/clsplatform.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "script/clsluahost.h"
#include "simdata/clsreadnotice.h"
#include "widgetctrl/clspostevent.h"
#include "widgetctrl/clswxlogguiex.h"

// Nonzero until an idle event has run FirstIdle. It is program-wide, not per window, so the
// start-up layout is loaded once even if further windows are opened.
unsigned char FirstIdlePending = 1;

namespace {
constexpr int kWakeCommand = 6000; // keeps idle events coming while something moves
constexpr int kToolTipTool = 5041; // the tool-tip switch on the "Help" page
// The fields are addressed by plain numbers throughout: 0 messages, 1 render gauge and abort
// button, 2 render percentage, 3 recording gauge, 4 recording text, 5 memory. Changing the order
// means changing those numbers too.
constexpr int kStatusFields = 6;

// Shows a value at once: a gauge animates towards a new value from below, not
// from above, so it is first filled past its range.
void SetGaugeAtOnce(wxGauge* gauge, int value) {
    // For a value of 40 the gauge goes to 101 of 101, then back to a range of 100 and down to 40.
    // The spare step makes even 100 a move downwards. The range is 100 again on return.
    gauge->SetRange(101);
    gauge->SetValue(101);
    gauge->SetRange(100);
    gauge->SetValue(value);
}

void LogNotAvailable(const wxString& feature) {
    wxLogWarning("%s is not available yet", feature);
}

// Tools that add an object of a kind this build may lack; they are shown
// disabled until the kind exists.
struct KindTool {
    int toolId;
    const char* kindWord;
};
// Each id here also has a row in kToolActions that calls NewObjectOfKind. A kind added there but
// not here would keep its button enabled, and a click would log a warning if the kind is not
// registered.
const KindTool kKindTools[] = {{5022, "MeshObj"},    {5023, "TextObj"},  {5024, "CustomGrid"},
                               {5029, "Camera"},     {5031, "World"},    {5034, "VolumeBox"},
                               {5035, "Isosurface"}, {5036, "Particle"}, {5037, "Streamline"},
                               {5038, "HeightField"}};

// The factory knows classes by the word plus "_cls": "Camera" is looked up as "Camera_cls".
bool IsKindBuilt(const char* kindWord) {
    return SceneObjFactory::IsRegistered(wxString(kindWord) + "_cls");
}

// The window's rectangle moved and cut to the work area of the screen it is on.
wxRect FitToScreen(const wxWindow& window, wxRect rect) {
    // A window that lies outside all screens has no display; display 0 is taken then, so the
    // window is brought back into view.
    int display = wxDisplay::GetFromWindow(&window);
    if (display == wxNOT_FOUND) display = 0;
    const wxRect area = wxDisplay(static_cast<unsigned>(display)).GetClientArea();
    if (area.IsEmpty()) return rect;
    rect.width = std::min(rect.width, area.width);
    rect.height = std::min(rect.height, area.height);
    // The size is cut first because std::clamp needs a lower bound that is not above the upper
    // one. GetRight is the last column inside the area, hence the +1: with an area from 0 to 1919
    // and a width of 1280, x may lie between 0 and 640.
    rect.x = std::clamp(rect.x, area.x, area.GetRight() + 1 - rect.width);
    rect.y = std::clamp(rect.y, area.y, area.GetBottom() + 1 - rect.height);
    return rect;
}

// A new object of a kind the factory may not know in this build.
void NewObjectOfKind(const char* kindWord, const char* feature) {
    SceneObjCtrl& scene = REQUIRE_GLOBAL(gSceneObjCtrl);
    // Asked again at the click although the tool is shown disabled: OnRibbonMenuCommand builds
    // clicks from menu ids without looking at the state of the tool.
    if (IsKindBuilt(kindWord))
        scene.NewObject(kindWord, "");
    else
        LogNotAvailable(feature);
}

// The tools whose click is one call.
struct ToolAction {
    int id;
    // Lambdas without captures convert to plain function pointers, so the window has to be handed
    // in. Null marks an id that OnToolClick handles before it searches the table.
    void (*run)(FrameMain_cls& frame);
};

// A row is reached by a ribbon click only if its id also has an OnToolClick line in the event
// table at the end. Tools that share NewPrimitive or NewLight differ just in the number they pass.
const ToolAction kToolActions[] = {
    {5005, [](FrameMain_cls&) { REQUIRE_GLOBAL(gMainController).Open(""); }},
    {5006, nullptr}, // the newest recent entry, see OnToolClick
    {5007, nullptr}, // the save rule, see OnToolClick
    {5008, [](FrameMain_cls&) { REQUIRE_GLOBAL(gMainController).SaveAs(); }},
    {5009,
     [](FrameMain_cls& frame) {
         frame.Raise();
         LogNotAvailable("The scene configuration dialog");
     }},
    {5010, [](FrameMain_cls&) { REQUIRE_GLOBAL(gUndoHistory).Step(-1); }},
    {5011, [](FrameMain_cls&) { REQUIRE_GLOBAL(gUndoHistory).Step(+1); }},
    {5014, [](FrameMain_cls&) { REQUIRE_GLOBAL(gTextureCache).Clear(); }},
    {5015, [](FrameMain_cls&) { REQUIRE_GLOBAL(gMeshCache).Clear(); }},
    {5017, [](FrameMain_cls&) { REQUIRE_GLOBAL(gSceneObjCtrl).NewPrimitive(1, ""); }},
    {5018, [](FrameMain_cls&) { REQUIRE_GLOBAL(gSceneObjCtrl).NewPrimitive(2, ""); }},
    {5019, [](FrameMain_cls&) { REQUIRE_GLOBAL(gSceneObjCtrl).NewPrimitive(3, ""); }},
    {5020, [](FrameMain_cls&) { REQUIRE_GLOBAL(gSceneObjCtrl).NewPrimitive(4, ""); }},
    {5021, [](FrameMain_cls&) { REQUIRE_GLOBAL(gSceneObjCtrl).NewPrimitive(5, ""); }},
    {5022, [](FrameMain_cls&) { NewObjectOfKind("MeshObj", "The mesh object"); }},
    {5023, [](FrameMain_cls&) { NewObjectOfKind("TextObj", "The text object"); }},
    {5024, [](FrameMain_cls&) { NewObjectOfKind("CustomGrid", "The custom grid"); }},
    {5026, [](FrameMain_cls&) { REQUIRE_GLOBAL(gSceneObjCtrl).NewLight(0, ""); }},
    {5027, [](FrameMain_cls&) { REQUIRE_GLOBAL(gSceneObjCtrl).NewLight(1, ""); }},
    {5028, [](FrameMain_cls&) { REQUIRE_GLOBAL(gSceneObjCtrl).NewLight(2, ""); }},
    {5029, [](FrameMain_cls&) { NewObjectOfKind("Camera", "The camera"); }},
    {5030, [](FrameMain_cls&) { REQUIRE_GLOBAL(gSceneObjCtrl).NewPrimitive(0, ""); }},
    {5031, [](FrameMain_cls&) { NewObjectOfKind("World", "The world object"); }},
    {5032, [](FrameMain_cls&) { REQUIRE_GLOBAL(gSceneObjCtrl).DuplicateSelected(); }},
    {5033, [](FrameMain_cls&) { REQUIRE_GLOBAL(gSceneObjCtrl).DeleteSelected(); }},
    {5034, [](FrameMain_cls&) { NewObjectOfKind("VolumeBox", "The volume box"); }},
    {5035, [](FrameMain_cls&) { NewObjectOfKind("Isosurface", "The isosurface"); }},
    {5036, [](FrameMain_cls&) { NewObjectOfKind("Particle", "The particle object"); }},
    {5037, [](FrameMain_cls&) { NewObjectOfKind("Streamline", "The streamline object"); }},
    {5038, [](FrameMain_cls&) { NewObjectOfKind("HeightField", "The height field"); }},
    {5040, [](FrameMain_cls&) {}}, // Help: no page to show
};

// Created on first use, so it is ready whenever a setter is first called. There is one for all
// main windows; while it is empty, ShowMenu pops up the real menu.
FrameMain_cls::MenuShower& Shower() {
    static FrameMain_cls::MenuShower shower;
    return shower;
}

FrameMain_cls::InfoBoxShower& InfoShower() {
    static FrameMain_cls::InfoBoxShower shower;
    return shower;
}

// An installed shower takes the place of the dialog, so no modal loop is entered. Without one, the
// call returns only after the user has closed the box.
void ShowInfoBox(FrameMain_cls& frame, const wxString& title, const wxString& text) {
    if (InfoShower()) {
        InfoShower()(frame, title, text);
        return;
    }
    AboutBox_cls box(&frame, title, text);
    box.ShowModal();
}
} // namespace

// The base class is built before the members, so GetTitle already returns the full program title
// here. UpdateTitle later starts from this kept text, whatever the title bar shows by then.
FrameMain_cls::FrameMain_cls()
    : wxFrame(nullptr, wxID_ANY, wxString("Morvalen4 ver ") + kProgramVersion, wxPoint(0, 0),
              wxSize(1280, 960), wxDEFAULT_FRAME_STYLE, "frame"),
      mBaseTitle(GetTitle()) {
    SetSizer(new wxBoxSizer(wxVERTICAL));
    mRibbon = RibbonBar::Build(*this);
    // The bar is added first and with proportion 0, so it sits on top at its own height, while the
    // panel tree that NewRoot adds with proportion 1 takes the rest. The sizer must exist before
    // either is added.
    GetSizer()->Add(mRibbon->GetBarWindow(), 0, wxEXPAND);
    NewRoot();
    CreateStatusFields();
    // The default 1280 by 960 may be larger than the screen: on a work area of 1366 by 728 the
    // window becomes 1280 by 728.
    SetSize(FitToScreen(*this, GetRect()));
    UpdateKindTools();
    MainController& controller = REQUIRE_GLOBAL(gMainController);
    // This window enters the list only at the end of the constructor, so an empty list means it is
    // the first one. Moving AddFrame up would leave the hooks below unset.
    if (controller.mFrames.empty()) {
        SetLuaErrorReceiver(this);
        ReadNotice_cls::SetTarget(this);
        // Without a console the log's last record is shown in the status bar.
        wxLogGuiEX::SetRecordShower([this](const wxString& record) {
            if (!IsPanelKindAvailable(PanelKind_CONSOLE)) SetStatusMessage(record);
        });
        mShowsLogRecords = true;
        // This callback and its neighbours capture the window's pointer; the destructor has to
        // detach them before the window is gone.
        ReadNotice_cls::SetStatusSink([this](const wxString& text) { SetStatusMessage(text); });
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
        // Must come before RemoveFrame, since afterwards the window can no longer be found at the
        // front of the list. Only the front window gives up the layout lines of project text.
        if (!gMainController->mFrames.empty() && gMainController->mFrames.front() == this)
            ProjectReader_cls::ClearOwner(ProjectOwner_FrameMain);
        gMainController->RemoveFrame(this);
    }
    // The flag records that this window installed the shower, so closing a second window does not
    // silence the log records of the first.
    if (mShowsLogRecords) wxLogGuiEX::SetRecordShower(nullptr);
    if (GetLuaErrorReceiver() == this) SetLuaErrorReceiver(nullptr);
    if (ReadNotice_cls::GetTarget() == this) {
        ReadNotice_cls::SetTarget(nullptr);
        ReadNotice_cls::SetStatusSink(nullptr);
    }
}

void FrameMain_cls::CreateStatusFields() {
    wxStatusBar* bar = CreateStatusBar(1, wxSTB_DEFAULT_STYLE, wxID_ANY, "status_line");
    // Field 0 shares the free width: it carries messages and log records.
    const int widths[kStatusFields] = {-1, 180, -1, 180, -1, 120};
    // Negative widths share what the fixed ones leave. In a bar of 1200 pixels the fixed fields
    // take 480, and the three fields of -1 get about 240 each.
    bar->SetFieldsCount(kStatusFields, widths);
    // Fields 1 and 3 hold the gauges, which are their whole content.
    for (int i = 0; i < kStatusFields; ++i)
        bar->PushStatusText(i == 1 || i == 3 ? wxString() : wxString::Format("field_%d", i), i);
    // The button and both gauges are children of the status bar, which does not place them itself;
    // OnSize does. The click travels up from the bar to the window's event table by its id.
    mAbortButton =
        new wxBitmapButton(bar, kAbortButtonId, wxArtProvider::GetBitmap("wxART_ABORT", "wxART_OTHER_C"),
                           wxDefaultPosition, wxSize(16, 16), wxBORDER_NONE, wxDefaultValidator, "button");
    mAbortButton->SetToolTip(_("Abort the running render"));
    mProgressGauge = new wxGauge(bar, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL,
                                 wxDefaultValidator, "gauge");
    mRecordGauge = new wxGauge(bar, wxID_ANY, 0, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL,
                               wxDefaultValidator, "gauge");
    // The indicator is not a child window that a parent would delete, so the frame owns it through
    // the pointer.
    mTaskbarProgress = std::make_unique<wxAppProgressIndicator>(this, 100);
}

void FrameMain_cls::OnSize(wxSizeEvent& event) {
    // Lets the frame's own handling run too, which lays out the ribbon, the panel tree and the
    // status bar.
    event.Skip();
    wxStatusBar* bar = GetStatusBar();
    // Size events can arrive while the window is still being built, before the bar and the gauges
    // exist.
    if (!bar || !mProgressGauge) return;
    wxRect f1, f3;
    if (!bar->GetFieldRect(1, f1) || !bar->GetFieldRect(3, f3)) return;
    // The 20 pixels left free hold the 16 pixel abort button and a gap of 4. In a field 180 wide
    // the gauge ends at 160 and the button starts at 164.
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

// The bar of a tool is not recorded, so the first four bars of page 0 are searched. FindById comes
// first because EnableTool expects an id that the bar holds.
void FrameMain_cls::UpdateKindTools() {
    for (const KindTool& tool : kKindTools) {
        const bool built = IsKindBuilt(tool.kindWord);
        for (int bar = 0; bar < 4; ++bar)
            if (wxRibbonToolBar* tools = mRibbon->GetToolBar(0, bar))
                if (tools->FindById(tool.toolId)) tools->EnableTool(tool.toolId, built);
    }
}

// Ids outside the kind table depend on no registered kind and count as built; 5017, for example,
// gives true.
bool FrameMain_cls::IsToolKindBuilt(int toolId) {
    for (const KindTool& tool : kKindTools)
        if (tool.toolId == toolId) return IsKindBuilt(tool.kindWord);
    return true;
}

void FrameMain_cls::ShowProgress(int percent, bool force) {
    TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    const long now = time.mStopWatch.Time();
    // Painting is limited to one update per 100 ms: after one at 1000 ms, a call at 1060 is
    // dropped and one at 1100 is shown. A negative time means nothing was shown yet. A dropped
    // call leaves mProgressDetail in place for the next one that gets through.
    if (!force && mLastProgressMs >= 0 && now - mLastProgressMs < 100) return;
    mLastProgressMs = now;
    SetGaugeAtOnce(mProgressGauge, percent);
    mProgressGauge->Refresh();
    // Update paints at once. Refresh alone would wait for the event loop, which gets no turn while
    // a render is running.
    mProgressGauge->Update();
    wxString text = wxString::Format("%d%%", percent);
    // A detail is shown once, as in "45%:detail", and then dropped, so it does not stick to later
    // percentages.
    if (!mProgressDetail.empty()) {
        text << ":" << mProgressDetail;
        mProgressDetail.clear();
    }
    SetStatusText(text, 2);

    wxString recording = "Not Recording";
    if (time.mOutputMode && time.mFrameDrawn) {
        const double a = time.FrameToTime(time.GetWAMin(), 0, 0);
        const double b = time.FrameToTime(time.GetWAMax(), 0, 0);
        // The share of the output range already passed, by time: with a range from 2 to 10 and a
        // current time of 4 it is 2 / 8, or 25 percent. A range whose ends fall on the same time
        // would divide by zero and counts as 0.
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

void FrameMain_cls::ShowProgress(int percent, bool force, const wxString& detail) {
    // Stored before the time limit is tested, so the text survives a dropped update. An empty
    // detail leaves a waiting one alone.
    if (!detail.empty()) mProgressDetail = detail;
    ShowProgress(percent, force);
}

void FrameMain_cls::WatchOutputRun(bool aborted) {
    const TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    ImageSaveRing& ring = REQUIRE_GLOBAL(gImageSaveRing);
    // Start and end of a run are found by comparing the current output mode with the state kept
    // from the last call. At the start just the written count is noted: 250 then and 262 at the
    // end report 12 images.
    if (time.mOutputMode && !mOutputRunning) {
        mOutputRunning = true;
        mWrittenAtRunStart = ring.GetWrittenCount();
        return;
    }
    if (time.mOutputMode || !mOutputRunning) return;
    mOutputRunning = false;
    // The last frames of the run are counted once they are on disk.
    ring.WaitAll();
    const long long written = ring.GetWrittenCount() - mWrittenAtRunStart;
    // The setting holds a file name pattern that may be relative. It is made absolute against the
    // working directory, and GetPath then drops the name, so the message gives the folder.
    wxFileName name(REQUIRE_GLOBAL(gRenderOutputSettings).mFileFormat.GetValue());
    name.MakeAbsolute();
    const wxString text = wxString::Format(aborted ? "Output aborted: %lld images written to %s"
                                                   : "Output ended: %lld images written to %s",
                                           written, name.GetPath());
    wxLogMessage("%s", text);
    ShowProgress(100, true, text);
    SetStatusMessage(text);
    // Has to come last: the forced ShowProgress above writes "Not Recording" into the same field.
    if (aborted) SetStatusText("Aborted", 4);
}

void FrameMain_cls::PollAbortClick() {
    // Asks for the mouse state directly instead of waiting for a button event, so a click is
    // noticed while no events are being handled. The mouse position and the button rectangle are
    // both in screen coordinates.
    const wxMouseState mouse = wxGetMouseState();
    if (!mouse.LeftIsDown() || !mAbortButton->IsShown()) return;
    const wxRect button(mAbortButton->GetScreenPosition(), mAbortButton->GetSize());
    if (button.Contains(mouse.GetPosition())) AbortRequested = true;
}

SplittableWindow_cls* FrameMain_cls::NewRoot() {
    if (mRoot) {
        // The sizer must let go of the old tree before it is destroyed. The old panels go with it,
        // so pointers into the former tree must not be used after this call.
        GetSizer()->Detach(mRoot);
        mRoot->Destroy();
    }
    mRoot = new SplittableWindow_cls(this, true);
    // Key events do not travel up to parent windows, so the handler is bound to the tree's root
    // itself, and again for each new root.
    mRoot->Bind(wxEVT_KEY_DOWN, &FrameMain_cls::OnCharHook, this);
    GetSizer()->Add(mRoot, 1, wxEXPAND);
    return mRoot;
}

void FrameMain_cls::DispatchRequest(const wxString& key) {
    // The tool-tip switch follows the preference.
    const bool wanted = REQUIRE_GLOBAL(gPreference).mToolTip.GetInt() != 0;
    if (wxRibbonToolBar* help = mRibbon->GetToolBar(1, 0)) {
        // Compared first because this also runs in quiet idle passes; the ribbon is touched only
        // when the preference was changed elsewhere, for example by an undo.
        if (help->GetToolState(kToolTipTool) != wanted) {
            help->ToggleTool(kToolTipTool, wanted);
            mRibbon->UpdateToolHelp(wanted);
        }
    }
    wxToolTip::Enable(wanted);
    UpdateKindTools();
    if (mRoot) {
        // Renders go to the active view: there is always one while the tree has a 3D view.
        mRoot->EnsureActiveView3D();
        mRoot->DispatchRefresh(key);
    }
}

void FrameMain_cls::DispatchNotify(const wxString& name, const wxString& arg) {
    if (mRoot) mRoot->DispatchNotify(name, arg);
}

// Returns true when the line has been dealt with, which includes a damaged block, and false only
// when the window index is missing.
bool FrameMain_cls::ReadLayout(LineSource& lines, wxString rest) {
    // The end line of a block whose opening was damaged: nothing to do.
    if (rest == "Close") return true;
    // The window index is read and ignored, but a line without one is no frame line.
    long index = 0;
    // Each call takes one field off the front: "0::1280::960" gives index 0, then width 1280, then
    // height 960.
    if (!TakeFirstToken(rest, "::").ToLong(&index)) return false;
    long width = 0, height = 0;
    TakeFirstToken(rest, "::").ToLong(&width);
    TakeFirstToken(rest, "::").ToLong(&height);
    // A damaged block would leave the window without its panels: the
    // window keeps the layout it has.
    wxString block, why;
    // This check has to stay ahead of NewRoot, which destroys the panels now shown.
    if (!SplittableWindow_cls::TakeLayoutBlock(lines, "FrameMain::Close", block, why)) {
        const wxString what = "the window layout is damaged (" + why + "); the current layout is kept";
        if (LoadReport::IsOpen())
            LoadReport::NoteDamage(what);
        else
            wxLogWarning("%s", what);
        return true;
    }
    NewRoot();
    // A size outside 1 to 99999 is ignored and the window keeps its own; the panels are read all
    // the same.
    if (width > 0 && height > 0 && width < 100000 && height < 100000)
        SetSize(FitToScreen(*this, wxRect(GetPosition(), wxSize(width, height))));
    LineSource tree(block);
    wxString line;
    while (tree.ReadLine(line)) {
        wxString fields = line;
        if (TakeFirstToken(fields, "::") != "SplittableWindow") continue;
        wxString second = TakeFirstToken(fields, "::");
        // The tree's own lines are read from the same source by root->ReadLayout, so the loop goes
        // on behind them. A further root line in the block would replace the tree read before it.
        SplittableWindow_cls* root = NewRoot();
        root->ReadLayout(tree, second, fields);
        Layout();
        Refresh();
    }
    if (mRoot) mRoot->EnsureActiveView3D();
    return true;
}

void FrameMain_cls::WriteLayout(wxString& out) {
    wxSize size = GetSize();
    // The 0 is the window index that ReadLayout expects but ignores. The closing line below must
    // match the end text that ReadLayout passes to TakeLayoutBlock.
    out << "FrameMain::0::" << size.GetWidth() << "::" << size.GetHeight() << "\n";
    if (mRoot) mRoot->WriteLayout(out);
    out << "FrameMain::Close\n";
}

void FrameMain_cls::FirstIdle() {
    MainController& controller = REQUIRE_GLOBAL(gMainController);
    const wxString path =
        Platform::JoinPath(Platform::JoinPath(controller.mExeDir, "Resource"), "InitLayout.mvx");
    // Layout lines in the file come back to ReadLayout through the owner set in the constructor,
    // so the panel tree is built during this call.
    const bool loaded = controller.Load(path, false);
    controller.mFirstIdleMs = static_cast<int>(controller.mUptime.Time());
    // A damaged start-up layout leaves the tree empty, as a missing one does.
    if (!loaded || (mRoot && mRoot->IsLeaf() && !mRoot->GetPanel())) {
        // Without the start-up layout the window holds a single 3D view.
        CreatePanelByType(NewRoot(), "VIEW3D", true);
        Layout();
        Refresh();
    }
    if (mRoot) mRoot->EnsureActiveView3D();
    // Cleared before the window is shown, so that an idle event following Show goes on to normal
    // work instead of loading the layout again. Showing comes last to keep the unfinished window
    // out of sight.
    FirstIdlePending = 0;
    Show();
}

void FrameMain_cls::ShowMemoryInUse(int dataMB) {
    const int64_t texBytes = REQUIRE_GLOBAL(gTextureCache).bytesInUse;
    // Whole megabytes, with the fraction dropped: 3500000 bytes of textures show as 3MB.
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
    wxStopWatch watch;
    TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    // The abort button stops a run also while it waits for its next frame.
    const bool aborted = AbortRequested && time.IsPlaying();
    // The decision was taken while playback still ran, as WatchOutputRun needs it for its message.
    // Stopping before PlayStep keeps this pass from starting another frame.
    if (aborted) time.StopPlay();
    const bool played = time.PlayStep();
    WatchOutputRun(aborted);
    const bool navigated = mRoot ? mRoot->StepViewNavigation() : false;
    controller.ProcessRequests();

    ParentObj_cls& sceneRoot = REQUIRE_GLOBAL(gSceneObjCtrl).mRoot;
    int dataMB = 0;
    // Fills dataMB for the status bar and tells whether data had to be dropped.
    const bool released =
        sceneRoot.KeepDataUnderLimit(REQUIRE_GLOBAL(gPreference).mMemoryLimitMB.GetInt(), dataMB);
    ShowMemoryInUse(dataMB);

    const bool wake = played || navigated;
    if (!wake) {
        DispatchRequest("IDLE");
        // Skipped in a pass that dropped data, since prefetching could load the same data again
        // and the two would chase each other.
        if (!released) sceneRoot.PrefetchData();
    }
    // Without input the toolkit sends no further idle event: playback and an
    // output run waiting for its frame keep them coming until they end.
    if (wake || time.IsPlaying()) {
        // Gives a pass a length of at least about 7 ms, so that waiting playback does not keep a
        // processor core busy: after 3 ms of work it sleeps 4, after 7 or more not at all.
        long rest = 7 - watch.Time();
        if (rest > 0) wxMilliSleep(static_cast<unsigned long>(rest));
        PostMenuCommand(this, kWakeCommand);
    }
    // A request lasts for one pass. It is cleared even if nothing was playing, so an old click
    // cannot stop a playback started later.
    AbortRequested = false;
}

void FrameMain_cls::OnClose(wxCloseEvent& event) {
    // A close that can be refused first asks about unsaved changes.
    if (event.CanVeto() && !REQUIRE_GLOBAL(gMainController).ConfirmDiscardChanges()) {
        event.Veto();
        return;
    }
    // Sent while this window and its panels still exist; the default handling after Skip destroys
    // them.
    REQUIRE_GLOBAL(gMainController).Broadcast("Quit", "");
    event.Skip(); // let the library destroy the window, which ends the loop
}

void FrameMain_cls::OnCharHook(wxKeyEvent& event) {
    // Skipped up front, so the key also goes on to the focused window, whether or not a shortcut
    // is bound to it.
    event.Skip();
    // Keys typed into a text field belong to it.
    if (ShortcutTable::IsTextFieldFocused()) return;
    REQUIRE_GLOBAL(gShortcutFrame).ProcessKeyEvent(event, this);
    // Escape leaves full screen and brings the ribbon back even if a shortcut uses the same key,
    // but not while a text field has the focus, because of the return above. Layout gives the bar
    // its space again.
    if (event.GetKeyCode() == WXK_ESCAPE) {
        ShowFullScreen(false);
        mRibbon->GetBarWindow()->Show();
        Layout();
    }
}

// ---------------------------------------------------------------- commands

void FrameMain_cls::OnToolClick(wxRibbonToolBarEvent& event) {
    const int id = event.GetId();
    if (id == 5006) {
        LoadRecent(0);
        return;
    }
    if (id == 5007) {
        SaveProject();
        return;
    }
    // An id without a row does nothing. The loop does not stop at a match, so ids have to stay
    // unique, or both actions would run.
    for (const ToolAction& action : kToolActions)
        if (action.id == id && action.run) action.run(*this);
}

void FrameMain_cls::OnToolCommand(wxCommandEvent& event) {
    // The click carries no bar, which is enough because OnToolClick reads nothing but the id.
    wxRibbonToolBarEvent click(wxEVT_RIBBONTOOLBAR_CLICKED, event.GetId(), nullptr);
    OnToolClick(click);
}

void FrameMain_cls::LoadRecent(size_t index) {
    MainController& controller = REQUIRE_GLOBAL(gMainController);
    // Index 0 is the newest file. With an empty list the click on the tool ends here.
    if (index >= controller.mRecentFiles.size()) return;
    // A copy: loading reorders the list.
    const wxString path = controller.mRecentFiles[index];
    if (!path.empty() && controller.ConfirmDiscardChanges()) controller.Load(path, true);
}

void FrameMain_cls::SaveProject() {
    REQUIRE_GLOBAL(gMainController).SaveDocument();
}

void FrameMain_cls::OnPreference(wxRibbonToolBarEvent&) {
    REQUIRE_GLOBAL(gPreference).ShowWindow();
}

void FrameMain_cls::OnAbout(wxRibbonToolBarEvent&) {
    const MainController& controller = REQUIRE_GLOBAL(gMainController);
    ShowInfoBox(*this, _("About Morvalen4"),
                BuildAboutText(CollectAboutFacts(controller.mStartupWorkMs, controller.mFirstIdleMs)));
}

void FrameMain_cls::OnOpenGLInfo(wxRibbonToolBarEvent&) {
    ShowInfoBox(*this, _("OpenGL Info"), BuildOpenGLInfoText(REQUIRE_GLOBAL(gGLInfo)));
}

void FrameMain_cls::OnStatusInfo(wxRibbonToolBarEvent&) {
    const MainController& controller = REQUIRE_GLOBAL(gMainController);
    ShowInfoBox(*this, _("Status Info"),
                BuildStatusInfoText(wxGetCwd(), controller.mHungAppTimeout, controller.mTdrDelay));
}

void FrameMain_cls::OnShowTooltip(wxRibbonToolBarEvent&) {
    ConfItem& item = REQUIRE_GLOBAL(gPreference).mToolTip;
    // The new state comes from the preference, not from the button, because DispatchRequest later
    // compares the button with the preference.
    const bool on = item.GetInt() == 0;
    // One undo step; an undone switch reaches the ribbon with the next refresh.
    item.SetValueUndoable(on ? "1" : "0");
    if (wxRibbonToolBar* help = mRibbon->GetToolBar(1, 0)) help->ToggleTool(kToolTipTool, on);
    mRibbon->UpdateToolHelp(on);
    wxToolTip::Enable(on);
}

void FrameMain_cls::OnRibbonMenuCommand(wxCommandEvent& event) {
    // Queued, so the click runs after the menu that sent the command has closed.
    wxRibbonToolBarEvent click(wxEVT_RIBBONTOOLBAR_CLICKED, event.GetId() - kToolMenuOffset, nullptr);
    click.SetEventObject(this);
    // The queue takes ownership of the event and deletes it after handling, so it needs a copy on
    // the heap rather than the local one.
    wxQueueEvent(GetEventHandler(), click.Clone());
}

void FrameMain_cls::OnRecentFileMenu(wxCommandEvent& event) {
    // The id's distance from the first menu id is the index into the recent files; LoadRecent
    // rejects one past the end of the list.
    LoadRecent(static_cast<size_t>(event.GetId() - kRecentMenuFirst));
}

void FrameMain_cls::OnAbortButton(wxCommandEvent&) {
    AbortRequested = true;
}

void FrameMain_cls::OnPanelTreeChanged(wxCommandEvent&) {
    if (mRoot) mRoot->FitMinimumSize();
}

void FrameMain_cls::OnDataReadFinished(wxCommandEvent&) {
    REQUIRE_GLOBAL(gMainController).PostRequest("TIMELINE");
}

void FrameMain_cls::OnFrameOffset(wxCommandEvent& event) {
    static const int kSteps[] = {+1, -1, +10, -10}; // ids 6180 to 6183
    // Id 6182, for example, gives index 2 and a step of +10. The range test keeps the array access
    // valid for other ids.
    const int index = event.GetId() - 6180;
    if (index < 0 || index > 3) return;
    REQUIRE_GLOBAL(gTimeCtrl).ToNext(kSteps[index], true);
}

void FrameMain_cls::OnMenuLog(wxCommandEvent& event) {
    // The message is passed as an argument to "%s", so percent signs in a Lua error are not taken
    // as format codes.
    if (wxLog::IsLevelEnabled(wxLOG_Error, wxLOG_COMPONENT))
        wxLogger(wxLOG_Error, "clsframemain", __LINE__, "FrameMain_cls::OnMenuLog", wxLOG_COMPONENT)
            .Log("%s", event.GetString());
    REQUIRE_GLOBAL(gMainController).PostRequest("CONSOLE");
}

FrameMain_cls::InfoBoxShower FrameMain_cls::SetInfoBoxShower(InfoBoxShower shower) {
    // The former shower is handed back so that the caller can restore it later. Setting an empty
    // one brings the real dialog back.
    InfoBoxShower old = std::move(InfoShower());
    InfoShower() = std::move(shower);
    return old;
}

FrameMain_cls::MenuShower FrameMain_cls::SetMenuShower(MenuShower shower) {
    MenuShower old = std::move(Shower());
    Shower() = std::move(shower);
    return old;
}

void FrameMain_cls::ShowMenu(wxRibbonToolBarEvent& event, wxMenu& menu) {
    if (Shower()) {
        Shower()(*this, event, menu);
        return;
    }
    // Clicks built in this file carry no bar to place the menu by; for them the menu opens at the
    // mouse position.
    if (event.GetBar())
        event.PopupMenu(&menu);
    else
        PopupMenu(&menu);
}

// ---------------------------------------------------------------- event table

#define MV_RIBBON_CLICK(id, fn) EVT_RIBBONTOOLBAR_CLICKED(id, FrameMain_cls::fn)
// The arrow part of a tool sends its own event. For 5013 and 5016 both parts open the same menu,
// while 5006, 5007 and 5039 act on a click and use another handler for the arrow.
#define MV_RIBBON_DROPDOWN(id, fn) EVT_RIBBONTOOLBAR_DROPDOWN_CLICKED(id, FrameMain_cls::fn)

// clang-format off
wxBEGIN_EVENT_TABLE(FrameMain_cls, wxFrame)
    MV_RIBBON_CLICK(5005, OnToolClick) MV_RIBBON_CLICK(5006, OnToolClick)
    MV_RIBBON_CLICK(5007, OnToolClick) MV_RIBBON_CLICK(5008, OnToolClick)
    MV_RIBBON_CLICK(5009, OnToolClick) MV_RIBBON_CLICK(5010, OnToolClick)
    MV_RIBBON_CLICK(5011, OnToolClick)
    MV_RIBBON_CLICK(5034, OnToolClick) MV_RIBBON_CLICK(5035, OnToolClick)
    MV_RIBBON_CLICK(5036, OnToolClick) MV_RIBBON_CLICK(5037, OnToolClick)
    MV_RIBBON_CLICK(5038, OnToolClick)
    MV_RIBBON_CLICK(5016, OnAddObjectMenu)
    MV_RIBBON_CLICK(5017, OnToolClick) MV_RIBBON_CLICK(5018, OnToolClick)
    MV_RIBBON_CLICK(5019, OnToolClick) MV_RIBBON_CLICK(5020, OnToolClick)
    MV_RIBBON_CLICK(5021, OnToolClick) MV_RIBBON_CLICK(5024, OnToolClick)
    MV_RIBBON_CLICK(5022, OnToolClick) MV_RIBBON_CLICK(5023, OnToolClick)
    MV_RIBBON_CLICK(5026, OnToolClick) MV_RIBBON_CLICK(5027, OnToolClick)
    MV_RIBBON_CLICK(5028, OnToolClick) MV_RIBBON_CLICK(5029, OnToolClick)
    MV_RIBBON_CLICK(5031, OnToolClick) MV_RIBBON_CLICK(5030, OnToolClick)
    MV_RIBBON_CLICK(5032, OnToolClick) MV_RIBBON_CLICK(5033, OnToolClick)
    MV_RIBBON_CLICK(5039, OnAbout) MV_RIBBON_CLICK(5040, OnToolClick)
    MV_RIBBON_CLICK(5041, OnShowTooltip) MV_RIBBON_CLICK(5042, OnOpenGLInfo)
    MV_RIBBON_CLICK(5043, OnStatusInfo)
    MV_RIBBON_CLICK(5012, OnPreference) MV_RIBBON_CLICK(5013, OnCacheMenu)
    MV_RIBBON_CLICK(5014, OnToolClick) MV_RIBBON_CLICK(5015, OnToolClick)
    MV_RIBBON_DROPDOWN(5006, OnRecentDropDown) MV_RIBBON_DROPDOWN(5007, OnSaveDropDown)
    MV_RIBBON_DROPDOWN(5016, OnAddObjectMenu) MV_RIBBON_DROPDOWN(5013, OnCacheMenu)
    MV_RIBBON_DROPDOWN(5039, OnInfoDropDown)
    EVT_BUTTON(FrameMain_cls::kAbortButtonId, FrameMain_cls::OnAbortButton)
    EVT_MENU_RANGE(FrameMain_cls::kToolMenuFirst, FrameMain_cls::kToolMenuLast,
                   FrameMain_cls::OnRibbonMenuCommand)
    EVT_MENU_RANGE(FrameMain_cls::kRecentMenuFirst, FrameMain_cls::kRecentMenuLast,
                   FrameMain_cls::OnRecentFileMenu)
    EVT_MENU(6043, FrameMain_cls::OnPanelTreeChanged)
    EVT_MENU(ReadNotice_cls::kDataReadFinished, FrameMain_cls::OnDataReadFinished)
    EVT_MENU(kLuaErrorCommandId, FrameMain_cls::OnMenuLog)
    EVT_MENU_RANGE(6180, 6183, FrameMain_cls::OnFrameOffset)
    // The Box tool's id as a plain menu command.
    EVT_MENU(5017, FrameMain_cls::OnToolCommand)
    EVT_CHAR_HOOK(FrameMain_cls::OnCharHook)
    EVT_SIZE(FrameMain_cls::OnSize)
    EVT_CLOSE(FrameMain_cls::OnClose)
    EVT_IDLE(FrameMain_cls::OnIdle)
wxEND_EVENT_TABLE()
// clang-format on

#undef MV_RIBBON_CLICK
#undef MV_RIBBON_DROPDOWN
