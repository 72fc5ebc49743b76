// The commands of a 3D view: its event table, the popup menus of its bar, the
// camera, view, pivot and navigator commands, and the writing of the view
// into its settings.
#include <cmath>
#include "core/clsrequire.h"
#include <memory>

#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/stattext.h>

#include "widgetctrl/clsshortcuttable.h"
#include "core/clsapphooks.h"
#include "core/clschoicevalues.h"
#include "core/clscommandids.h"
#include "core/clsenumnametable.h"
#include "core/clsundohistory.h"
#include "glcanvas/clsglcanvas.h"
#include "glcanvas/clsglnumericalpanel.h"
#include "glcanvas/clsview3d.h"
#include "core/clsdirframe.h"
#include "mygl/clsviewstate.h"
#include "panel/clspanelbar.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "widgetctrl/clsbitmappanel.h"
#include "widgetctrl/clstextbutton.h"

// clang-format off
wxBEGIN_EVENT_TABLE(View3D_cls, wxPanelEX)
    EVT_BUTTON(CommandId::kShowHideToggle, View3D_cls::OnToggleNumericalPanel)
    EVT_MENU(CommandId::kNumericalPanel, View3D_cls::OnToggleNumericalPanel)
    EVT_BUTTON(CommandId::kViewMenu, View3D_cls::OnViewMenu)
    EVT_BUTTON(CommandId::kSelectMenu, View3D_cls::OnSelectMenu)
    EVT_BUTTON(CommandId::kCameraMenu, View3D_cls::OnCameraMenu)
    EVT_BUTTON(CommandId::kNavigatorMenu, View3D_cls::OnNavigatorMenu)
    EVT_BUTTON(CommandId::kView3DCoordSelector, View3D_cls::OnCoordSelector)
    EVT_COMMAND_RANGE(CommandId::kView3DDataToggle, CommandId::kView3DNavigatorToggle, wxEVT_BUTTON, View3D_cls::OnDisplayToggle)
    EVT_BUTTON(CommandId::kObjectDropDown, View3D_cls::OnPickerButton)
    EVT_MENU(CommandId::kObjectDeselect, View3D_cls::OnObjectDeselect)
    EVT_MENU_RANGE(CommandId::kSetPosition, CommandId::kLookAtActive, View3D_cls::OnCameraCommand)
    EVT_MENU(CommandId::kFollowCamera, View3D_cls::OnFollowCamera)
    EVT_MENU(CommandId::kLockToCamera, View3D_cls::OnLockToCamera)
    EVT_MENU_RANGE(CommandId::kSnapX, CommandId::kLockZ, View3D_cls::OnAxisCommand)
    EVT_MENU(CommandId::kEscape, View3D_cls::OnAxisCommand)
    EVT_MENU_RANGE(CommandId::kTranslate, CommandId::kScale, View3D_cls::OnToolCommand)
    EVT_MENU_RANGE(CommandId::kViewFront, CommandId::kViewBottom, View3D_cls::OnViewPreset)
    EVT_MENU(CommandId::kTogglePerspective, View3D_cls::OnTogglePerspective)
    EVT_MENU_RANGE(CommandId::kPivotToOrigin, CommandId::kFixPivotToActive, View3D_cls::OnPivotCommand)
    EVT_MENU_RANGE(CommandId::kPickerNext, CommandId::kPickerLast, View3D_cls::OnPickerEntry)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

// The result can be null when nothing is active, so the commands below test it before they use it.
SceneObj_cls* ActiveObject() {
    return REQUIRE_GLOBAL(gSceneObjCtrl).GetActiveObject();
}

// Settings hold floats while the scene works in doubles, so positions lose precision here; the
// item always ends up with exactly three components.
void WriteFloats(ConfItem& item, const double v[3]) {
    item.SetFloatVector({static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])});
}

// May be null; AppendItem and AppendCheck then label an entry with its bare command id, so the
// menus still work without a shortcut table.
const ShortcutTable* Shortcuts() {
    return gShortcutFrame;
}

void AppendItem(wxMenu& menu, int id) {
    if (const ShortcutTable* t = Shortcuts())
        t->AppendMenuItem(menu, id, "");
    else
        menu.Append(id, wxString::Format("%d", id));
}

void AppendCheck(wxMenu& menu, int id, bool state) {
    if (const ShortcutTable* t = Shortcuts())
        t->AppendCheckMenuItem(menu, id, state);
    else
        menu.AppendCheckItem(id, wxString::Format("%d", id))->Check(state);
}

} // namespace

// Copies at most n components and fewer if the item holds fewer, so a short vector writes only the
// components it has. An empty item leaves the object untouched instead of writing a key without
// values.
void WriteObjectGroup(SceneObj_cls& object, const wxString& groupName, const ConfItem& item, int n) {
    const std::vector<float> v = item.GetFloatVector();
    std::vector<double> values;
    for (int k = 0; k < n && k < static_cast<int>(v.size()); ++k)
        values.push_back(v[static_cast<size_t>(k)]);
    if (values.empty()) return;
    object.SetGroupValuesNow(groupName, values, false, static_cast<int>(values.size()));
}

void View3D_cls::SetViewPosition(double x, double y, double z) {
    const double v[3] = {x, y, z};
    // A non-finite eye would be written into the layout and never recover.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return;
    WriteFloats(viewPos, v);
    ApplySettingsToCanvas();
}

// Stores the view direction twice: as three unit vectors and as Euler angles kept close to the
// previous ones. The vectors are only scaled to unit length, while the angles come from an
// orthonormalized copy of the frame.
void View3D_cls::WriteViewFrame(const DirFrame& frameIn) {
    DirFrame frame = frameIn;
    const double* parts[3] = {frame.target, frame.top, frame.right};
    ConfItem* items[3] = {&dirTgt, &dirTop, &dirRgt};
    for (int i = 0; i < 3; ++i) {
        float f[3] = {static_cast<float>(parts[i][0]), static_cast<float>(parts[i][1]),
                      static_cast<float>(parts[i][2])};
        const float len = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
        // The negated test also catches NaN, for which every comparison is false. A zero-length
        // axis has no direction to store, so the angles and the canvas are not updated either.
        if (!(len > 0.0f) || !std::isfinite(len)) return;
        items[i]->SetFloatVector({f[0] / len, f[1] / len, f[2] / len});
    }
    // The angles to stay close to come from the view's own setting, or from the bound camera's
    // rotation at the current time, because RecordCameraWrite may later write the new angles into
    // that camera.
    std::vector<float> prev = euler.GetFloatVector();
    if (IsCameraBound() && canvas) {
        if (SceneObj_cls* cam = reinterpret_cast<SceneObj_cls*>(canvas->GetViewCamera()))
            if (ParamGroup* g = cam->FindParamGroup("RotationEuler", "")) {
                const std::vector<double> r = g->Evaluate(SceneTimeNow(), true);
                prev.assign(r.begin(), r.end());
            }
    }
    // A missing or short earlier rotation counts as zero, which makes the three reads in the loop
    // below valid.
    prev.resize(3, 0.0f);
    frame.Orthonormalize();
    float e[3];
    frame.ToEuler(e);
    for (int k = 0; k < 3; ++k) {
        if (!std::isfinite(e[k])) return;
        // The same direction can be written a full turn apart, and a jump between two such forms
        // would make keyed rotations spin. With a previous angle of -175 and a new one of 170, 170
        // exceeds 6, so -190 is stored: a step of 15 degrees instead of 345. The limit is 181
        // rather than 180 so that rounding cannot flip an exact half turn.
        if (e[k] > prev[static_cast<size_t>(k)] + 181.0f) e[k] -= 360.0f;
        if (e[k] < prev[static_cast<size_t>(k)] - 181.0f) e[k] += 360.0f;
    }
    euler.SetValue(wxString::Format("%f %f %f", e[0], e[1], e[2]));
    ++euler.mChangeCounter;
    ApplySettingsToCanvas();
}

// Uses the pivot only for its distance, so the result lies on the viewing ray even if the pivot
// does not. With the eye at (0, -10, 0), target (0, 1, 0) and pivot (3, -6, 0), the distance is 5
// and the center is (0, -5, 0). Missing pivot components count as zero.
std::array<double, 3> View3D_cls::GetViewCenter(const ViewState& state) const {
    const std::vector<float> p = pivotPos.GetFloatVector();
    float d2 = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const float pk = k < static_cast<int>(p.size()) ? p[static_cast<size_t>(k)] : 0.0f;
        const float diff = static_cast<float>(state.position[k]) - pk;
        d2 += diff * diff;
    }
    const double dist = std::sqrt(d2);
    return {state.position[0] + dist * state.frame.target[0],
            state.position[1] + dist * state.frame.target[1],
            state.position[2] + dist * state.frame.target[2]};
}

void View3D_cls::OnToggleNumericalPanel(wxCommandEvent&) {
    // The new state is derived from what is on screen, not from the stored setting, so a click
    // changes the visible panel even if the two disagree.
    numPanelShown.SetInt(numericPanel->IsShown() ? 0 : 1);
    UpdateNumericalPanelShown();
    ApplySettingsToCanvas();
    if (canvas) {
        canvas->SetNeedsRender(true);
        canvas->Refresh(false);
    }
}

void View3D_cls::OnViewMenu(wxCommandEvent&) {
    wxMenu menu;
    // Relies on consecutive command ids from the front view to the perspective toggle; an id
    // inserted between them would show up in this menu. The pivot entries of the navigator menu
    // depend on the same kind of range.
    for (int id = CommandId::kViewFront; id <= CommandId::kTogglePerspective; ++id)
        AppendItem(menu, id);
    menu.AppendSeparator();
    AppendCheck(menu, CommandId::kNumericalPanel, numPanelShown.GetInt() != 0);
    menu.AppendSeparator();
    auto* bar = static_cast<PanelBar_cls*>(GetBar());
    // Without a bar the entry is still listed, but unchecked.
    AppendCheck(menu, CommandId::kPanelManageButtons, bar && bar->expanded);
    viewButton->ShowPopupMenu(this, &menu);
}

void View3D_cls::OnSelectMenu(wxCommandEvent&) {
    wxMenu menu;
    AppendItem(menu, CommandId::kObjectDeselect);
    selectButton->ShowPopupMenu(this, &menu);
}

void View3D_cls::OnCameraMenu(wxCommandEvent&) {
    wxMenu menu;
    menu.Append(CommandId::kSetPosition, _("Set Position"));
    menu.Append(CommandId::kSetPosRot, _("Set Pos/Rot"));
    menu.Append(CommandId::kSetRotation, _("Set Rotation"));
    menu.Append(CommandId::kLookAtPivot, _("Look at Pivot"));
    AppendItem(menu, CommandId::kLookAtActive);
    menu.AppendSeparator();
    AppendCheck(menu, CommandId::kFollowCamera, follow.GetInt() != 0);
    AppendCheck(menu, CommandId::kLockToCamera, lockToCamera.GetInt() != 0);
    cameraButton->ShowPopupMenu(this, &menu);
}

void View3D_cls::OnNavigatorMenu(wxCommandEvent&) {
    wxMenu menu;
    for (int id :
         {CommandId::kTranslate, CommandId::kRotate, CommandId::kScale, CommandId::kSnapX, CommandId::kSnapY,
          CommandId::kSnapZ, CommandId::kLockX, CommandId::kLockY, CommandId::kLockZ, CommandId::kEscape})
        AppendItem(menu, id);
    menu.AppendSeparator();
    for (int id = CommandId::kPivotToOrigin; id <= CommandId::kFixPivotToActive; ++id)
        AppendItem(menu, id);
    navigatorButton->ShowPopupMenu(this, &menu);
}

void View3D_cls::OnCoordSelector(wxCommandEvent&) {
    long long n = navigatorCoord.GetInt() + 1;
    // Steps through the coordinate systems and starts again at the local one after the parent one.
    // A stored value below the range also lands on the local one.
    if (n > NavigatorAxes_Parent || n < NavigatorAxes_Local) n = NavigatorAxes_Local;
    const wxArrayString names = GetComponentNames("COORDINATE");
    // The enum value doubles as the index into the name table; if the table is too short, the
    // label keeps its old text while the setting still advances.
    if (static_cast<size_t>(n) < names.size()) coordLabel->SetLabel(names[static_cast<size_t>(n)]);
    navigatorCoord.SetInt(n);
    if (canvas) {
        canvas->SetNeedsRender(true);
        canvas->Refresh(false);
    }
}

// The setting is copied from the button's own state rather than inverted, so the two cannot drift
// apart. An id that matches no row changes no setting.
void View3D_cls::OnDisplayToggle(wxCommandEvent& event) {
    for (const ToggleRow& row : ToggleRows()) {
        BitmapPanel_cls* button = this->*row.button;
        if (button && row.id == event.GetId()) (this->*row.item).SetInt(button->mStateIndex != 0 ? 1 : 0);
    }
    ApplySettingsToCanvas();
    if (canvas) {
        canvas->SetNeedsRender(true);
        canvas->Refresh(false);
    }
}

// The event's string tells what the pick is for: the active object may be chosen from all objects,
// while any other purpose lists cameras only. OnPickerEntry later reads the purpose from the
// picker to decide where the choice goes.
void View3D_cls::OnPickerButton(wxCommandEvent& event) {
    const wxString purpose = event.GetString();
    picker.Build(this, purpose, purpose == "ActiveObject" ? "ALL" : "Camera_cls", "");
}

void View3D_cls::OnPickerEntry(wxCommandEvent& event) {
    const wxString path = picker.GetPickedPath(event.GetId());
    // An id without a path behind it is ignored, so it cannot clear the selection or the camera.
    if (path.empty()) return;
    if (picker.purpose == "ActiveObject") {
        REQUIRE_GLOBAL(gSceneObjCtrl).SelectObject(path, false, true, false);
    } else if (picker.purpose == "Camera") {
        camera.SetValue(path);
        OnRequest("ALL");
    }
}

void View3D_cls::OnObjectDeselect(wxCommandEvent&) {
    REQUIRE_GLOBAL(gSceneObjCtrl).SelectObject("", false, true, false);
}

// Copies the view's settings, not the canvas state, into the bound camera. A command that turns
// the view must therefore call WriteViewFrame first, or the old angles are written. Does nothing
// without a camera.
void View3D_cls::RecordCameraWrite(const wxString& undoName, bool position, bool rotation) {
    SceneObj_cls* cam = canvas ? reinterpret_cast<SceneObj_cls*>(canvas->GetViewCamera()) : nullptr;
    if (!cam) return;
    UndoHistory_cls* undo = gUndoHistory;
    // One block around both writes lets position and rotation be undone in a single step. Without
    // an undo history the values are still written.
    if (undo) undo->OpenBlock(undoName);
    if (position) WriteObjectGroup(*cam, "Position", viewPos, 3);
    if (rotation) WriteObjectGroup(*cam, "RotationEuler", euler, 3);
    if (undo) undo->CloseBlock(undoName);
}

// All of these commands need a bound camera, including the two that turn the view itself.
void View3D_cls::OnCameraCommand(wxCommandEvent& event) {
    if (!canvas || !canvas->GetViewCamera()) return;
    switch (event.GetId()) {
    case CommandId::kSetPosition:
        RecordCameraWrite("SetPos", true, false);
        break;
    case CommandId::kSetPosRot:
        RecordCameraWrite("SetPosRot", true, true);
        break;
    case CommandId::kSetRotation:
        RecordCameraWrite("SetRot", false, true);
        break;
    case CommandId::kLookAtPivot: {
        // The order matters: the canvas view is turned, its frame goes into the settings, and only
        // then are the angles taken from there into the camera.
        canvas->Renderer().View().LookAtPivot();
        const DirFrame frame = canvas->Renderer().View().frame;
        WriteViewFrame(frame);
        RecordCameraWrite("LookAtPivot", false, true);
        break;
    }
    case CommandId::kLookAtActive: {
        SceneObj_cls* object = ActiveObject();
        if (!object) return;
        ViewState& eye = canvas->Renderer().View();
        // LookAtPivot aims at the view's pivot, so the object's position is put there for the turn
        // and the former pivot is put back afterwards.
        float kept[3] = {eye.pivot[0], eye.pivot[1], eye.pivot[2]};
        PivotToActive(*object);
        double p[3] = {0, 0, 0};
        object->GetWorldPosition(SceneTimeNow(), p);
        for (int k = 0; k < 3; ++k)
            eye.pivot[k] = static_cast<float>(p[k]);
        eye.LookAtPivot();
        const DirFrame frame = eye.frame;
        WriteViewFrame(frame);
        for (int k = 0; k < 3; ++k)
            eye.pivot[k] = kept[k];
        // Unlike the other commands here, this one changes the camera only while the view follows
        // it; otherwise just the view turns.
        if (follow.GetInt() != 0) RecordCameraWrite("LookAtActive", false, true);
        break;
    }
    default:
        return;
    }
    OnRequest("ALL");
}

void View3D_cls::OnFollowCamera(wxCommandEvent&) {
    follow.SetValue(follow.GetInt() == 0 ? "1" : "0");
    OnRequest("ALL");
}

void View3D_cls::OnLockToCamera(wxCommandEvent&) {
    // The lock can be switched only while the view follows its camera.
    if (follow.GetInt() == 0) return;
    lockToCamera.SetValue(lockToCamera.GetInt() == 0 ? "1" : "0");
    OnRequest("ALL");
}

// Sets the axis constraint of a transform. Snap leaves one axis on, lock leaves the other two on,
// and repeating the same command clears them all, as Escape does.
void View3D_cls::OnAxisCommand(wxCommandEvent& event) {
    const int id = event.GetId();
    if (id >= CommandId::kSnapX && id <= CommandId::kSnapZ) {
        bool* axes[3] = {&axisX, &axisY, &axisZ};
        const int k = id - CommandId::kSnapX;
        // Read before the flags are cleared, since it decides between switching and clearing: with
        // X on, snap X gives no axis, while with Y on it gives X alone.
        const bool on = !*axes[k];
        axisX = axisY = axisZ = false;
        *axes[k] = on;
    } else if (id >= CommandId::kLockX && id <= CommandId::kLockZ) {
        const int k = id - CommandId::kLockX;
        // The locked axis is the one left out: lock Z has k = 2 and gives {true, true, false},
        // movement in the XY plane.
        const bool plane[3] = {k != 0, k != 1, k != 2};
        if (axisX == plane[0] && axisY == plane[1] && axisZ == plane[2])
            axisX = axisY = axisZ = false;
        else {
            axisX = plane[0];
            axisY = plane[1];
            axisZ = plane[2];
        }
    } else {
        axisX = axisY = axisZ = false;
    }
    if (canvas) canvas->Refresh(false);
}

void View3D_cls::OnToolCommand(wxCommandEvent& event) {
    switch (event.GetId()) {
    case CommandId::kTranslate:
        transformMode = 0;
        if (canvas) canvas->StartNumericEntry("G");
        break;
    case CommandId::kRotate:
        transformMode = 1;
        break;
    // The event table sends only the range from translate to scale here, so this branch serves
    // scale.
    default:
        transformMode = 2;
        if (canvas) canvas->StartNumericEntry("S");
        break;
    }
    if (canvas) canvas->Refresh(false);
}

// Moves the eye to the pivot plus d times their present distance, so a preset changes the side but
// not how far away the view is. An eye at (3, 4, 0) with the pivot at the origin and d = (0, -1,
// 0) goes to (0, -5, 0). d must have unit length, or the distance changes.
void View3D_cls::PlaceEyeOnAxis(const double d[3]) {
    const std::vector<float> eye = viewPos.GetFloatVector();
    const std::vector<float> piv = pivotPos.GetFloatVector();
    float d2 = 0.0f;
    float p[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        const float e = k < static_cast<int>(eye.size()) ? eye[static_cast<size_t>(k)] : 0.0f;
        p[k] = k < static_cast<int>(piv.size()) ? piv[static_cast<size_t>(k)] : 0.0f;
        d2 += (e - p[k]) * (e - p[k]);
    }
    const float dist = std::sqrt(d2);
    viewPos.SetFloatVector({p[0] + dist * static_cast<float>(d[0]), p[1] + dist * static_cast<float>(d[1]),
                            p[2] + dist * static_cast<float>(d[2])});
    // Cleared before the reload, so the canvas receives the new eye together with a view that no
    // longer follows its camera.
    follow.SetValue("0");
    ReloadCanvasView();
    OnRequest("ALL");
}

// The settings must reach the canvas before it loads its view from them.
void View3D_cls::ReloadCanvasView() {
    ApplySettingsToCanvas();
    if (canvas) canvas->LoadViewFromSettings();
}

// The direction is stored first, because PlaceEyeOnAxis ends with the canvas reload and the
// refresh and both need the finished view.
void View3D_cls::OnViewPreset(wxCommandEvent& event) {
    struct Preset {
        float target[3], top[3], right[3];
        double eye[3];
    };
    // Rows follow the order of the command ids. In each row the eye lies opposite to the target,
    // so the view looks back at the pivot, and right is the cross product of target and top. Z is
    // up except in the top and bottom views, where it is the viewing axis.
    static const Preset presets[] = {
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}},  // front
        {{0, -1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, // back
        {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},  // right
        {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {-1, 0, 0}}, // left
        {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  // top
        {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}, {0, 0, -1}}, // bottom
    };
    const int index = event.GetId() - CommandId::kViewFront;
    if (index < 0 || index >= 6) return;
    const Preset& p = presets[index];
    WriteViewFrame(DirFrame::FromVectors(p.target, p.top, p.right));
    PlaceEyeOnAxis(p.eye);
}

void View3D_cls::OnTogglePerspective(wxCommandEvent&) {
    // Read once, so the second test sees the old type and does not undo the first. A type that is
    // neither of the two stays as it is.
    const long long type = wideCameraType.GetInt();
    if (type == CameraType_Perspective) wideCameraType.SetInt(CameraType_Orthographic);
    if (type == CameraType_Orthographic) wideCameraType.SetInt(CameraType_Perspective);
    ReloadCanvasView();
    OnRequest("ALL");
}

// Moves the pivot to where the object is now. A link to a different object is dropped, while a
// link to this same object is kept.
void View3D_cls::PivotToActive(SceneObj_cls& object) {
    if (pivotObject.GetValue() != object.GetName()) pivotObject.SetValue("None");
    double p[3] = {0, 0, 0};
    object.GetWorldPosition(SceneTimeNow(), p);
    WriteFloats(pivotPos, p);
}

void View3D_cls::OnPivotCommand(wxCommandEvent& event) {
    SceneObj_cls* object = ActiveObject();
    switch (event.GetId()) {
    case CommandId::kPivotToOrigin:
        pivotObject.SetValue("None");
        pivotPos.SetFloatVector({0.0f, 0.0f, 0.0f});
        break;
    case CommandId::kPivotToActive:
        if (!object) return;
        PivotToActive(*object);
        break;
    case CommandId::kPivotToViewCenter: {
        if (!canvas) return;
        // The center is worked out from a copy of the canvas view and the old pivot distance, then
        // given to both the navigator and the setting.
        const ViewState copy = canvas->Renderer().View();
        const std::array<double, 3> c = GetViewCenter(copy);
        canvas->Navigator().SetDragPivot(c.data());
        WriteFloats(pivotPos, c.data());
        break;
    }
    default:
        if (!object) return;
        // Unlike PivotToActive, this stores the object's name along with its current position,
        // which ties the pivot to the object.
        pivotObject.SetValue(object->GetName());
        double p[3] = {0, 0, 0};
        object->GetWorldPosition(SceneTimeNow(), p);
        WriteFloats(pivotPos, p);
        break;
    }
    ReloadCanvasView();
    OnRequest("ALL");
}
