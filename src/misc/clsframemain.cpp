/*
 * The main window of the program: it joins a ribbon, a tree of splittable panels and a status bar,
 * and drives playback, rendering requests and memory upkeep from idle events. One table of tools
 * feeds the ribbon, the event handlers and the check of which object kinds exist; menus and
 * shortcuts reach the same handlers through click events made by hand. The first idle event loads
 * the start-up layout and shows the window, and later ones do the regular work. An abort request
 * is a flag that the click handlers set and the idle handler reads and clears.
 */
#include "misc/clsframemain.h"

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
#include "core/clsrecordtext.h"
#include "widgetctrl/clsshortcuttable.h"
#include "core/clschoicevalues.h"
#include "core/clscommandids.h"
#include "core/clslinesource.h"
#include "core/clsloadreport.h"
#include "core/clsmemoryaccount.h"
#include "core/clsprogramstate.h"
#include "core/clsrequire.h"
#include "core/clstokenizer.h"
#include "core/clsundohistory.h"
#include "core/clsusermessage.h"
#include "fileio/clsprojectreader.h"
#include "mygl/clsimagesavering.h"
#include "filter/clsrenderoutputsettings.h"
#include "mygl/clsglinfo.h"
#include "mygl/clsmeshcache.h"
#include "mygl/clstexturecache.h"
#include "panel/clspanelfactory.h"
#include "param/clstimectrl.h"
#include "platform/clsplatform.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "script/clsluahost.h"
#include "simdata/clsreadnotice.h"
#include "timeline/clssceneconfiguredialog.h"
#include "widgetctrl/clspostevent.h"

// Not zero until FirstIdle has loaded the start-up layout. It is one flag for the whole program,
// so the start-up work is not repeated for a further window.
unsigned char FirstIdlePending = 1;

namespace {
constexpr int kWakeCommand = CommandId::kWake;
constexpr int kToolTipTool = CommandId::kToolShowTooltip; // the tool-tip switch on the "Help" page
// Field 0 holds messages, 1 the progress gauge with the abort button, 2 the progress text, 3 the
// recording gauge, 4 the recording text and 5 the memory in use.
constexpr int kStatusFields = 6;

// Shows a value at once: a gauge animates towards a new value from below, not
// from above, so it is first filled past its range.
void SetGaugeAtOnce(wxGauge* gauge, int value) {
    // For a value of 40 the gauge is filled to 101 of 101, gets its range of 100 back and then
    // falls to 40. The extra step to 101 lets even the value 100 be reached from above.
    gauge->SetRange(101);
    gauge->SetValue(101);
    gauge->SetRange(100);
    gauge->SetValue(value);
}

void LogNotAvailable(const wxString& feature) {
    wxLogWarning("%s is not available yet", feature);
}

bool IsKindBuilt(const char* kindWord) {
    // The factory knows classes by their full name, so the kind word "VolumeBox" is looked up as
    // "VolumeBox_cls".
    return SceneObjFactory::IsRegistered(wxString(kindWord) + "_cls");
}

// The window's rectangle moved and cut to the work area of the screen it is on.
wxRect FitToScreen(const wxWindow& window, wxRect rect) {
    // A window that lies outside every screen gives wxNOT_FOUND; the first display then stands in,
    // which brings the window back into view.
    int display = wxDisplay::GetFromWindow(&window);
    if (display == wxNOT_FOUND) display = 0;
    const wxRect area = wxDisplay(static_cast<unsigned>(display)).GetClientArea();
    // An empty work area would cut the window down to nothing, so the rectangle is returned as it
    // came.
    if (area.IsEmpty()) return rect;
    // The size is cut before the position is clamped: std::clamp needs a lower bound that is not
    // above the upper one, which holds once the rectangle is no larger than the area.
    rect.width = std::min(rect.width, area.width);
    rect.height = std::min(rect.height, area.height);
    // GetRight is the last column inside the area, hence the + 1. In an area from 0 with width
    // 1920, a window 1280 wide at x 1500 gets the upper bound 1919 + 1 - 1280 = 640 and moves
    // there.
    rect.x = std::clamp(rect.x, area.x, area.GetRight() + 1 - rect.width);
    rect.y = std::clamp(rect.y, area.y, area.GetBottom() + 1 - rect.height);
    return rect;
}

// A new object of a kind, or a log record when the factory does not know it.
void NewObjectOfKind(const char* kindWord, const char* feature) {
    // The scene object controller has to exist even when the kind turns out to be unknown, as it
    // is fetched before the test.
    SceneObjCtrl& scene = REQUIRE_GLOBAL(gSceneObjCtrl);
    if (IsKindBuilt(kindWord))
        scene.NewObject(kindWord, "");
    else
        LogNotAvailable(feature);
}

FrameMain_cls::MenuShower& Shower() {
    // One function for the whole program, created on first use. While it is empty, ShowMenu opens
    // the real popup menu.
    static FrameMain_cls::MenuShower shower;
    return shower;
}

// The About, OpenGL and status texts.
void ShowInfoBox(const wxString& title, const wxString& text) {
    UserMessage::Tell(UserMessage::Kind::Report, title, text);
}
} // namespace

// ---------------------------------------------------------------- ribbon tools

namespace {
constexpr wxRibbonButtonKind kNormal = wxRIBBON_BUTTON_NORMAL;
constexpr wxRibbonButtonKind kHybrid = wxRIBBON_BUTTON_HYBRID;
constexpr wxRibbonButtonKind kToggle = wxRIBBON_BUTTON_TOGGLE;

// A row with id 0 and no handlers: RibbonTools passes it on as a place in the bar, while BindTools
// and UpdateKindTools skip it because its handlers and kind word are null.
FrameMain_cls::ToolRow Separator(int page, int bar) {
    return {{page, bar, 0, nullptr, kNormal, nullptr}, nullptr, nullptr, nullptr};
}
} // namespace

// The single list of tools. A row holds the place on the ribbon (page, bar, id, picture, button
// kind, label), the click handler, the drop-down handler and the kind word of the object it makes.
// A new tool needs one row here, and a kind word as well if it depends on a class that the factory
// may not know.
const std::vector<FrameMain_cls::ToolRow>& FrameMain_cls::ToolRows() {
    using namespace CommandId;
    using Event = wxRibbonToolBarEvent;
    using Frame = FrameMain_cls;
    // Built on the first call and kept, so the references and row data handed out stay valid until
    // the program ends.
    static const std::vector<ToolRow> rows = {
        {{0, 0, kToolOpenProject, "wxART_OPEN_FILE", kNormal, nullptr},
         [](Frame&, Event&) { REQUIRE_GLOBAL(gMainController).Open(""); },
         nullptr,
         nullptr},
        {{0, 0, kToolOpenRecent, "wxART_OPEN_HISTORY", kHybrid, nullptr},
         [](Frame& f, Event&) { f.LoadRecent(0); },
         [](Frame& f, Event& e) { f.OnRecentDropDown(e); },
         nullptr},
        {{0, 0, kToolSaveProject, "wxART_SAVE_FILE", kHybrid, nullptr},
         [](Frame& f, Event&) { f.SaveProject(); },
         [](Frame& f, Event& e) { f.OnSaveDropDown(e); },
         nullptr},
        Separator(0, 0),
        {{0, 0, kToolSceneConfigure, "wxART_SCENE", kNormal, nullptr},
         [](Frame& f, Event&) {
             // Brings the main window to the front before the dialog opens.
             f.Raise();
             static wxPoint position = wxDefaultPosition; // kept between openings
             ShowSceneConfigureDialog(position);
         },
         nullptr,
         nullptr},
        Separator(0, 0),
        {{0, 0, kToolUndo, "wxART_UNDO", kNormal, nullptr},
         [](Frame&, Event&) { REQUIRE_GLOBAL(gUndoHistory).Step(-1); },
         nullptr,
         nullptr},
        {{0, 0, kToolRedo, "wxART_REDO", kNormal, nullptr},
         [](Frame&, Event&) { REQUIRE_GLOBAL(gUndoHistory).Step(+1); },
         nullptr,
         nullptr},
        {{0, 1, kToolVolumeBox, "wxART_VOLUMEBOX", kNormal, "Volume Box"},
         [](Frame&, Event&) { NewObjectOfKind("VolumeBox", "The volume box"); },
         nullptr,
         "VolumeBox"},
        {{0, 1, kToolIsosurface, "wxART_ISOSURFACE", kNormal, "Isosurface"},
         [](Frame&, Event&) { NewObjectOfKind("Isosurface", "The isosurface"); },
         nullptr,
         "Isosurface"},
        {{0, 1, kToolParticle, "wxART_PARTICLE", kNormal, "Particle"},
         [](Frame&, Event&) { NewObjectOfKind("Particle", "The particle object"); },
         nullptr,
         "Particle"},
        {{0, 1, kToolStreamline, "wxART_STREAMLINE", kNormal, "Streamline"},
         [](Frame&, Event&) { NewObjectOfKind("Streamline", "The streamline object"); },
         nullptr,
         "Streamline"},
        {{0, 1, kToolHeightField, "wxART_HEIGHTFIELD", kNormal, "Height Field"},
         [](Frame&, Event&) { NewObjectOfKind("HeightField", "The height field"); },
         nullptr,
         "HeightField"},
        {{0, 2, kToolAddObject, "wxART_NEW_OBJ", kHybrid, nullptr},
         [](Frame& f, Event& e) { f.OnAddObjectMenu(e); },
         [](Frame& f, Event& e) { f.OnAddObjectMenu(e); },
         nullptr},
        {{0, 2, kToolDuplicate, "wxART_DUPLICATE", kNormal, nullptr},
         [](Frame&, Event&) { REQUIRE_GLOBAL(gSceneObjCtrl).DuplicateSelected(); },
         nullptr,
         nullptr},
        {{0, 2, kToolDelete, "wxART_CLEAR", kNormal, nullptr},
         [](Frame&, Event&) { REQUIRE_GLOBAL(gSceneObjCtrl).DeleteSelected(); },
         nullptr,
         nullptr},
        {{0, 3, kToolPreference, "wxART_PREFERENCE", kNormal, nullptr},
         [](Frame& f, Event& e) { f.OnPreference(e); },
         nullptr,
         nullptr},
        {{0, 3, kToolCache, "wxART_MEMORY", kHybrid, nullptr},
         [](Frame& f, Event& e) { f.OnCacheMenu(e); },
         [](Frame& f, Event& e) { f.OnCacheMenu(e); },
         nullptr},
        {{1, 0, kToolShowTooltip, "wxART_TIPS", kToggle, nullptr},
         [](Frame& f, Event& e) { f.OnShowTooltip(e); },
         nullptr,
         nullptr},
        Separator(1, 0),
        {{1, 0, kToolInfo, "wxART_INFO", kHybrid, nullptr},
         [](Frame& f, Event& e) { f.OnAbout(e); },
         [](Frame& f, Event& e) { f.OnInfoDropDown(e); },
         nullptr},
        {{1, 0, kToolHelp, "wxART_HELP", kNormal, nullptr},
         [](Frame&, Event&) {}, // no page to show
         nullptr,
         nullptr},
        // Reached through the drop-down menus and shortcut keys only.
        {{-1, 0, kToolSaveProjectAs, nullptr, kNormal, nullptr},
         [](Frame&, Event&) { REQUIRE_GLOBAL(gMainController).SaveAs(); },
         nullptr,
         nullptr},
        {{-1, 0, kToolClearTextureCache, nullptr, kNormal, nullptr},
         [](Frame&, Event&) { REQUIRE_GLOBAL(gTextureCache).Clear(); },
         nullptr,
         nullptr},
        {{-1, 0, kToolClearMeshCache, nullptr, kNormal, nullptr},
         [](Frame&, Event&) { REQUIRE_GLOBAL(gMeshCache).Clear(); },
         nullptr,
         nullptr},
        {{-1, 0, kToolBox, nullptr, kNormal, nullptr},
         [](Frame&, Event&) { REQUIRE_GLOBAL(gSceneObjCtrl).NewPrimitive(PrimitiveType_Box, ""); },
         nullptr,
         nullptr},
        {{-1, 0, kToolSphere, nullptr, kNormal, nullptr},
         [](Frame&, Event&) { REQUIRE_GLOBAL(gSceneObjCtrl).NewPrimitive(PrimitiveType_Sphere, ""); },
         nullptr,
         nullptr},
        {{-1, 0, kToolPlane, nullptr, kNormal, nullptr},
         [](Frame&, Event&) { REQUIRE_GLOBAL(gSceneObjCtrl).NewPrimitive(PrimitiveType_Plane, ""); },
         nullptr,
         nullptr},
        {{-1, 0, kToolCone, nullptr, kNormal, nullptr},
         [](Frame&, Event&) { REQUIRE_GLOBAL(gSceneObjCtrl).NewPrimitive(PrimitiveType_Cone, ""); },
         nullptr,
         nullptr},
        {{-1, 0, kToolCylinder, nullptr, kNormal, nullptr},
         [](Frame&, Event&) { REQUIRE_GLOBAL(gSceneObjCtrl).NewPrimitive(PrimitiveType_Cylinder, ""); },
         nullptr,
         nullptr},
        {{-1, 0, kToolMesh, nullptr, kNormal, nullptr},
         [](Frame&, Event&) { NewObjectOfKind("MeshObj", "The mesh object"); },
         nullptr,
         "MeshObj"},
        {{-1, 0, kToolText, nullptr, kNormal, nullptr},
         [](Frame&, Event&) { NewObjectOfKind("TextObj", "The text object"); },
         nullptr,
         "TextObj"},
        {{-1, 0, kToolCustomGrid, nullptr, kNormal, nullptr},
         [](Frame&, Event&) { NewObjectOfKind("CustomGrid", "The custom grid"); },
         nullptr,
         "CustomGrid"},
        {{-1, 0, kToolParallelLight, nullptr, kNormal, nullptr},
         [](Frame&, Event&) { REQUIRE_GLOBAL(gSceneObjCtrl).NewLight(LightType_Parallel, ""); },
         nullptr,
         nullptr},
        {{-1, 0, kToolPointLight, nullptr, kNormal, nullptr},
         [](Frame&, Event&) { REQUIRE_GLOBAL(gSceneObjCtrl).NewLight(LightType_Point, ""); },
         nullptr,
         nullptr},
        {{-1, 0, kToolSpotLight, nullptr, kNormal, nullptr},
         [](Frame&, Event&) { REQUIRE_GLOBAL(gSceneObjCtrl).NewLight(LightType_Spot, ""); },
         nullptr,
         nullptr},
        {{-1, 0, kToolCamera, nullptr, kNormal, nullptr},
         [](Frame&, Event&) { NewObjectOfKind("Camera", "The camera"); },
         nullptr,
         "Camera"},
        {{-1, 0, kToolEmpty, nullptr, kNormal, nullptr},
         [](Frame&, Event&) { REQUIRE_GLOBAL(gSceneObjCtrl).NewPrimitive(PrimitiveType_Empty, ""); },
         nullptr,
         nullptr},
        {{-1, 0, kToolWorld, nullptr, kNormal, nullptr},
         [](Frame&, Event&) { NewObjectOfKind("World", "The world object"); },
         nullptr,
         "World"},
        {{-1, 0, kToolOpenGLInfo, nullptr, kNormal, nullptr},
         [](Frame& f, Event& e) { f.OnOpenGLInfo(e); },
         nullptr,
         nullptr},
        {{-1, 0, kToolStatusInfo, nullptr, kNormal, nullptr},
         [](Frame& f, Event& e) { f.OnStatusInfo(e); },
         nullptr,
         nullptr},
    };
    return rows;
}

// Keeps the table's order and copies just the place part of each row, so the ribbon builder never
// sees the handlers. Rows of page -1 and separators are passed on too.
std::vector<RibbonBar::Tool> FrameMain_cls::RibbonTools() {
    std::vector<RibbonBar::Tool> tools;
    for (const ToolRow& row : ToolRows())
        tools.push_back(row.place);
    return tools;
}

// Handlers are bound on the frame by tool id, not on a bar. That is why a click event built in
// OnToolCommand or OnRibbonMenuCommand reaches them without a button, and why rows of page -1 work
// as well.
void FrameMain_cls::BindTools() {
    for (const ToolRow& row : ToolRows()) {
        // The lambda holds its own copy of the handler and calls it with this frame, so the table
        // can serve several windows.
        if (row.click)
            Bind(
                wxEVT_RIBBONTOOLBAR_CLICKED,
                [this, run = row.click](wxRibbonToolBarEvent& e) { run(*this, e); }, row.place.id);
        if (row.dropDown)
            Bind(
                wxEVT_RIBBONTOOLBAR_DROPDOWN_CLICKED,
                [this, run = row.dropDown](wxRibbonToolBarEvent& e) { run(*this, e); }, row.place.id);
    }
}

// The base class is built before the members, so mBaseTitle picks up the title with the version
// that was just given to wxFrame.
FrameMain_cls::FrameMain_cls()
    : wxFrame(nullptr, wxID_ANY, wxString("Morvalen4 ver ") + kProgramVersion, wxPoint(0, 0),
              wxSize(1280, 960), wxDEFAULT_FRAME_STYLE, "frame"),
      mBaseTitle(GetTitle()) {
    // The sizer must exist before the ribbon and the panel tree are added, since both are put into
    // it through GetSizer.
    SetSizer(new wxBoxSizer(wxVERTICAL));
    mRibbon = RibbonBar::Build(*this, RibbonTools());
    BindTools();
    // Proportion 0 keeps the ribbon at its own height, while NewRoot adds the panel tree with
    // proportion 1, which takes the space that remains.
    GetSizer()->Add(mRibbon->GetBarWindow(), 0, wxEXPAND);
    NewRoot();
    CreateStatusFields();
    // On a screen with less room than 1280 by 960 the window is cut to the work area.
    SetSize(FitToScreen(*this, GetRect()));
    UpdateKindTools();
    MainController& controller = REQUIRE_GLOBAL(gMainController);
    // This test has to come before AddFrame below, while the list still holds just the windows
    // opened earlier.
    if (controller.mFrames.empty()) {
        // Script errors and notices of finished reads arrive as menu commands at this window,
        // where OnMenuLog and OnDataReadFinished take them.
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
        // The first window gave the project reader two lambdas that hold its address, so they are
        // withdrawn before the object goes. The test reads the front of the list and therefore
        // comes before RemoveFrame.
        if (!gMainController->mFrames.empty() && gMainController->mFrames.front() == this)
            ProjectReader_cls::ClearOwner(ProjectOwner_FrameMain);
        gMainController->RemoveFrame(this);
    }
    // Cleared only when they still point here, so a receiver set to another window stays in place.
    if (GetLuaErrorReceiver() == this) SetLuaErrorReceiver(nullptr);
    if (ReadNotice_cls::GetTarget() == this) ReadNotice_cls::SetTarget(nullptr);
}

// Creating the bar can already send size events, while the gauges do not exist yet; OnSize returns
// early on a null mProgressGauge for that case.
void FrameMain_cls::CreateStatusFields() {
    wxStatusBar* bar = CreateStatusBar(1, wxSTB_DEFAULT_STYLE, wxID_ANY, "status_line");
    // Field 0 shares the free width: it carries messages and log records.
    const int widths[kStatusFields] = {-1, 180, -1, 180, -1, 120};
    // A width of -1 is a share of the free space. The fixed fields take 180 + 180 + 120 = 480
    // pixels, so at a width of 1280 the fields 0, 2 and 4 get about 800 / 3 = 266 each, borders
    // aside.
    bar->SetFieldsCount(kStatusFields, widths);
    // Fields 1 and 3 hold the gauges, which are their whole content.
    for (int i = 0; i < kStatusFields; ++i)
        bar->PushStatusText(i == 1 || i == 3 ? wxString() : wxString::Format("field_%d", i), i);
    // The gauges and the button are children of the status bar, so OnSize can place them with
    // field rectangles, which are in the bar's own coordinates.
    mAbortButton =
        new wxBitmapButton(bar, kAbortButtonId, wxArtProvider::GetBitmap("wxART_ABORT", "wxART_OTHER_C"),
                           wxDefaultPosition, wxSize(16, 16), wxBORDER_NONE, wxDefaultValidator, "button");
    mAbortButton->SetToolTip(_("Abort the running render"));
    mProgressGauge = new wxGauge(bar, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL,
                                 wxDefaultValidator, "gauge");
    // Created with range 0; OnSize sets the range of 100 that percent values need.
    mRecordGauge = new wxGauge(bar, wxID_ANY, 0, wxDefaultPosition, wxDefaultSize, wxGA_HORIZONTAL,
                               wxDefaultValidator, "gauge");
    mTaskbarProgress = std::make_unique<wxAppProgressIndicator>(this, 100);
    // The bar measures its fields in its own size handler, after this one.
    bar->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        // Without Skip the bar would not get to its own handler and would keep the old field
        // sizes.
        event.Skip();
        // CallAfter runs this from the event loop once the bar has measured its fields, and it is
        // queued only while texts are waiting.
        if (!mKeptStatusTexts.empty()) CallAfter([this] { ShowKeptStatusTexts(); });
    });
}

namespace {
bool FieldHasRoom(wxStatusBar* bar, int number) {
    wxRect field;
    // A field whose rectangle cannot be found counts as having room, so its text goes straight to
    // the base class instead of waiting for a size that may never come.
    return !bar->GetFieldRect(number, field) || (field.width >= 0 && field.height >= 0);
}
} // namespace

// Takes the place of the base class method for calls through this class. A text for a field
// without room is kept, the newest one per field, and shown by ShowKeptStatusTexts after a later
// resize.
void FrameMain_cls::SetStatusText(const wxString& text, int number) {
    wxStatusBar* bar = GetStatusBar();
    if (bar && !FieldHasRoom(bar, number)) {
        mKeptStatusTexts[number] = text;
        return;
    }
    // A text shown now replaces one that was still waiting; left in the map, the older text would
    // overwrite the newer one at the next resize.
    mKeptStatusTexts.erase(number);
    wxFrame::SetStatusText(text, number);
}

void FrameMain_cls::WithdrawStatusText(const wxString& text, int field) {
    // A waiting text is the newest for its field, so it decides alone. Only without one is the
    // text on the bar compared. If another message has since taken the field, nothing is cleared.
    const auto kept = mKeptStatusTexts.find(field);
    if (kept != mKeptStatusTexts.end() ? kept->second == text
                                       : GetStatusBar() && GetStatusBar()->GetStatusText(field) == text)
        SetStatusText(wxString(), field);
}

void FrameMain_cls::ShowKeptStatusTexts() {
    wxStatusBar* bar = GetStatusBar();
    if (!bar) return;
    for (auto it = mKeptStatusTexts.begin(); it != mKeptStatusTexts.end();) {
        // This field is still too narrow, so its text goes on waiting while the others are tried.
        if (!FieldHasRoom(bar, it->first)) {
            ++it;
            continue;
        }
        // Calls the base class directly: the override would erase the very entry that the iterator
        // stands on.
        wxFrame::SetStatusText(it->second, it->first);
        it = mKeptStatusTexts.erase(it);
    }
}

void FrameMain_cls::OnSize(wxSizeEvent& event) {
    // Lets the frame go on to its own handling of the size, which lays out the sizer and the bar.
    event.Skip();
    wxStatusBar* bar = GetStatusBar();
    if (!bar || !mProgressGauge) return;
    wxRect f1, f3;
    if (!bar->GetFieldRect(1, f1) || !bar->GetFieldRect(3, f3)) return;
    // Before the bar is laid out its fields can be a few pixels small: the
    // toolkit refuses a negative size and warns about it.
    mProgressGauge->SetSize(f1.x, f1.y + 2, std::max(1, f1.width - 20), std::max(1, f1.height - 4));
    // The progress gauge is 20 pixels narrower than its field to leave room for the button, while
    // this one has its field to itself.
    mRecordGauge->SetSize(f3.x, f3.y + 2, std::max(1, f3.width), std::max(1, f3.height - 4));
    mProgressGauge->SetRange(100);
    mRecordGauge->SetRange(100);
    // The button takes the last 16 pixels of field 1. With a width of 180 the gauge covers 0 to
    // 159 and the button starts at 164, which leaves a gap of 4.
    mAbortButton->SetSize(f1.x + f1.width - 16, f1.y + 2, 16, 16);
}

void FrameMain_cls::UpdateTitle() {
    SetTitle(REQUIRE_GLOBAL(gMainController).MakeTitle(mBaseTitle, GetTitle()));
}

void FrameMain_cls::SetStatusMessage(const wxString& text) {
    SetStatusText(text, 0);
}

void FrameMain_cls::UpdateKindTools() {
    for (const ToolRow& row : ToolRows()) {
        if (!row.kindWord) continue;
        const bool built = IsKindBuilt(row.kindWord);
        // The table gives these tools no way to ask where they ended up, so bars 0 to 3 of the
        // first page are searched by id, and EnableTool is called just where the bar has the tool.
        for (int bar = 0; bar < 4; ++bar)
            if (wxRibbonToolBar* tools = mRibbon->GetToolBar(0, bar))
                if (tools->FindById(row.place.id)) tools->EnableTool(row.place.id, built);
    }
}

// Tools that make no object of a registered kind, and ids that are not in the table, count as
// available.
bool FrameMain_cls::IsToolKindBuilt(int toolId) {
    for (const ToolRow& row : ToolRows())
        if (row.place.id == toolId && row.kindWord) return IsKindBuilt(row.kindWord);
    return true;
}

void FrameMain_cls::ShowProgress(int percent, bool force) {
    TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    const long now = time.mStopWatch.Time();
    // Limits updates to one in 100 ms unless forced, as each one repaints at once. After an update
    // at 1000 ms a call at 1060 is dropped and one at 1100 is shown. A negative mLastProgressMs
    // lets the first call through.
    if (!force && mLastProgressMs >= 0 && now - mLastProgressMs < 100) return;
    mLastProgressMs = now;
    SetGaugeAtOnce(mProgressGauge, percent);
    mProgressGauge->Refresh();
    // Update paints right away, so the gauge moves even while a long render keeps the event loop
    // from running.
    mProgressGauge->Update();
    wxString text = wxString::Format("%d%%", percent);
    // The detail is used once and then cleared, giving a text such as "40%:detail"; the next
    // update shows the bare percentage unless it brings a new detail.
    if (!mProgressDetail.empty()) {
        text << ":" << mProgressDetail;
        mProgressDetail.clear();
    }
    SetStatusText(text, 2);

    wxString recording = "Not Recording";
    if (time.mOutputMode && time.mFrameDrawn) {
        const double a = time.FrameToTime(time.GetWAMin(), 0, 0);
        const double b = time.FrameToTime(time.GetWAMax(), 0, 0);
        // The share of the output range already covered. With a range from 0 to 10 and a current
        // time of 2.5 it is 25 percent; a range of zero length gives 0 instead of a division by
        // zero.
        const double m = a == b ? 0.0 : (time.GetCurrentTime(false) - a) / (b - a) * 100.0;
        recording = time.GetProgressText(m);
        SetGaugeAtOnce(mRecordGauge, static_cast<int>(m));
        mTaskbarProgress->SetValue(static_cast<int>(m));
    } else {
        // Outside an output run the gauge stands full and the taskbar shows no progress.
        SetGaugeAtOnce(mRecordGauge, 100);
        mTaskbarProgress->SetValue(0);
    }
    mRecordGauge->Refresh();
    mRecordGauge->Update();
    SetStatusText(recording, 4);
}

void FrameMain_cls::ShowProgress(int percent, bool force, const wxString& detail) {
    // The detail is stored before the time limit is applied, so one that arrives with a dropped
    // update appears with the next update that gets through.
    if (!detail.empty()) mProgressDetail = detail;
    ShowProgress(percent, force);
}

// Called in each regular idle turn and compares the output mode with the state remembered from the
// turn before. Mode on and not yet running marks the start of a run, mode off while running marks
// its end, and the other two cases do nothing.
void FrameMain_cls::WatchOutputRun(bool aborted) {
    const TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    ImageSaveRing& ring = REQUIRE_GLOBAL(gImageSaveRing);
    if (time.mOutputMode && !mOutputRunning) {
        mOutputRunning = true;
        // The ring's count runs on over several runs, so the start value is kept: 120 at the start
        // and 150 at the end are reported as 30 images.
        mWrittenAtRunStart = ring.GetWrittenCount();
        // Where this run writes: a project opened meanwhile brings its own path.
        wxFileName name(REQUIRE_GLOBAL(gRenderOutputSettings).mFileFormat.GetValue());
        // A relative path is resolved now, since the current directory could change before the run
        // ends.
        name.MakeAbsolute();
        mRunFolder = name.GetPath();
        return;
    }
    if (time.mOutputMode || !mOutputRunning) return;
    mOutputRunning = false;
    // The last frames of the run are counted once they are on disk.
    ring.WaitAll();
    const long long written = ring.GetWrittenCount() - mWrittenAtRunStart;
    const wxString text = wxString::Format(aborted ? "Output aborted: %lld images written to %s"
                                                   : "Output ended: %lld images written to %s",
                                           written, RecordText::Path(mRunFolder));
    // The text goes in as an argument, not as the format, so a percent sign in the folder name is
    // not taken for a format code.
    wxLogMessage("%s", text);
    // Forced, because the last frame of the run may have updated the display less than 100 ms ago.
    ShowProgress(100, true, text);
    SetStatusMessage(text);
    // Must follow ShowProgress, which has just written "Not Recording" into the same field.
    if (aborted) SetStatusText("Aborted", 4);
}

// Reads the mouse state itself instead of waiting for a button event, so a click can be noticed
// while no events are being handled. The button must be held down at the moment of the call.
void FrameMain_cls::PollAbortClick() {
    const wxMouseState mouse = wxGetMouseState();
    if (!mouse.LeftIsDown() || !mAbortButton->IsShown()) return;
    // The mouse state gives screen coordinates, so the button's rectangle is taken in them too.
    const wxRect button(mAbortButton->GetScreenPosition(), mAbortButton->GetSize());
    if (button.Contains(mouse.GetPosition())) AbortRequested = true;
}

// Replaces the whole panel tree by an empty root. Pointers into the old tree are invalid
// afterwards. The new root belongs to this window as its child, and the caller has to call Layout
// once the tree is filled.
SplittableWindow_cls* FrameMain_cls::NewRoot() {
    if (mRoot) {
        // Taken out of the sizer first, so no layout counts the old tree beside the new one.
        GetSizer()->Detach(mRoot);
        Platform::DestroyWindowTree(*mRoot);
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
        // The ribbon is touched only when the switch differs from the preference. This check is
        // also how an undone change of the preference gets back to the button.
        if (help->GetToolState(kToolTipTool) != wanted) {
            help->ToggleTool(kToolTipTool, wanted);
            mRibbon->UpdateToolHelp(wanted);
        }
    }
    wxToolTip::Enable(wanted);
    // Repeated with each request, so the tools follow the factory if its registered kinds change.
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

int FrameMain_cls::CountPanelsOfKind(int kind) {
    // -1 stands for no panel tree, to be told apart from a tree with no panel of this kind, which
    // gives 0.
    return mRoot ? mRoot->CountPanelsOfKind(kind) : -1;
}

bool FrameMain_cls::AddPanelOfKind(int kind) {
    wxPanelEX* panel = mRoot ? mRoot->AddPanelOfKind(kind) : nullptr;
    if (!panel) return false;
    // The new panel has no size until the window is laid out again.
    Layout();
    return true;
}

// Takes one frame line of a project and the block that follows it. For "FrameMain::0::1280::960"
// the rest is "0::1280::960"; it is passed by value because TakeFirstToken cuts tokens off it. The
// result tells whether the line was recognised, so a damaged block still returns true.
bool FrameMain_cls::ReadLayout(LineSource& lines, wxString rest) {
    // The end line of a block whose opening was damaged: nothing to do.
    if (rest == "Close") return true;
    // The window index is read and ignored, but a line without one is no frame line.
    long index = 0;
    if (!TakeFirstToken(rest, "::").ToLong(&index)) return false;
    // A size that is missing or not a number stays 0, and the window then keeps the size it has.
    long width = 0, height = 0;
    TakeFirstToken(rest, "::").ToLong(&width);
    TakeFirstToken(rest, "::").ToLong(&height);
    // A damaged block would leave the window without its panels: the
    // window keeps the layout it has.
    wxString block, why;
    // The block is taken complete up to its end line before the present tree is touched, so a
    // failure here loses nothing.
    if (!SplittableWindow_cls::TakeLayoutBlock(lines, "FrameMain::Close", block, why)) {
        const wxString what = "the window layout is damaged (" + why + "); the current layout is kept";
        if (LoadReport::IsOpen())
            LoadReport::NoteDamage(what);
        else
            wxLogWarning("%s", what);
        return true;
    }
    // From here the old panels are gone. A block without a tree line leaves this empty root, a
    // state that FirstIdle looks for.
    NewRoot();
    double scaleX = 1.0, scaleY = 1.0;
    // Both sizes have to be positive and plausible; this also keeps zero out of the divisions
    // below.
    if (width > 0 && height > 0 && width < 100000 && height < 100000) {
        SetSize(FitToScreen(*this, wxRect(GetPosition(), wxSize(width, height))));
        // A screen smaller than the written window: the splits keep their shares.
        const wxSize fitted = GetSize();
        // A layout written at a width of 2560 that is cut to 1920 gets the scale 0.75. A window
        // that fits keeps 1.0, so splits are never enlarged here.
        if (fitted.x < width) scaleX = static_cast<double>(fitted.x) / width;
        if (fitted.y < height) scaleY = static_cast<double>(fitted.y) / height;
    }
    // A source over the block's own text: the tree reader takes its nested lines from it and
    // cannot run past the end of the block.
    LineSource tree(block);
    wxString line;
    while (tree.ReadLine(line)) {
        wxString fields = line;
        // Lines of other kinds are passed over, so one unknown line does not cost the rest of the
        // layout.
        if (TakeFirstToken(fields, "::") != "SplittableWindow") continue;
        wxString second = TakeFirstToken(fields, "::");
        // A further tree at the top level would replace the one before it, so the last one in the
        // block stays.
        SplittableWindow_cls* root = NewRoot();
        root->ReadLayout(tree, second, fields, scaleX, scaleY);
        Layout();
        Refresh();
    }
    if (mRoot) mRoot->EnsureActiveView3D();
    return true;
}

// Writes what ReadLayout takes back: the index, the size, the tree and the closing line. The
// closing line must match the end mark given to TakeLayoutBlock, or the block is refused as
// damaged.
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
    // A damaged start-up layout leaves the tree empty, as a missing one does.
    if (!loaded || (mRoot && mRoot->IsLeaf() && !mRoot->GetPanel())) {
        // Without the start-up layout the window holds a single 3D view.
        CreatePanelByType(NewRoot(), "VIEW3D", true);
        Layout();
        Refresh();
    }
    if (mRoot) mRoot->EnsureActiveView3D();
    // Cleared before Show, so that idle events caused by showing the window take the regular path
    // and do not load the layout again.
    FirstIdlePending = 0;
    // The constructor leaves the window hidden, so it first appears with its panels in place.
    Show();
}

void FrameMain_cls::ShowMemoryInUse(int dataMB) {
    // The cast below makes the argument match %lld on platforms where a 64-bit integer is another
    // type.
    const int64_t texBytes = REQUIRE_GLOBAL(gTextureCache).bytesInUse;
    SetStatusText(
        wxString::Format("%dMB %lldMB(Tex)", dataMB, static_cast<long long>(MemoryAccount::HeldMB(texBytes))),
        5);
}

// One turn of the main loop. Playback goes first, then the watch over the output run, view
// navigation, the posted requests and the data limit; upkeep that can wait runs only in turns
// without playback or navigation.
void FrameMain_cls::OnIdle(wxIdleEvent& event) {
    event.Skip();
    if (FirstIdlePending) {
        FirstIdle();
        // Returning here lets the events of showing the window be handled before the next idle
        // turn, which takes the first paint time.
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
    // Times the work of this turn, from which the pause at its end is worked out.
    wxStopWatch watch;
    TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    // The abort button stops a run also while it waits for its next frame.
    const bool aborted = AbortRequested && time.IsPlaying();
    // Stopped before PlayStep, and WatchOutputRun follows both, so an aborted run is noticed and
    // reported in this same turn.
    if (aborted) time.StopPlay();
    const bool played = time.PlayStep();
    WatchOutputRun(aborted);
    const bool navigated = mRoot ? mRoot->StepViewNavigation() : false;
    controller.ProcessRequests();

    ParentObj_cls& sceneRoot = REQUIRE_GLOBAL(gSceneObjCtrl).mRoot;
    int dataMB = 0;
    // Fills dataMB, which the status field then shows, and tells whether data had to be given up
    // to stay under the limit.
    const bool released = sceneRoot.KeepDataUnderLimit(MemoryAccount::DataLimitMB(), dataMB);
    ShowMemoryInUse(dataMB);

    const bool wake = played || navigated;
    if (!wake) {
        DispatchRequest("IDLE");
        // Reading ahead right after a release could fill the memory again with data like that just
        // given up, so it waits for another turn.
        if (!released) sceneRoot.PrefetchData();
    }
    // Without input the toolkit sends no further idle event: playback and an
    // output run waiting for its frame keep them coming until they end.
    if (wake || time.IsPlaying()) {
        // Brings a busy turn to at least 7 ms, so waiting for a frame does not use a whole
        // processor core: after 3 ms of work it sleeps for 4, after 7 or more not at all.
        long rest = 7 - watch.Time();
        if (rest > 0) wxMilliSleep(static_cast<unsigned long>(rest));
        // The posted command wakes the event loop, and handling it leads to the next idle event.
        PostMenuCommand(this, kWakeCommand);
    }
    // A request made while nothing plays is dropped here, so it cannot stop a run started later.
    AbortRequested = false;
}

void FrameMain_cls::OnClose(wxCloseEvent& event) {
    // A close that can be refused first asks about unsaved changes.
    if (event.CanVeto() && !REQUIRE_GLOBAL(gMainController).ConfirmDiscardChanges()) {
        event.Veto();
        return;
    }
    // Sent after the question, so nothing is told to quit while the user can still cancel.
    REQUIRE_GLOBAL(gMainController).Broadcast("Quit", "");
    event.Skip(); // let the library destroy the window, which ends the loop
}

void FrameMain_cls::OnCharHook(wxKeyEvent& event) {
    // Skipped at the start, so the focused window still gets the key, whichever way this handler
    // returns.
    event.Skip();
    // Keys typed into a text field belong to it.
    if (ShortcutTable::IsTextFieldFocused()) return;
    REQUIRE_GLOBAL(gShortcutFrame).ProcessKeyEvent(event, this);
    if (event.GetKeyCode() == WXK_ESCAPE) {
        // Escape brings back the normal window with its ribbon; the layout then gives the ribbon
        // its space again. In a text field Escape does not get this far.
        ShowFullScreen(false);
        mRibbon->GetBarWindow()->Show();
        Layout();
    }
}

// ---------------------------------------------------------------- commands

void FrameMain_cls::OnToolCommand(wxCommandEvent& event) {
    // Turns a plain menu command into a click on the tool with the same id, handled before this
    // method returns. The event carries no bar, so a handler has to allow for a null GetBar, as
    // ShowMenu does.
    wxRibbonToolBarEvent click(wxEVT_RIBBONTOOLBAR_CLICKED, event.GetId(), nullptr);
    click.SetEventObject(this);
    ProcessWindowEvent(click);
}

void FrameMain_cls::LoadRecent(size_t index) {
    MainController& controller = REQUIRE_GLOBAL(gMainController);
    // A menu entry or the button can ask for a position the list does not have, such as 0 in an
    // empty list.
    if (index >= controller.mRecentFiles.size()) return;
    // A copy: loading reorders the list.
    const wxString path = controller.mRecentFiles[index];
    // The order matters: for an empty path the user is not asked about unsaved changes.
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
    ShowInfoBox(_("About Morvalen4"),
                BuildAboutText(CollectAboutFacts(controller.mStartupWorkMs, controller.mFirstIdleMs)));
}

void FrameMain_cls::OnOpenGLInfo(wxRibbonToolBarEvent&) {
    ShowInfoBox(_("OpenGL Info"), BuildOpenGLInfoText(REQUIRE_GLOBAL(gGLInfo)));
}

void FrameMain_cls::OnStatusInfo(wxRibbonToolBarEvent&) {
    const MainController& controller = REQUIRE_GLOBAL(gMainController);
    ShowInfoBox(_("Status Info"),
                BuildStatusInfoText(wxGetCwd(), controller.mHungAppTimeout, controller.mTdrDelay));
}

void FrameMain_cls::OnShowTooltip(wxRibbonToolBarEvent&) {
    ConfItem& item = REQUIRE_GLOBAL(gPreference).mToolTip;
    // The new state is the opposite of the stored one: 0 becomes on, and any other value becomes
    // off.
    const bool on = item.GetInt() == 0;
    // One undo step; an undone switch reaches the ribbon with the next refresh.
    item.SetValueUndoable(on ? "1" : "0");
    // The button, the ribbon help and the tool tips are set at once instead of waiting for
    // DispatchRequest, which would bring them to the same state.
    if (wxRibbonToolBar* help = mRibbon->GetToolBar(1, 0)) help->ToggleTool(kToolTipTool, on);
    mRibbon->UpdateToolHelp(on);
    wxToolTip::Enable(on);
}

void FrameMain_cls::OnRibbonMenuCommand(wxCommandEvent& event) {
    // Queued, so the click runs after the menu that sent the command has closed.
    wxRibbonToolBarEvent click(wxEVT_RIBBONTOOLBAR_CLICKED, event.GetId() - kToolMenuOffset, nullptr);
    click.SetEventObject(this);
    // The queue takes ownership of the copy, since the local event is gone when this method
    // returns.
    wxQueueEvent(GetEventHandler(), click.Clone());
}

void FrameMain_cls::OnRecentFileMenu(wxCommandEvent& event) {
    // The first id of the range means index 0, the same file that the ribbon button opens.
    LoadRecent(static_cast<size_t>(event.GetId() - kRecentMenuFirst));
}

void FrameMain_cls::OnAbortButton(wxCommandEvent&) {
    // Just leaves the request; OnIdle stops the playback.
    AbortRequested = true;
}

void FrameMain_cls::OnPanelTreeChanged(wxCommandEvent&) {
    if (mRoot) mRoot->FitMinimumSize();
}

void FrameMain_cls::OnDataReadFinished(wxCommandEvent&) {
    REQUIRE_GLOBAL(gMainController).PostRequest("TIMELINE");
}

void FrameMain_cls::OnFrameOffset(wxCommandEvent& event) {
    static const int kSteps[] = {+1, -1, +10, -10}; // kFrameOffsetPlus1 to kFrameOffsetMinus10
    // The ids must be consecutive and in the order of the table above: the third one gives index 2
    // and a step of +10.
    const int index = event.GetId() - CommandId::kFrameOffsetPlus1;
    if (index < 0 || index > 3) return;
    REQUIRE_GLOBAL(gTimeCtrl).ToNext(kSteps[index], true);
}

void FrameMain_cls::OnMenuLog(wxCommandEvent& event) {
    // The logger is built by hand, so the level is tested here first. The script's message is
    // passed as an argument, which keeps percent signs in it from being read as format codes.
    if (wxLog::IsLevelEnabled(wxLOG_Error, wxLOG_COMPONENT))
        wxLogger(wxLOG_Error, "clsframemain", __LINE__, "FrameMain_cls::OnMenuLog", wxLOG_COMPONENT)
            .Log("%s", event.GetString());
    REQUIRE_GLOBAL(gMainController).PostRequest("CONSOLE");
}

FrameMain_cls::MenuShower FrameMain_cls::SetMenuShower(MenuShower shower) {
    // The earlier function is handed back so that the caller can restore it; setting an empty one
    // brings back the real popup menus.
    MenuShower old = std::move(Shower());
    Shower() = std::move(shower);
    return old;
}

void FrameMain_cls::ShowMenu(wxRibbonToolBarEvent& event, wxMenu& menu) {
    if (Shower()) {
        // The function gets the finished menu in place of the popup, so nothing waits for a choice
        // by the user unless it does so itself.
        Shower()(*this, event, menu);
        return;
    }
    // A real drop-down click has a bar, and the menu opens at its button. An event made by hand
    // has none, so the frame opens the menu instead.
    if (event.GetBar())
        event.PopupMenu(&menu);
    else
        PopupMenu(&menu);
}

// ---------------------------------------------------------------- event table

// Ribbon tools are bound from ToolRows().
// clang-format off
wxBEGIN_EVENT_TABLE(FrameMain_cls, wxFrame)
    EVT_BUTTON(FrameMain_cls::kAbortButtonId, FrameMain_cls::OnAbortButton)
    EVT_MENU_RANGE(FrameMain_cls::kToolMenuFirst, FrameMain_cls::kToolMenuLast,
                   FrameMain_cls::OnRibbonMenuCommand)
    EVT_MENU_RANGE(FrameMain_cls::kRecentMenuFirst, FrameMain_cls::kRecentMenuLast,
                   FrameMain_cls::OnRecentFileMenu)
    EVT_MENU(CommandId::kFitMinimumSize, FrameMain_cls::OnPanelTreeChanged)
    EVT_MENU(ReadNotice_cls::kDataReadFinished, FrameMain_cls::OnDataReadFinished)
    EVT_MENU(kLuaErrorCommandId, FrameMain_cls::OnMenuLog)
    EVT_MENU_RANGE(CommandId::kFrameOffsetPlus1, CommandId::kFrameOffsetMinus10, FrameMain_cls::OnFrameOffset)
    // The Box tool's id as a plain menu command.
    EVT_MENU(CommandId::kToolBox, FrameMain_cls::OnToolCommand)
    EVT_CHAR_HOOK(FrameMain_cls::OnCharHook)
    EVT_SIZE(FrameMain_cls::OnSize)
    EVT_CLOSE(FrameMain_cls::OnClose)
    EVT_IDLE(FrameMain_cls::OnIdle)
wxEND_EVENT_TABLE()
// clang-format on
