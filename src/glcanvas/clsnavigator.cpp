// The mouse and keyboard side of the 3D canvas: navigation of the view state,
// picks and the typed transform entry; object drags are the manipulator's.
// Everything runs on the main thread inside event handlers and only sets
// state and asks for a repaint; the frame draws and performs the pick.
#include <algorithm>
#include "core/clsrequire.h"
#include <cmath>
#include <cstdlib>

#include <wx/checkbox.h>
#include <wx/event.h>

#include "widgetctrl/clsmousepreference.h"
#include "core/clsapphooks.h"
#include "core/clschoicevalues.h"
#include "core/clscommandids.h"
#include "glcanvas/clsglcanvas.h"
#include "glcanvas/clsnavigator.h"
#include "glcanvas/clsglnumericalpanel.h"
#include "glcanvas/clsview3d.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "widgetctrl/clsfiledialogex.h"
#include "widgetctrl/clspostevent.h"

namespace {

// Pick and pick-and-add: a press of the button with exactly the modifiers,
// the emulation modifier expected up when the button is the left one.
bool MatchPickBinding(const MouseState& s, const wxString& buttonKey, const wxString& modKey) {
    // The pressed flag limits this to the press event itself, so holding the button through a
    // motion does not ask for a second pick. Without mouse preferences nothing matches.
    if (!s.pressed || !gMousePreference) return false;
    const int button = REQUIRE_GLOBAL(gMousePreference).GetButton(buttonKey);
    if (button == MouseButton_None || !s.buttons[button]) return false;
    const ConfItem* modItem = REQUIRE_GLOBAL(gMousePreference).FindItemByKey(modKey);
    // A missing modifier item gives an empty list, which reads as all three modifiers expected up.
    const std::vector<bool> flags = modItem ? modItem->GetBoolVector() : std::vector<bool>();
    const int emu = REQUIRE_GLOBAL(gMousePreference).GetEmulationModifier();
    for (int i = 0; i < 3; ++i) {
        bool expected = i < static_cast<int>(flags.size()) && flags[static_cast<size_t>(i)];
        // With the left button and emulation modifier 1, flags of {0,1,0} are compared as {0,0,0}:
        // the press matches with modifier 1 up and fails with it held. An index outside 0 to 2
        // changes nothing.
        if (button == MouseButton_Left && i == emu) expected = false;
        if (s.mods[i] != expected) return false;
    }
    return true;
}

bool MatchSnap(const MouseState& s) {
    return REQUIRE_GLOBAL(gMousePreference).MatchSnapBinding(s.mods, s.buttons);
}

bool MatchItemBinding(const MouseState& s) {
    return REQUIRE_GLOBAL(gMousePreference).MatchBinding("ITEM=", "ITEM_MOD=", s.mods, s.buttons, true);
}

// A null item counts as switched off, so callers can pass the result of a lookup directly.
bool PreferenceFlag(const ConfItem* item) {
    return item && item->GetInt() != 0;
}

SceneObj_cls* ActiveObject() {
    return REQUIRE_GLOBAL(gSceneObjCtrl).GetActiveObject();
}

} // namespace

Navigator_cls::Navigator_cls(GLCanvas_cls& owner) : canvas(owner) {}

void Navigator_cls::HandleMotion(wxMouseEvent& event) {
    GLOverlayButton& overlayButton = canvas.Output().GetOverlayButton();
    const wxSize client = canvas.GetClientSize();
    // The hit test depends on the window size, which may have changed since the last event, so it
    // is refreshed first.
    overlayButton.windowWidth = client.x;
    overlayButton.windowHeight = client.y;
    const bool hit = overlayButton.HitTest(event.GetX(), event.GetY());
    // Leaving the button while it is held cancels the press. The later release then finds pressed
    // false and queues no click.
    if (!hit && overlayButton.pressed) {
        overlayButton.hovered = overlayButton.pressed = false;
        canvas.SetNeedsRender(true);
    } else if (overlayButton.hovered != hit) {
        overlayButton.hovered = hit;
        canvas.SetNeedsRender(true);
    }
    View3D_cls* view = canvas.GetView();
    // The magnified spot follows the pointer, so with the loupe on each motion needs a repaint
    // even when nothing navigates.
    if (view && view->loupe.GetInt() != 0) canvas.Refresh();
    HandleMouse(event);
}

// Handles one mouse event in order of precedence: menu binding, pick, typed entry, side button,
// then release, press, drag and wheel. The first four return early when they take the event, so a
// new case that must not start a drag belongs before the press block. The later steps collect
// their result in changed, and the view is written back once at the end.
void Navigator_cls::HandleMouse(wxMouseEvent& event) {
    MouseState::Capture(mouseState, event, true);
    const wxPoint at = event.GetPosition();
    View3D_cls* view = canvas.GetView();
    Manipulator_cls& manipulator = canvas.Manipulator();
    FrameRenderer_cls& renderer = canvas.Renderer();
    GLOverlayButton& overlayButton = canvas.Output().GetOverlayButton();
    bool changed = false;

    if (MouseState::MatchMenuBinding(mouseState)) {
        event.Skip();
        return;
    }
    // The adding pick is tested first and wins when both bindings match the same press.
    const bool pickAddMatch = MatchPickBinding(mouseState, "HITTEST_ADD=", "HITTEST_ADD_MOD=");
    if (pickAddMatch || MatchPickBinding(mouseState, "HITTEST=", "HITTEST_MOD=")) {
        // Records the request and the position; the selection changes later, when the frame calls
        // ProcessPickRequest with the GL context current. Returning here also means that a pick
        // press neither captures the mouse nor closes a typed entry.
        pickRequest = true;
        pickAdd = pickAddMatch;
        pickX = at.x;
        pickY = at.y;
        event.Skip();
        canvas.Refresh();
        return;
    }
    if (mouseState.pressed) {
        if (view && view->GetId() != AppHooks::GetActiveViewId()) view->SetActiveView();
        // A press during a typed entry confirms it and is used up by that. As the mouse is not
        // captured here, moving on with the button held does not navigate.
        if (!numericEntryText.empty()) {
            if (ApplyNumericEntry()) canvas.Refresh();
            numericEntryMode = 0;
            numericEntryText.clear();
            return;
        }
        // Any press that gets this far stops the running spin. With the view locked to its camera,
        // kSetPosRot is posted first for the position the spin has reached.
        if (inertiaActive) {
            if (view && view->lockToCamera.GetInt() != 0) PostMenuCommand(&canvas, CommandId::kSetPosRot);
            inertiaActive = false;
        }
    }
    if (mouseState.pressed && mouseState.Left()) {
        const wxSize client = canvas.GetClientSize();
        overlayButton.windowWidth = client.x;
        overlayButton.windowHeight = client.y;
        // Only marks the button as held. The click is decided on release, so the user can still
        // slide off and cancel.
        overlayButton.pressed = overlayButton.HitTest(at.x, at.y);
        if (overlayButton.pressed) {
            canvas.SetNeedsRender(true);
            canvas.Refresh();
            return;
        }
    }
    if (mouseState.released && overlayButton.pressed) {
        overlayButton.pressed = false;
        // The release must still be over the button to count as a click.
        if (overlayButton.HitTest(at.x, at.y)) {
            wxCommandEvent click(wxEVT_BUTTON, CommandId::kShowHideToggle);
            wxEvtHandler* target = view ? view->GetEventHandler() : canvas.GetEventHandler();
            // wxQueueEvent takes ownership of a heap event, hence the clone of the local one. It
            // is handled after this handler has returned.
            wxQueueEvent(target, click.Clone());
        }
        return;
    }
    if (mouseState.released) {
        if (canvas.HasCapture()) canvas.ReleaseMouse();
        // Ends an object drag. The result feeds changed, so a committed drag also runs
        // WriteViewBack and its repaint.
        if (manipulator.HasOffset()) changed = manipulator.CommitDrag();
        // Runs once per navigation drag, because the flag is cleared before anything else. A view
        // locked to its camera gets kSetPosRot and follows the camera again; another view is asked
        // to update everything.
        if (viewChanged) {
            viewChanged = false;
            if (view && view->lockToCamera.GetInt() != 0) {
                PostMenuCommand(&canvas, CommandId::kSetPosRot);
                view->follow.SetInt(1);
            } else if (view) {
                view->OnRequest("ALL");
            }
        }
    }
    if (mouseState.pressed) {
        // Capture keeps the motion events coming when the pointer leaves the window. The drag step
        // below also takes it as the sign that this canvas began the drag.
        if (!canvas.HasCapture()) canvas.CaptureMouse();
        // The settings hold the view: navigation starts from them.
        if (view) view->ApplySettingsToCanvas();
        // Must come after ApplySettingsToCanvas, which brings the canvas settings up to date from
        // the view; otherwise the drag would start from an older state.
        renderer.LoadViewFromSettings();
        // NavigateDrag normalises the pointer by the visible size, so the size has to be known
        // before the first step.
        if (canvas.GetVisibleWidth() == 0) canvas.UpdateVisibleSize();
        if (view) {
            const ViewState copy = renderer.View();
            const std::array<double, 3> c = view->GetViewCenter(copy);
            std::copy(c.begin(), c.end(), dragPivot);
        }
        // Without a drawn manipulator the drag moves in the view's plane.
        SceneObj_cls* object = manipulator.Drawn() ? nullptr : ActiveObject();
        if (object) {
            double origin[3] = {0, 0, 0};
            object->GetWorldPosition(SceneTimeNow(), origin);
            manipulator.SetFromView(origin);
        }
    }
    // Motion without capture comes from a press that was used up elsewhere, such as by the side
    // button. The dialog flag drops a drag reported right after a file dialog closed; it is
    // cleared at the end of this handler.
    if (mouseState.dragged && !FileDialogJustClosed && canvas.HasCapture()) {
        // Dragging a view that follows its camera without being locked to it detaches the view, so
        // that it can move on its own.
        if (view && view->follow.GetInt() != 0 && view->lockToCamera.GetInt() == 0) view->follow.SetInt(0);
        // The buttons the event reports held: a drag whose release was lost does not navigate.
        if (event.LeftIsDown() || event.MiddleIsDown() || event.RightIsDown())
            changed = NavigateDrag() || changed;
    }
    if (mouseState.wheel && canvas.GetClientRect().Contains(at) && !(view && view->IsCameraBound())) {
        // During a drag the press has already loaded the state. A wheel turn on its own has had no
        // press, so it loads the settings here before zooming.
        if (!canvas.HasCapture()) {
            if (view) view->ApplySettingsToCanvas();
            renderer.LoadViewFromSettings();
        }
        renderer.View().Zoom(static_cast<float>(mouseState.wheelStep), 0.0f);
        changed = true;
    }
    if (changed) WriteViewBack();
    FileDialogJustClosed = 0;
    // Stored last, because the drag step measures from the previous position to the current one.
    mouseState.prevX = mouseState.x;
    mouseState.prevY = mouseState.y;
}

void Navigator_cls::SetDragPivot(const double pivot[3]) {
    std::copy(pivot, pivot + 3, dragPivot);
}

void Navigator_cls::WriteViewBack() {
    ViewState& viewState = canvas.Renderer().View();
    ViewState& pivotState = canvas.Renderer().Pivot();
    View3D_cls* view = canvas.GetView();
    CanvasViewSettings& settings = canvas.Settings();
    // The pivot is narrowed to float before the check, so a value too large for float, such as
    // 1e39, shows up as infinite and blocks the write.
    const float pivotFloats[3] = {static_cast<float>(pivotState.position[0]),
                                  static_cast<float>(pivotState.position[1]),
                                  static_cast<float>(pivotState.position[2])};
    bool finite = true;
    for (int k = 0; k < 3; ++k)
        finite = finite && std::isfinite(viewState.position[k]) && std::isfinite(pivotFloats[k]);
    // A non-finite view is never written: the settings keep the last good one.
    if (finite) {
        // With a view, its settings are the master copy and the canvas receives them through
        // ApplySettingsToCanvas. Without one, the canvas settings are the only store and are
        // filled directly.
        if (view) {
            view->SetViewPosition(viewState.position[0], viewState.position[1], viewState.position[2]);
            view->WriteViewFrame(viewState.frame);
            view->pivotPos.SetFloatVector({pivotFloats[0], pivotFloats[1], pivotFloats[2]});
            view->ApplySettingsToCanvas();
        } else {
            for (int k = 0; k < 3; ++k) {
                settings.viewPos[k] = viewState.position[k];
                settings.dirTgt[k] = viewState.frame.target[k];
                settings.dirTop[k] = viewState.frame.top[k];
                settings.dirRgt[k] = viewState.frame.right[k];
                settings.pivotPos[k] = pivotFloats[k];
            }
        }
        // The live pivot takes the same rounded values that were stored, so reloading from the
        // settings does not make it jump.
        for (int k = 0; k < 3; ++k)
            pivotState.position[k] = pivotFloats[k];
    }
    // The repaint and the panel refresh happen even when the write was refused.
    canvas.SetNeedsRender(true);
    canvas.Refresh();
    if (view && view->GetNumericPanel()) view->GetNumericPanel()->RefreshValues();
}

// Tests the bindings one after another, and a step can match several. Orbit, zoom and centre moves
// change the renderer's live state, which the caller then stores with WriteViewBack.
bool Navigator_cls::NavigateDrag() {
    ViewState& viewState = canvas.Renderer().View();
    ViewState& pivotState = canvas.Renderer().Pivot();
    const int w = canvas.GetVisibleWidth(), h = canvas.GetVisibleHeight();
    const NormalizedMouse n = NormalizePixelRect(mouseState, w, h);
    DragRect r{n.prevX, n.prevY, n.x, n.y};
    // Aspect ratio of the visible area: 1600 by 800 gives 2. An empty size gives 1 instead of
    // dividing by zero.
    const float a = (w > 0 && h > 0) ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
    bool changed = false;

    const bool inertia = MatchInertiaBinding(mouseState);
    const bool gyration = MatchGyrationBinding(mouseState);
    if (inertia) {
        inertiaActive = true;
        // Keeps this step's pointer movement, which FlushViewDrag repeats for the spin.
        inertiaState = mouseState;
    }
    // A plain orbit ends the spin, also when both bindings match the same step.
    if (gyration) inertiaActive = false;
    if (inertia || gyration) {
        const bool invert = gMousePreference && PreferenceFlag(&gMousePreference->mGyrationInvert);
        // The two factors shrink the shorter direction of the window: 1600 by 800 gives 1 and 0.5,
        // 800 by 1600 gives 0.5 and 1.
        ViewState::OrbitFromDrag(viewState, r, std::min(1.0f, a), std::min(1.0f, 1.0f / a), invert);
        viewChanged = changed = true;
    }
    if (MatchZoomBinding(mouseState)) {
        // Negating both corners turns the differences round: a move from 0.1 to 0.3 gives 0.2,
        // after inversion -0.2.
        if (PreferenceFlag(&REQUIRE_GLOBAL(gMousePreference).mZoomInvert))
            r = DragRect{-r.x0, -r.y0, -r.x1, -r.y1};
        viewState.Zoom(r.x1 - r.x0, r.y1 - r.y0);
        viewChanged = changed = true;
    }
    if (MatchCenterBinding(mouseState)) {
        double d2 = 0.0;
        for (int k = 0; k < 3; ++k)
            d2 += (pivotState.position[k] - viewState.position[k]) *
                  (pivotState.position[k] - viewState.position[k]);
        // The pan scale is half the distance from eye to pivot, so 10 units apart gives 5. Both
        // states share it and move by the same drag, which keeps the distance between them as the
        // view slides.
        viewState.panScale = pivotState.panScale = std::sqrt(d2) / 2.0;
        viewState.Pan(a * (r.x1 - r.x0), r.y1 - r.y0);
        pivotState.Pan(a * (r.x1 - r.x0), r.y1 - r.y0);
        // The view state carries its own float copy of the pivot, which has to follow the pan.
        for (int k = 0; k < 3; ++k)
            viewState.pivot[k] = static_cast<float>(pivotState.position[k]);
        viewChanged = changed = true;
    }
    // An object drag leaves the view alone, so changed stays as it is and only a repaint is
    // requested.
    if (ActiveObject() && (MatchItemBinding(mouseState) || MatchSnap(mouseState))) {
        canvas.Manipulator().DragStep(r, a);
        canvas.Refresh();
    }
    return changed;
}

// Repeats the drag step saved in inertiaState, so each call turns the view by the same pointer
// movement until a press or a plain orbit clears inertiaActive.
bool Navigator_cls::FlushViewDrag() {
    if (!inertiaActive) return false;
    ViewState& viewState = canvas.Renderer().View();
    const int w = canvas.GetVisibleWidth(), h = canvas.GetVisibleHeight();
    const NormalizedMouse n = NormalizePixelRect(inertiaState, w, h);
    DragRect r{n.prevX, n.prevY, n.x, n.y};
    const float a = (w > 0 && h > 0) ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
    const bool invert = gMousePreference && PreferenceFlag(&gMousePreference->mGyrationInvert);
    ViewState::OrbitFromDrag(viewState, r, std::min(1.0f, a), std::min(1.0f, 1.0f / a), invert);
    // With a view, only position and frame are written, since the orbit is not handed the pivot
    // state, and no repaint is requested here. Without a view, WriteViewBack does both.
    if (View3D_cls* view = canvas.GetView()) {
        view->SetViewPosition(viewState.position[0], viewState.position[1], viewState.position[2]);
        view->WriteViewFrame(viewState.frame);
    } else {
        WriteViewBack();
    }
    return true;
}

void Navigator_cls::StartNumericEntry(const wxString& toolLetter) {
    // A second tool letter during a running entry is ignored, so it cannot discard what has been
    // typed.
    if (numericEntryMode != 0) return;
    numericEntryText = toolLetter;
    numericEntryMode = 1;
    canvas.Refresh();
}

void Navigator_cls::HandleCharHook(wxKeyEvent& event) {
    if (numericEntryMode == 0) {
        event.Skip();
        return;
    }
    const int c = event.GetKeyCode();
    // The first number character moves to mode 2, after which axis letters are no longer accepted.
    if (c == '-' || c == '.' || (c >= '0' && c <= '9')) {
        numericEntryText += static_cast<wxChar>(c);
        numericEntryMode = 2;
    } else if (c == WXK_BACK) {
        // Deleting the last remaining character, the tool letter, ends the entry.
        if (!numericEntryText.empty()) numericEntryText.RemoveLast();
        if (numericEntryText.empty()) numericEntryMode = 0;
    } else if (numericEntryMode == 1 && (c == 'X' || c == 'Y' || c == 'Z')) {
        // A new axis replaces the old one: GX followed by Y becomes GY.
        if (numericEntryText.length() >= 2) numericEntryText = numericEntryText.Left(1);
        numericEntryText += static_cast<wxChar>(c);
    } else if (c == WXK_RETURN || c == WXK_NUMPAD_ENTER) {
        if (ApplyNumericEntry()) canvas.Refresh();
        numericEntryMode = 0;
        numericEntryText.clear();
        return;
    } else {
        // Any other key cancels the entry and is passed on, so it still has its normal effect.
        numericEntryText.clear();
        numericEntryMode = 0;
        canvas.Refresh();
        event.Skip();
        return;
    }
    // The keys handled above are not skipped, so they do not go on to trigger shortcuts while a
    // value is being typed.
    canvas.Refresh();
}

// Splits the text into tool letter, optional axis and number: SZ2.5 gives S, axis 2 and 2.5.
// Without an axis letter, axis stays -1.
bool Navigator_cls::ApplyNumericEntry() {
    SceneObj_cls* object = ActiveObject();
    if (!object || numericEntryText.empty()) return false;
    const wxString letter = numericEntryText.Left(1);
    wxString rest = numericEntryText.Mid(1);
    if (letter != "G" && letter != "S") return false;
    int axis = -1;
    if (!rest.empty() && (rest[0] == 'X' || rest[0] == 'Y' || rest[0] == 'Z')) {
        axis = static_cast<int>(rest[0].GetValue() - 'X');
        rest = rest.Mid(1);
    }
    // A letter or axis without a number, such as GX, changes nothing.
    if (rest.empty()) return false;
    // The buffer is kept in a local because strtod reads through a pointer into it.
    const wxScopedCharBuffer bytes = rest.utf8_str();
    // The leading number in the C locale; 0 when there is none.
    const float v = static_cast<float>(std::strtod(bytes.data(), nullptr));
    canvas.Manipulator().ApplyTyped(*object, letter == "S", axis, v);
    if (View3D_cls* view = canvas.GetView()) view->ReadActiveObjectValues();
    return true;
}

void Navigator_cls::ProcessPickRequest() {
    double tx = 0.5, ty = 0.5;
    // Uses the position stored at the press, not the current pointer, which may have moved on
    // before this frame.
    canvas.Output().WindowToImage(pickX, pickY, tx, ty);
    const bool add = pickAdd;
    // Cleared before the readiness check, so a pick that cannot run now is dropped instead of
    // being tried again on each frame. The add flag is copied first for the same reason.
    pickRequest = pickAdd = false;
    if (!canvas.TargetsReady() || !canvas.SetGLContext()) return;
    SceneObj_cls* picked = canvas.Renderer().PickAt(tx, ty);
    SceneObjCtrl& scene = REQUIRE_GLOBAL(gSceneObjCtrl);
    // A miss with the add binding leaves the selection as it is; a plain miss calls SelectObject
    // without a picked object.
    if (picked)
        scene.SelectObject(picked->GetName(), add, true, true);
    else if (!add)
        REQUIRE_GLOBAL(gSceneObjCtrl).SelectObject("", false, true, false);
    if (View3D_cls* view = canvas.GetView()) view->ReadActiveObjectValues();
    canvas.SetNeedsRender(true);
    canvas.Refresh();
}
