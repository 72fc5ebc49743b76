/*
 * Holds the settings of one 3D view as text items and keeps the toolbar, the numeric panel and the
 * GL canvas in step with them. The items are the source: after a project is read they are first
 * brought into range, then shown on the controls and copied as plain numbers into the canvas
 * settings. Drags travel the other way, flushed by the canvas before the settings are applied
 * again. Requests addressed to the view's name, or to all, refresh everything, including the
 * mirrored transform of the active object. Without usable GL attributes there is no canvas, and
 * the methods that use it check for that.
 */
#include "glcanvas/clsview3d.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "core/clsapphooks.h"
#include "core/clschoicevalues.h"
#include "core/clscommandids.h"
#include "core/clsenumnametable.h"
#include "core/clsrequire.h"
#include "glcanvas/clsglcanvas.h"
#include "glcanvas/clsglnumericalpanel.h"
#include "panel/clspanelbar.h"
#include "panel/clspanelkind.h"
#include "param/clsattribute.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "widgetctrl/clsbitmappanel.h"
#include "widgetctrl/clstextbutton.h"
#include "widgetctrl/clsvcenter.h"

namespace {

struct ToggleSpec {
    int id;
    const char* off;
    const char* on;
    const char* offPressed;
    const char* onPressed;
    const char* tip;
};

// The view's three components of a vector item, or the fallback when the
// text holds fewer.
void ReadVector(const ConfItem& item, double out[3], double fx, double fy, double fz) {
    // Each component is judged alone: a vector of two finite values keeps both and takes only its
    // third from the fallback, and an infinite y is replaced without touching x or z.
    const std::vector<float> v = item.GetFloatVector();
    const double fallback[3] = {fx, fy, fz};
    for (int k = 0; k < 3; ++k)
        out[k] = k < static_cast<int>(v.size()) && std::isfinite(v[static_cast<size_t>(k)])
                     ? v[static_cast<size_t>(k)]
                     : fallback[k];
}

// The integer of a stereo item of the camera or of one of its attributes; 0 when none has it.
long long CameraSetting(SceneObj_cls& camera, const wxString& key) {
    // The camera's own item wins over its attributes, and among these the first one holding the
    // key decides. Empty attribute slots are passed over.
    if (ConfItem* item = camera.FindItem(key)) return item->GetInt();
    for (int i = 0; i < camera.GetAttributeCount(); ++i)
        if (Attribute_cls* a = camera.GetAttributeAt(i))
            if (ConfItem* item = a->FindItem(key)) return item->GetInt();
    return 0;
}

} // namespace

View3D_cls::View3D_cls(wxWindow* parent) : wxPanelEX(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0) {
    // The item has no list yet; it is pointed at the numeric panel's list further down, once that
    // panel exists.
    closedItems.mKind = ConfItemKind_StringList;
    SetListName("View3DPanel");
    AddItem(&numPanelShown, "NumPanelShown=", "1", "");
    AddItem(&closedItems, "ColsedItem=", "", "");
    AddItem(&viewPos, "ViewPos=", "0 0 10", "");
    AddItem(&dirTgt, "DirTgt=", "0 0 -1", "");
    AddItem(&dirTop, "DirTop=", "0 1 0", "");
    AddItem(&dirRgt, "DirRgt=", "1 0 0", "");
    AddItem(&euler, "Euler=", "0 90 90", "");
    AddItem(&pivotPos, "PivotPos=", "0 0 0", "");
    AddItem(&viewAngle, "ViewAngleL=", "45", "");
    AddItem(&sizeOrtho, "SizeOrthoL=", "10", "");
    AddItem(&pivotObject, "PivotObject=", "None", "");
    AddItem(&activeObject, "ActiveObject=", "None", "");
    AddItem(&camera, "Camera=", "Camera", "VIEW3D");
    AddItem(&follow, "Follow=", "0", "VIEW3D");
    AddItem(&lockToCamera, "LockToCamer=", "0", "VIEW3D");
    AddItem(&objPos, "ObjPos=", "0 0 0", "");
    AddItem(&objRot, "ObjRot=", "0 0 0", "");
    AddItem(&objQuaternion, "ObjQuaternion", "1 0 0 0", "");
    AddItem(&objScale, "ObjScale=", "1 1 1", "");
    AddItem(&dispGrid, "DispGrid=", "1", "VIEW3D");
    AddItem(&dispGuideObj, "DispGuideObj=", "1", "VIEW3D");
    AddItem(&dispLightCam, "DispLightCam=", "1", "VIEW3D");
    AddItem(&loupe, "Loupe=", "0", "VIEW3D");
    AddItem(&pivot, "Pivot=", "0", "VIEW3D");
    AddItem(&bufSizeIdx, "BufSizeIdx=", "2", "VIEW3D");
    AddItem(&firstBufSizeIdx, "1stBufSizeIdx=", "1", "VIEW3D");
    AddItem(&wideCameraType, "WideCameraType=", "0", "VIEW3D");
    AddItem(&lineWidth, "LineWidth=", "2", "VIEW3D");
    AddItem(&displayNavigator, "DiaplayNavigator=", "1", "VIEW3D");
    AddItem(&displayData, "DisplayData=", "1", "VIEW3D");
    AddItem(&navigatorCoord, "NavigatorCoord=", "0", "VIEW3D");
    AddItem(&active, "Active=", "0", "VIEW3D");
    // Gets its key without AddItem, so unlike the items above it is not registered with this list.
    // Its value is filled from the active object in ReadActiveObjectValues.
    useQuaternion.SetKeyAndValue("UseQuaternion=", "0");

    SetPanelKind(PanelKind_VIEW3D, -1);
    // Holds back drawing while the children are made. BuildBar freezes the bar as well, and both
    // are thawed at the end of the constructor; each Freeze needs its own Thaw.
    Freeze();
    glAttributes = std::make_unique<GLAttributeChooser>();
    // The chooser decides whether a GL canvas can be made. If not, a plain panel fills its place
    // in the layout and canvas stays unset, which later methods test before they use it.
    if (glAttributes->Choose()) {
        glAvailable = true;
        canvas = new GLCanvas_cls(this, GLCanvas_cls::DefaultAttributes(), "GLCanvas");
        canvas->SetBackgroundColour(wxColour(0, 0, 0, 255));
        canvas->SetView(this);
    } else {
        placeholder = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    }
    // Must run before the sizers are filled, because GetBar is added to the layout there.
    BuildBar();

    auto* mainSizer = new wxBoxSizer(wxVERTICAL);
    mainSizer->Add(GetBar(), 0, wxEXPAND);
    auto* content = new wxBoxSizer(wxHORIZONTAL);
    content->Add(canvas ? static_cast<wxWindow*>(canvas) : placeholder, 1, wxEXPAND);
    numericPanel = new GLNumericalPanel_cls(this, wxSize(265, -1));
    content->Add(numericPanel, 0, wxEXPAND);
    // The item works directly on the panel's own list instead of holding a second one, so the
    // pointer must not be used once the panel is gone.
    closedItems.mStringList = &numericPanel->closedSections;
    mainSizer->Add(content, 1, wxEXPAND);
    SetSizer(mainSizer);

    // Comes after the numeric panel is made, since the mirrored values end in an update of its
    // rows.
    ReadActiveObjectValues();
    ApplySettingsToCanvas();
    GetBar()->Thaw();
    Thaw();
    Bind(wxEVT_PAINT, &View3D_cls::OnPaint, this);
}

View3D_cls::~View3D_cls() {
    // The list belongs to the numeric panel, so the item lets go of it before the members and
    // child windows are destroyed.
    closedItems.mStringList = nullptr;
}

// One table drives both the making of the toggles and their later update, so a new toggle needs a
// row here and a larger array size. The rows hold pointers to members, not to one view's buttons,
// which lets all views share the static table. The images stand in the order off, on, off pressed,
// on pressed. The tips are only marked for translation here; BuildBar looks up the translated
// text.
const std::array<View3D_cls::ToggleRow, 7>& View3D_cls::ToggleRows() {
    static const std::array<ToggleRow, 7> rows = {{
        {&View3D_cls::dataToggle,
         &View3D_cls::displayData,
         CommandId::kView3DDataToggle,
         {"wxART_EYE_S_N", "wxART_EYE_S_P", "wxART_EYE_S_N", "wxART_EYE_S_P"},
         wxTRANSLATE("Show data")},
        {&View3D_cls::navigatorToggle,
         &View3D_cls::displayNavigator,
         CommandId::kView3DNavigatorToggle,
         {"wxART_NAVI_N", "wxART_NAVI_P", "wxART_NAVI_H_N", "wxART_NAVI_H_P"},
         wxTRANSLATE("Show navigator")},
        {&View3D_cls::gridToggle,
         &View3D_cls::dispGrid,
         CommandId::kView3DGridToggle,
         {"wxART_GRID_N", "wxART_GRID_P", "wxART_GRID_H_N", "wxART_GRID_H_P"},
         wxTRANSLATE("Show grid")},
        {&View3D_cls::guideToggle,
         &View3D_cls::dispGuideObj,
         CommandId::kView3DGuideToggle,
         {"wxART_GUIDE_N", "wxART_GUIDE_P", "wxART_GUIDE_H_N", "wxART_GUIDE_H_P"},
         wxTRANSLATE("Show guide object")},
        {&View3D_cls::lightToggle,
         &View3D_cls::dispLightCam,
         CommandId::kView3DLightToggle,
         {"wxART_LIGHT_N", "wxART_LIGHT_P", "wxART_LIGHT_H_N", "wxART_LIGHT_H_P"},
         wxTRANSLATE("Show light and camera")},
        {&View3D_cls::pivotToggle,
         &View3D_cls::pivot,
         CommandId::kView3DPivotToggle,
         {"wxART_PIVOT_N", "wxART_PIVOT_P", "wxART_PIVOT_H_N", "wxART_PIVOT_H_P"},
         wxTRANSLATE("Show pivot")},
        {&View3D_cls::loupeToggle,
         &View3D_cls::loupe,
         CommandId::kView3DLoupeToggle,
         {"wxART_LOUPE_N", "wxART_LOUPE_P", "wxART_LOUPE_H_N", "wxART_LOUPE_H_P"},
         wxTRANSLATE("Show loupe")},
    }};
    return rows;
}

void View3D_cls::BuildBar() {
    auto* bar = new PanelBar_cls(this);
    SetBar(bar);
    // Thawed by the constructor, not here, once the whole layout stands.
    bar->Freeze();
    bar->SetPanelKind(PanelKind_CHILDPANEL, PanelKind_VIEW3D);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    AddKindSelector(sizer); // shows this panel's kind, on the bar
    auto add = [sizer](wxWindow* w) { sizer->Add(new VCenter_cls(w), 0, wxEXPAND); };
    viewButton = new TextButton_cls(bar, CommandId::kViewMenu, GetPanelMenuTitle("View"));
    selectButton = new TextButton_cls(bar, CommandId::kSelectMenu, _("Select"));
    cameraButton = new TextButton_cls(bar, CommandId::kCameraMenu, _("Camera"));
    navigatorButton = new TextButton_cls(bar, CommandId::kNavigatorMenu, _("Navigator"));
    for (TextButton_cls* b : {viewButton, selectButton, cameraButton, navigatorButton}) {
        // The buttons are children of the bar, so the view is named explicitly as their command
        // target.
        b->mCommandTarget = this;
        add(b);
    }
    sizer->AddSpacer(4);
    auto* selector =
        new BitmapPanel_cls(bar, CommandId::kView3DCoordSelector, wxDefaultPosition, wxSize(16, 16));
    const wxString pressed = "wxART_SELECTOR_P";
    selector->AddImageNames("wxART_SELECTOR_N", &pressed);
    selector->mSendsCommands = 1;
    selector->mMargin = wxSize(1, 1);
    selector->SetToolTip(_("Change the navigator's coordinate system"));
    add(selector);
    coordLabel = new wxStaticText(bar, wxID_ANY, "local", wxDefaultPosition, wxSize(50, 16), 0, "staticText");
    add(coordLabel);
    sizer->AddSpacer(2);
    for (const ToggleRow& row : ToggleRows()) {
        auto* b = new BitmapPanel_cls(bar, row.id, wxDefaultPosition, wxSize(20, 20));
        const wxString offPressed = row.images[2], onPressed = row.images[3];
        // The order of the two calls gives the state numbers: the first pair is state 0 (off), the
        // second state 1 (on). UpdateToolbar relies on this when it sets mStateIndex.
        b->AddImageNames(row.images[0], &offPressed);
        b->AddImageNames(row.images[1], &onPressed);
        b->mSendsCommands = 1;
        b->mMargin = wxSize(2, 2);
        b->mStateIndex = 1;
        b->SetToolTip(wxGetTranslation(row.tip));
        // Stores the button in the member the row names, where UpdateToolbar finds it again
        // through the same row.
        this->*row.button = b;
        add(b);
    }
    // Takes up the free width, so that everything added after it sits at the right end of the bar.
    sizer->AddStretchSpacer(1);
    activeCheck = new wxCheckBox(bar, CommandId::kView3DActive, _("Active"), wxDefaultPosition, wxDefaultSize,
                                 0, wxDefaultValidator, "check");
    add(activeCheck);
    PanelBar_cls::AddSplitButtons(bar, sizer);
    PanelBar_cls::AddHideShowButtons(bar, sizer);
    bar->SetSizer(sizer);
}

ConfListContainer_cls* View3D_cls::SettingsList() {
    return this;
}

void View3D_cls::OnSettingsRead() {
    // Comes first because all the steps below read the items. The canvas loads its view last, when
    // its settings already hold the new values.
    ClampReadValues();
    UpdateNumericalPanelShown();
    numericPanel->SyncHeaderToggles();
    numericPanel->ApplySectionStates(true);
    UpdateToolbar();
    ApplySettingsToCanvas();
    if (canvas) canvas->LoadViewFromSettings();
}

// Returns true only when the canvas had a drag to flush. The settings are applied after the flush
// so that the canvas works with the items as the drag left them, and the numeric panel then shows
// the same values.
bool View3D_cls::OnStepNavigation() {
    if (!canvas || !canvas->FlushViewDrag()) return false;
    ApplySettingsToCanvas();
    canvas->SetNeedsRender(true);
    canvas->Refresh(false);
    numericPanel->RefreshValues();
    return true;
}

void View3D_cls::OnRefreshWord(const wxString& word) {
    OnRequest(word);
}

void View3D_cls::OnRequest(const wxString& text) {
    // Idle time also flushes a waiting drag. Such a request then ends at the name test below,
    // unless the view itself bears that name, so an idle call without a drag costs no render.
    if (text == "IDLE" && canvas && canvas->FlushViewDrag()) {
        std::fputs("UpdateByIDLE. Not so good. Try another method if able.\n", stdout);
        std::fflush(stdout);
        ApplySettingsToCanvas();
        canvas->SetNeedsRender(true);
        canvas->Refresh(false);
        numericPanel->RefreshValues();
    }
    if (text != GetName() && text != "ALL") return;
    // The box shows whether this is the view renders go to.
    activeCheck->SetValue(GetId() == AppHooks::GetActiveViewId());
    ApplySettingsToCanvas();
    if (canvas) {
        canvas->SetNeedsRender(true);
        canvas->Refresh(false);
    }
    // The mirrors are read before the numeric panel is refreshed, or it would show the values of
    // the previous request.
    ReadActiveObjectValues();
    numericPanel->RefreshValues();
}

void View3D_cls::SetActiveView() {
    activeCheck->SetValue(true);
    // The id is stored before the request goes out, because OnRequest sets the check box by
    // comparing this view's id with the stored one.
    AppHooks::SetActiveViewId(GetId());
    AppHooks::PostRequest(GetName());
}

void View3D_cls::UpdateToolbar() {
    for (const ToggleRow& row : ToggleRows()) {
        BitmapPanel_cls* toggle = this->*row.button;
        // Any non-zero number counts as on, so a stored 5 still gives image state 1 and not an
        // index past the two states.
        toggle->mStateIndex = (this->*row.item).GetInt() != 0 ? 1 : 0;
        toggle->Refresh();
    }
    const wxArrayString names = GetComponentNames("COORDINATE");
    const long long n = navigatorCoord.GetInt();
    // A number outside the name list leaves the label as it was.
    if (n >= 0 && static_cast<size_t>(n) < names.size()) coordLabel->SetLabel(names[static_cast<size_t>(n)]);
    // A view stored as active claims the renders. The id test keeps it from claiming them, and
    // posting a request, again at each update.
    if (active.GetInt() != 0 && GetId() != AppHooks::GetActiveViewId()) SetActiveView();
}

void View3D_cls::UpdateNumericalPanelShown() {
    const bool wanted = numPanelShown.GetInt() != 0;
    // Layout runs only when the visibility really changes, since the canvas must then take up or
    // give back the panel's width.
    if (wanted && !numericPanel->IsShown()) {
        numericPanel->Show();
        Layout();
    }
    if (!wanted && numericPanel->IsShown()) {
        numericPanel->Hide();
        Layout();
    }
}

bool View3D_cls::IsCameraBound() const {
    return follow.GetInt() != 0 || lockToCamera.GetInt() != 0;
}

// True only for a view bound to a camera that has a stereo type set and an eye type from
// EyeType_LineByLine upwards. The second test leans on the order of the enum, so a value inserted
// there can change the answer.
bool View3D_cls::IsStereoOutput() const {
    if (!IsCameraBound() || !canvas) return false;
    SceneObj_cls* cam = reinterpret_cast<SceneObj_cls*>(canvas->GetViewCamera());
    if (!cam) return false;
    return CameraSetting(*cam, "StereoType=") != StereoType_None &&
           CameraSetting(*cam, "EyeType=") >= EyeType_LineByLine;
}

void View3D_cls::ReadActiveObjectValues() {
    SceneObj_cls* object = REQUIRE_GLOBAL(gSceneObjCtrl).GetActiveObject();
    if (object) {
        activeObject.SetValue(object->GetName());
        // One time is taken for all the groups, so position, rotation and scale belong to the same
        // moment.
        const double t = SceneTimeNow();
        const struct {
            const char* group;
            ConfItem& item;
        } mirrors[] = {{"Position", objPos},
                       {"RotationEuler", objRot},
                       {"Quaternion", objQuaternion},
                       {"Scale", objScale}};
        // A group the object lacks leaves its mirror unchanged, so the item can still hold the
        // value of an object that was active earlier.
        for (const auto& m : mirrors)
            if (ParamGroup* g = object->FindParamGroup(m.group, ""))
                m.item.SetValue(g->EvaluateText(t, false));
        if (ConfItem* use = object->FindItem("UseQuaternion=")) useQuaternion.SetValue(use->GetValue());
    } else {
        // Only the name is reset; the transform mirrors keep their last values.
        activeObject.SetValue("None");
    }
    if (numericPanel) numericPanel->UpdateRows();
}

// Copies the items into the canvas settings and limits only the copies, since an item may have
// changed after ClampReadValues ran. Call it after each change of an item that the canvas uses;
// asking for a new render is left to the caller.
void View3D_cls::ApplySettingsToCanvas() {
    if (!canvas) return;
    CanvasViewSettings& s = canvas->Settings();
    ReadVector(viewPos, s.viewPos, 0, 0, 10);
    ReadVector(dirTgt, s.dirTgt, 0, 0, -1);
    ReadVector(dirTop, s.dirTop, 0, 1, 0);
    ReadVector(dirRgt, s.dirRgt, 1, 0, 0);
    ReadVector(pivotPos, s.pivotPos, 0, 0, 0);
    // The word "None" is how the item says that there is no object; the canvas gets an empty name
    // for it.
    s.pivotObject = pivotObject.GetValue() == "None" ? wxString() : pivotObject.GetValue();
    s.camera = camera.GetValue();
    const double angle = viewAngle.GetDouble();
    // Finiteness is tested first because std::clamp hands a NaN back unchanged. An angle of 200
    // becomes 180, 0.5 becomes 1 and NaN becomes 45.
    s.viewAngle = std::isfinite(angle) ? std::clamp(angle, 1.0, 180.0) : 45.0;
    // An index outside the table stays outside it: the canvas then renders 256 pixels a side.
    s.bufSizeIdx = static_cast<int>(std::clamp<long long>(bufSizeIdx.GetInt(), -1, 10));
    // The limits serve to keep the conversion to int in range; a value read from a project was
    // already held to 0..7 by ClampReadValues.
    s.partBufSizeIdx = static_cast<int>(std::clamp<long long>(firstBufSizeIdx.GetInt(), -1, 10));
    s.wideCameraType = static_cast<int>(
        std::clamp<long long>(wideCameraType.GetInt(), CameraType_Perspective, CameraType_Equirectangular));
    s.lineWidth = static_cast<double>(std::clamp<long long>(lineWidth.GetInt(), 1, 12));
    s.dispGrid = dispGrid.GetInt() != 0;
    s.pivot = pivot.GetInt() != 0;
    s.dispGuideObj = dispGuideObj.GetInt() != 0;
    s.dispLightCam = dispLightCam.GetInt() != 0;
    s.displayData = displayData.GetInt() != 0;
    s.follow = follow.GetInt() != 0;
    s.lockToCamera = lockToCamera.GetInt() != 0;
    s.displayNavigator = displayNavigator.GetInt() != 0;
    // The side button appears exactly while the numeric panel is hidden, so a change of
    // numPanelShown has to reach the canvas too.
    s.showSideButton = numPanelShown.GetInt() == 0;
    s.loupe = loupe.GetInt() != 0;
    s.navigatorCoord = static_cast<int>(
        std::clamp<long long>(navigatorCoord.GetInt(), NavigatorAxes_Local, NavigatorAxes_Parent));
}

// Repairs the items themselves, so the toolbar, the numeric panel and the canvas all start from
// the same corrected values. Each repair is logged before the item is overwritten, because the
// message quotes the old text.
void View3D_cls::ClampReadValues() {
    struct Range {
        ConfItem& item;
        long long low, high;
    };
    const Range ranges[] = {{navigatorCoord, NavigatorAxes_Local, NavigatorAxes_Parent},
                            {bufSizeIdx, 0, 9},
                            {firstBufSizeIdx, 0, 7},
                            {wideCameraType, CameraType_Perspective, CameraType_Equirectangular},
                            {lineWidth, 1, 12}};
    for (const Range& r : ranges) {
        const long long v = r.item.GetInt();
        if (v >= r.low && v <= r.high) continue;
        // A bufSizeIdx of 12 becomes 9 and a lineWidth of 0 becomes 1.
        const long long c = std::clamp(v, r.low, r.high);
        wxLogMessage("View3DPanel: \"%s%s\" is out of range %lld..%lld; %lld is used", r.item.GetKey(),
                     r.item.GetValue(), r.low, r.high, c);
        r.item.SetInt(c);
    }
    const double angle = viewAngle.GetDouble();
    // Written as a negated range test so that NaN, which fails every comparison, is caught as
    // well.
    if (!(angle >= 1.0 && angle <= 180.0)) {
        const double c = std::isfinite(angle) ? std::clamp(angle, 1.0, 180.0) : 45.0;
        wxLogMessage("View3DPanel: \"ViewAngleL=%s\" is out of range 1..180; %g is used",
                     viewAngle.GetValue(), c);
        viewAngle.SetDouble(c);
    }
    const double size = sizeOrtho.GetDouble();
    // The first test catches zero, negative sizes and NaN, the second positive infinity.
    if (!(size > 0.0) || !std::isfinite(size)) {
        wxLogMessage("View3DPanel: \"SizeOrthoL=%s\" is not a positive size; 10 is used",
                     sizeOrtho.GetValue());
        sizeOrtho.SetDouble(10.0);
    }
    // View vectors must hold three finite numbers: a damaged one falls back to its default.
    const struct {
        ConfItem& item;
        const char* fallback;
    } vectors[] = {{viewPos, "0 0 10"}, {dirTgt, "0 0 -1"}, {dirTop, "0 1 0"},
                   {dirRgt, "1 0 0"},   {euler, "0 90 90"}, {pivotPos, "0 0 0"}};
    for (const auto& v : vectors) {
        const std::vector<float> values = v.item.GetFloatVector();
        // Extra numbers are accepted if they are finite, but one infinite value anywhere rejects
        // the vector. Unlike ReadVector this replaces the whole text: a viewPos of "0 5" becomes
        // "0 0 10", not "0 5 10".
        bool ok = values.size() >= 3;
        for (float f : values)
            ok = ok && std::isfinite(f);
        if (ok) continue;
        wxLogMessage("View3DPanel: \"%s%s\" is not three finite numbers; \"%s\" is used", v.item.GetKey(),
                     v.item.GetValue(), v.fallback);
        v.item.SetValue(v.fallback);
    }
}

void View3D_cls::OnPaint(wxPaintEvent&) {
    // The handler draws nothing with it, but wxWidgets requires a wxPaintDC in each paint handler;
    // without one some platforms keep the area invalid and send paint events endlessly.
    wxPaintDC dc(this);
    // A child's own refresh brings the view a paint of just that child's
    // area; refreshing the children again then would repaint (and re-render
    // the scene) without end and starve the idle loop. Only a paint that
    // reaches beyond them is passed on.
    wxRegion beyond = GetUpdateRegion();
    // Only direct children count, because GetRect is relative to the child's parent and would not
    // fit the view's region otherwise. The numeric panel is not subtracted: an update area half
    // over the canvas and half over that panel leaves the second half, and the paint is passed on.
    for (wxWindow* child : {static_cast<wxWindow*>(canvas), static_cast<wxWindow*>(GetBar())})
        if (child && child->GetParent() == this) beyond.Subtract(child->GetRect());
    if (beyond.IsEmpty()) return;
    if (canvas) canvas->Refresh(false);
    if (GetBar()) GetBar()->Refresh();
}
