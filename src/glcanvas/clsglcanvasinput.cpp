// The mouse and keyboard side of the 3D canvas: navigation of the view state,
// object drags with the manipulator, picks and the typed transform entry.
// Everything runs on the main thread inside event handlers and only sets
// fields and asks for a repaint; the frame draws and performs the pick.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <wx/checkbox.h>
#include <wx/event.h>

#include "widgetctrl/clsmousepreference.h"
#include "core/clsapphooks.h"
#include "core/clscommandids.h"
#include "core/clsmatrix44d.h"
#include "core/clsundohistory.h"
#include "glcanvas/clsglcanvas.h"
#include "glcanvas/clsglnumericalpanel.h"
#include "glcanvas/clsview3d.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "widgetctrl/clsfiledialogex.h"
#include "widgetctrl/clspostevent.h"

namespace {

constexpr double kPiInput = 3.14159;
// In degrees; GetDragRotation rounds to multiples of it.
constexpr double kSnapStep = 15.0;

// Pick and pick-and-add: a press of the button with exactly the modifiers,
// the emulation modifier expected up when the button is the left one.
bool MatchPickBinding(const MouseState& s, const wxString& buttonKey, const wxString& modKey) {
    if (!s.pressed || !gMousePreference) return false;
    const int button = gMousePreference->GetButton(buttonKey);
    // The test for 3 comes first so that it is never used as an index into the buttons.
    if (button == 3 || !s.buttons[button]) return false;
    const ConfItem* modItem = gMousePreference->FindItemByKey(modKey);
    const std::vector<bool> flags = modItem ? modItem->GetBoolVector() : std::vector<bool>();
    const int emu = gMousePreference->GetEmulationModifier();
    for (int i = 0; i < 3; ++i) {
        // A modifier missing from a short or absent preference list is expected to be up.
        bool expected = i < static_cast<int>(flags.size()) && flags[static_cast<size_t>(i)];
        if (button == 0 && i == emu) expected = false;
        if (s.mods[i] != expected) return false;
    }
    return true;
}

bool MatchItemBinding(const MouseState& s) {
    return gMousePreference && gMousePreference->MatchBinding("ITEM=", "ITEM_MOD=", s.mods, s.buttons, true);
}

bool MatchSnap(const MouseState& s) {
    return gMousePreference && gMousePreference->MatchSnapBinding(s.mods, s.buttons);
}

bool PreferenceFlag(const ConfItem* item) {
    return item && item->GetInt() != 0;
}

SceneObj_cls* ActiveObject() {
    return gSceneObjCtrl ? gSceneObjCtrl->GetActiveObject() : nullptr;
}

double CurrentTime() {
    return gTimeCtrl ? gTimeCtrl->GetCurrentTime(false) : 0.0;
}

// One transform offset as one undo step under the block name.
void OffsetInBlock(SceneObj_cls& object, const wxString& group, const double offset[3],
                   const wxString& block) {
    // Without an undo history the offset is still applied, just not recorded. Open and close must
    // use the same block name.
    UndoHistory_cls* undo = gUndoHistory;
    if (undo) undo->OpenBlock(block);
    object.OffsetGroupValuesNow(group, offset);
    if (undo) undo->CloseBlock(block);
}

// Returns exactly three factors. An object without a Scale group gives 1, 1, 1, so callers can
// index and multiply without a test.
std::vector<double> ScaleNow(SceneObj_cls& object) {
    std::vector<double> s;
    if (ParamGroup* g = object.FindParamGroup("Scale", "")) s = g->Evaluate(CurrentTime(), true);
    s.resize(3, 1.0);
    return s;
}

// The values are copied in their stored order, without a transpose; NavigateDrag reads its
// direction vectors as rows of the inverse and depends on that.
Matrix44d_cls InverseOfStored(const float stored[16]) {
    double values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = stored[i];
    const Matrix44d_cls m(values);
    Matrix44d_cls inverse;
    InvertMatrix(m, inverse);
    return inverse;
}

} // namespace

// Motion has its own handler because the overlay button's hover state must be brought up to date
// before the common mouse handling. The char hook sees keys ahead of the ordinary key events, so a
// typed entry can take them first.
void GLCanvas_cls::BindInput() {
    for (const wxEventType type :
         {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
          wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_MOUSEWHEEL})
        Bind(wxEventTypeTag<wxMouseEvent>(type), &GLCanvas_cls::OnMouse, this);
    Bind(wxEVT_MOTION, &GLCanvas_cls::OnMotion, this);
    Bind(wxEVT_CHAR_HOOK, &GLCanvas_cls::OnCharHook, this);
}

void GLCanvas_cls::OnMouse(wxMouseEvent& event) {
    // Key events go to the focused window, so a click here also directs typed transform entries to
    // this canvas.
    if (FindFocus() != this) SetFocus();
    HandleMouse(event);
}

void GLCanvas_cls::OnMotion(wxMouseEvent& event) {
    const wxSize client = GetClientSize();
    // The hit test works from the window size, which may have changed since the last event.
    overlayButton.windowWidth = client.x;
    overlayButton.windowHeight = client.y;
    const bool hit = overlayButton.HitTest(event.GetX(), event.GetY());
    // Leaving the button while it is held cancels the press, so a later release does not count as
    // a click.
    if (!hit && overlayButton.pressed) {
        overlayButton.hovered = overlayButton.pressed = false;
        needsRender = true;
    } else if (overlayButton.hovered != hit) {
        overlayButton.hovered = hit;
        needsRender = true;
    }
    // The loupe follows the mouse, so the canvas repaints on motion even when nothing else has
    // changed.
    if (view && view->loupe.GetInt() != 0) Refresh();
    HandleMouse(event);
}

// Handles one event in a fixed order: menu, pick, typed entry, overlay button, release, press,
// drag, wheel. The earlier cases return at once, so a click they take does not also start a
// navigation. The later steps gather in changed whether the view must be written back through
// WriteViewBack.
void GLCanvas_cls::HandleMouse(wxMouseEvent& event) {
    MouseState::Capture(mouseState, event, true);
    const wxPoint at = event.GetPosition();
    bool changed = false;

    if (MouseState::MatchMenuBinding(mouseState)) {
        event.Skip();
        return;
    }
    // The adding pick is tested first and wins if both bindings match the same press.
    const bool pickAddMatch = MatchPickBinding(mouseState, "HITTEST_ADD=", "HITTEST_ADD_MOD=");
    if (pickAddMatch || MatchPickBinding(mouseState, "HITTEST=", "HITTEST_MOD=")) {
        // Just noted here, because picking needs the GL context and the render targets;
        // ProcessPickRequest does the work and clears the flags.
        pickRequest = true;
        pickAdd = pickAddMatch;
        pickX = at.x;
        pickY = at.y;
        event.Skip();
        Refresh();
        return;
    }
    if (mouseState.pressed) {
        if (view && view->GetId() != AppHooks::GetActiveViewId()) view->SetActiveView();
        // A press finishes a pending typed entry and is used up by that, so the same click does
        // not start a drag.
        if (!numericEntryText.empty()) {
            if (ApplyNumericEntry()) Refresh();
            numericEntryMode = 0;
            numericEntryText.clear();
            return;
        }
        // A press stops a running inertia. In a view locked to its camera the command is posted at
        // this point, since the motion ends here and not at a button release.
        if (inertiaActive) {
            if (view && view->lockToCamera.GetInt() != 0) PostMenuCommand(this, CommandId::kSetPosRot);
            inertiaActive = false;
        }
    }
    if (mouseState.pressed && mouseState.Left()) {
        const wxSize client = GetClientSize();
        overlayButton.windowWidth = client.x;
        overlayButton.windowHeight = client.y;
        overlayButton.pressed = overlayButton.HitTest(at.x, at.y);
        if (overlayButton.pressed) {
            needsRender = true;
            Refresh();
            return;
        }
    }
    // The click counts if the release is over the button as well. The return also keeps this
    // release from committing a drag.
    if (mouseState.released && overlayButton.pressed) {
        overlayButton.pressed = false;
        if (overlayButton.HitTest(at.x, at.y)) {
            wxCommandEvent click(wxEVT_BUTTON, CommandId::kShowHideToggle);
            wxEvtHandler* target = view ? view->GetEventHandler() : GetEventHandler();
            // wxQueueEvent takes ownership of the clone and delivers it later, after this handler
            // has returned.
            wxQueueEvent(target, click.Clone());
        }
        return;
    }
    if (mouseState.released) {
        if (HasCapture()) ReleaseMouse();
        // A nonzero offset is the sign of an object drag waiting to be applied;
        // CommitManipulatorDrag sets it back to zero.
        if (moveOffset[0] != 0.0 || moveOffset[1] != 0.0 || moveOffset[2] != 0.0)
            changed = CommitManipulatorDrag();
        // NavigateDrag sets this flag when it moves the view. Acting on it at the release gives
        // one request per drag instead of one per motion event.
        if (viewChanged) {
            viewChanged = false;
            if (view && view->lockToCamera.GetInt() != 0) {
                PostMenuCommand(this, CommandId::kSetPosRot);
                view->follow.SetInt(1);
            } else if (view) {
                view->OnRequest("ALL");
            }
        }
    }
    if (mouseState.pressed) {
        if (!HasCapture()) CaptureMouse();
        // The settings hold the view: navigation starts from them.
        if (view) view->ApplySettingsToCanvas();
        LoadViewFromSettings();
        // The size can still be zero if the canvas was not on screen at its last size event, and
        // NavigateDrag needs it to normalize the mouse.
        if (visibleSize[0] == 0) UpdateVisibleSize();
        if (view) {
            const ViewState copy = viewState;
            const std::array<double, 3> c = view->GetViewCenter(copy);
            std::copy(c.begin(), c.end(), dragPivot);
        }
        // Without a drawn manipulator the drag moves in the view's plane.
        SceneObj_cls* object = manipulatorDrawn ? nullptr : ActiveObject();
        if (object) {
            double origin[3] = {0, 0, 0};
            object->GetWorldPosition(CurrentTime(), origin);
            SetManipulatorFromView(origin);
        }
    }
    // Requiring the capture ties a drag to a press that began in this canvas. The dialog flag
    // drops the motion that can follow the closing of a file dialog; it is cleared at the end of
    // this method.
    if (mouseState.dragged && !FileDialogJustClosed && HasCapture()) {
        if (view && view->follow.GetInt() != 0 && view->lockToCamera.GetInt() == 0) view->follow.SetInt(0);
        // The buttons the event reports held: a drag whose release was lost does not navigate.
        if (event.LeftIsDown() || event.MiddleIsDown() || event.RightIsDown())
            changed = NavigateDrag() || changed;
    }
    if (mouseState.wheel && GetClientRect().Contains(at) && !(view && view->IsCameraBound())) {
        // While the mouse is captured the press has already loaded the view, so it is loaded here
        // just for a wheel turn outside a drag.
        if (!HasCapture()) {
            if (view) view->ApplySettingsToCanvas();
            LoadViewFromSettings();
        }
        viewState.Zoom(static_cast<float>(mouseState.wheelStep), 0.0f);
        changed = true;
    }
    if (changed) WriteViewBack();
    FileDialogJustClosed = 0;
    mouseState.prevX = mouseState.x;
    mouseState.prevY = mouseState.y;
}

// Stores viewState and the pivot in the 3D view's parameters, or straight in the settings of a
// bare canvas, then asks for a new rendering. LoadViewFromSettings starts the next navigation from
// these values, so a change not written back would be lost.
void GLCanvas_cls::WriteViewBack() {
    const float pivotFloats[3] = {static_cast<float>(pivotState.position[0]),
                                  static_cast<float>(pivotState.position[1]),
                                  static_cast<float>(pivotState.position[2])};
    bool finite = true;
    for (int k = 0; k < 3; ++k)
        finite = finite && std::isfinite(viewState.position[k]) && std::isfinite(pivotFloats[k]);
    // A non-finite view is never written: the settings keep the last good one.
    if (finite) {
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
        // The pivot is stored in float, so the working copy takes the same rounded value and does
        // not drift from the settings.
        for (int k = 0; k < 3; ++k)
            pivotState.position[k] = pivotFloats[k];
    }
    needsRender = true;
    Refresh();
    if (view && view->GetNumericPanel()) view->GetNumericPanel()->RefreshValues();
}

// Applies the mouse step since the last event to the view or to the pending object offset. The
// bindings are tested one by one, so several can act on one event. The result tells whether the
// view changed; an object drag leaves it false.
bool GLCanvas_cls::NavigateDrag() {
    const int w = visibleSize[0], h = visibleSize[1];
    const NormalizedMouse n = NormalizePixelRect(mouseState, w, h);
    DragRect r{n.prevX, n.prevY, n.x, n.y};
    const float a = (w > 0 && h > 0) ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
    bool changed = false;

    const bool inertia = MatchInertiaBinding(mouseState);
    const bool gyration = MatchGyrationBinding(mouseState);
    if (inertia) {
        // The mouse step is kept so that FlushViewDrag can repeat it after the mouse has stopped.
        inertiaActive = true;
        inertiaState = mouseState;
    }
    if (gyration) inertiaActive = false;
    if (inertia || gyration) {
        const bool invert = gMousePreference && PreferenceFlag(&gMousePreference->mGyrationInvert);
        // The two factors shrink the longer side's share: a 1600 by 800 canvas has a = 2 and
        // passes 1 and 0.5, an 800 by 1600 one passes 0.5 and 1.
        ViewState::OrbitFromDrag(viewState, r, std::min(1.0f, a), std::min(1.0f, 1.0f / a), invert);
        viewChanged = changed = true;
    }
    if (MatchZoomBinding(mouseState)) {
        // Negating both corners reverses the differences used below: a step from 0.1 to 0.3
        // becomes -0.2.
        if (gMousePreference && PreferenceFlag(&gMousePreference->mZoomInvert))
            r = DragRect{-r.x0, -r.y0, -r.x1, -r.y1};
        viewState.Zoom(r.x1 - r.x0, r.y1 - r.y0);
        viewChanged = changed = true;
    }
    if (MatchCenterBinding(mouseState)) {
        double d2 = 0.0;
        for (int k = 0; k < 3; ++k)
            d2 += (pivotState.position[k] - viewState.position[k]) *
                  (pivotState.position[k] - viewState.position[k]);
        // The pan speed follows the distance between eye and pivot, so a distance of 10 gives a
        // scale of 5. Eye and pivot get the same scale and the same step so that they move
        // together.
        viewState.panScale = pivotState.panScale = std::sqrt(d2) / 2.0;
        viewState.Pan(a * (r.x1 - r.x0), r.y1 - r.y0);
        pivotState.Pan(a * (r.x1 - r.x0), r.y1 - r.y0);
        for (int k = 0; k < 3; ++k)
            viewState.pivot[k] = static_cast<float>(pivotState.position[k]);
        viewChanged = changed = true;
    }
    // The object itself stays put during the drag. The steps add up in moveOffset and reach its
    // parameters at the release, which makes the whole drag one undo step.
    if (ActiveObject() && (MatchItemBinding(mouseState) || MatchSnap(mouseState))) {
        const double theta = GetViewAngle();
        const Matrix44d_cls inverseView = InverseOfStored(manipulatorModelview);
        const Matrix44d_cls inverseBasis = InverseOfStored(manipulatorBasis);
        // The eye looks down negative z, so an origin 10 units ahead has depth -10, and -depth is
        // the positive distance.
        const double depth = manipulatorModelview[14];
        const double D =
            orthographic ? orthoHalfSize : std::sin(theta * 0.5 * kPiInput / 180.0) * (-depth) / a;
        const double dx = a * (r.x1 - r.x0), dy = r.y1 - r.y0;
        double delta[3];
        for (int k = 0; k < 3; ++k)
            delta[k] = (dx * inverseView.At(0, k) + dy * inverseView.At(1, k)) * D;
        bool axes[3];
        AxisConstraints(axes);
        if (axes[0] || axes[1] || axes[2]) {
            double kept[3] = {0, 0, 0};
            // Keeps the part of the step that lies along the chosen axes: with an identity basis
            // and just the first axis chosen, (3, 4, 0) becomes (3, 0, 0).
            for (int axis = 0; axis < 3; ++axis) {
                if (!axes[axis]) continue;
                double dot = 0.0;
                for (int k = 0; k < 3; ++k)
                    dot += inverseBasis.At(axis, k) * delta[k];
                for (int k = 0; k < 3; ++k)
                    kept[k] += dot * inverseBasis.At(axis, k);
            }
            std::copy(kept, kept + 3, delta);
        }
        // A component that is not finite is dropped, as it would spoil the running sum for the
        // rest of the drag.
        for (int k = 0; k < 3; ++k)
            if (std::isfinite(delta[k])) moveOffset[k] += delta[k];
        // Called for its side effect: it records in rotationSnapped whether this step snaps, which
        // the commit reads later.
        if (TransformMode() == 1) GetDragRotation(false);
        Refresh();
    }
    return changed;
}

// Repeats the last inertia step on the view; false means that no inertia is running. With a 3D
// view just the position and frame are written, since an orbit step here leaves pivotState alone.
bool GLCanvas_cls::FlushViewDrag() {
    if (!inertiaActive) return false;
    const int w = visibleSize[0], h = visibleSize[1];
    const NormalizedMouse n = NormalizePixelRect(inertiaState, w, h);
    DragRect r{n.prevX, n.prevY, n.x, n.y};
    const float a = (w > 0 && h > 0) ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
    const bool invert = gMousePreference && PreferenceFlag(&gMousePreference->mGyrationInvert);
    ViewState::OrbitFromDrag(viewState, r, std::min(1.0f, a), std::min(1.0f, 1.0f / a), invert);
    if (view) {
        view->SetViewPosition(viewState.position[0], viewState.position[1], viewState.position[2]);
        view->WriteViewFrame(viewState.frame);
    } else {
        WriteViewBack();
    }
    return true;
}

double GLCanvas_cls::GetDragRotation(bool forced) {
    // The angles are in radians, with full turns taken off first. An angle of 7.0 with one turn
    // and a start of 0 leaves 0.717, about 41.1 degrees, which snaps to 45.
    double r = (dragAngle - 2.0 * kPiInput * dragTurns - dragStartAngle) * 180.0 / kPiInput;
    if (forced || MatchSnap(mouseState)) {
        // The nearest multiple of the step on both sides of zero.
        r = std::round(r / kSnapStep) * kSnapStep;
        rotationSnapped = true;
    } else {
        rotationSnapped = false;
    }
    return r;
}

// Turns the finished drag into one parameter offset according to the transform mode: 1 rotates, 2
// scales, anything else moves. Without an active object nothing is applied and the result is
// false.
bool GLCanvas_cls::CommitManipulatorDrag() {
    SceneObj_cls* object = ActiveObject();
    if (!object) return false;
    const int mode = TransformMode();
    bool axes[3];
    AxisConstraints(axes);
    const bool anyAxis = axes[0] || axes[1] || axes[2];
    if (mode == 1) {
        // The flag from the last drag step is passed on, so the result stays snapped whatever
        // buttons and modifiers the release reports.
        const double r = GetDragRotation(rotationSnapped);
        // With no axis chosen the rotation goes to the third Euler component.
        double offset[3] = {0.0, 0.0, r};
        if (anyAxis)
            for (int k = 0; k < 3; ++k)
                offset[k] = axes[k] ? r : 0.0;
        OffsetInBlock(*object, "RotationEuler", offset, "ItemRot");
        dragStartDistance = 0.0;
    } else if (mode == 2) {
        // The relative growth of the distance: from 2 to 3 gives 0.5, and a scale of 4 then gets
        // an offset of 2 and becomes 6. A start distance of zero means no change and avoids the
        // division.
        const double f = dragStartDistance != 0.0 ? dragDistance / dragStartDistance - 1.0 : 0.0;
        const std::vector<double> s = ScaleNow(*object);
        double offset[3];
        for (int k = 0; k < 3; ++k)
            offset[k] = f * s[static_cast<size_t>(k)] * (anyAxis ? (axes[k] ? 1.0 : 0.0) : 1.0);
        OffsetInBlock(*object, "Scale", offset, "ItemScale");
        dragStartDistance = 0.0;
    } else {
        OffsetInBlock(*object, "Position", moveOffset, "ItemDrag");
    }
    // HandleMouse takes a nonzero offset as a drag to commit, so leaving it would apply the same
    // drag again at the next release.
    moveOffset[0] = moveOffset[1] = moveOffset[2] = 0.0;
    return true;
}

void GLCanvas_cls::StartNumericEntry(const wxString& toolLetter) {
    // An entry already under way is kept; a second tool letter does not restart it.
    if (numericEntryMode != 0) return;
    numericEntryText = toolLetter;
    numericEntryMode = 1;
    Refresh();
}

// Edits the typed entry while one is active. Mode 0 passes keys on, mode 1 still accepts an axis
// letter, and mode 2 begins with the first digit, sign or point. Keys that are taken are not
// skipped, so they do not trigger other commands.
void GLCanvas_cls::OnCharHook(wxKeyEvent& event) {
    if (numericEntryMode == 0) {
        event.Skip();
        return;
    }
    const int c = event.GetKeyCode();
    if (c == '-' || c == '.' || (c >= '0' && c <= '9')) {
        numericEntryText += static_cast<wxChar>(c);
        numericEntryMode = 2;
    } else if (c == WXK_BACK) {
        if (!numericEntryText.empty()) numericEntryText.RemoveLast();
        // Deleting the tool letter itself ends the entry.
        if (numericEntryText.empty()) numericEntryMode = 0;
    } else if (numericEntryMode == 1 && (c == 'X' || c == 'Y' || c == 'Z')) {
        // A second axis letter replaces the first: GX followed by Y becomes GY.
        if (numericEntryText.length() >= 2) numericEntryText = numericEntryText.Left(1);
        numericEntryText += static_cast<wxChar>(c);
    } else if (c == WXK_RETURN || c == WXK_NUMPAD_ENTER) {
        if (ApplyNumericEntry()) Refresh();
        numericEntryMode = 0;
        numericEntryText.clear();
        return;
    } else {
        // Any other key cancels the entry without applying it and is then passed on for its usual
        // use.
        numericEntryText.clear();
        numericEntryMode = 0;
        Refresh();
        event.Skip();
        return;
    }
    Refresh();
}

// Reads the text as tool letter, optional axis letter and number: GX2.5 moves by 2.5 on the first
// axis. False means that nothing was applied, as for a missing object, another tool letter or no
// text after the axis. Clearing the text is left to the caller.
bool GLCanvas_cls::ApplyNumericEntry() {
    SceneObj_cls* object = ActiveObject();
    if (!object || numericEntryText.empty()) return false;
    const wxString letter = numericEntryText.Left(1);
    wxString rest = numericEntryText.Mid(1);
    if (letter != "G" && letter != "S") return false;
    int axis = -1;
    if (!rest.empty() && (rest[0] == 'X' || rest[0] == 'Y' || rest[0] == 'Z')) {
        // X, Y and Z become 0, 1 and 2; -1 remains when no axis was typed.
        axis = static_cast<int>(rest[0].GetValue() - 'X');
        rest = rest.Mid(1);
    }
    if (rest.empty()) return false;
    // The buffer must outlive the strtod call, which reads from its memory.
    const wxScopedCharBuffer bytes = rest.utf8_str();
    // The leading number in the C locale; 0 when there is none.
    const float v = static_cast<float>(std::strtod(bytes.data(), nullptr));
    double offset[3] = {0.0, 0.0, 0.0};
    if (letter == "G") {
        // A move without an axis letter goes along the first axis, so G2 equals GX2.
        offset[axis < 0 ? 0 : axis] = v;
        OffsetInBlock(*object, "Position", offset, "ItemDrag");
    } else {
        const std::vector<double> s = ScaleNow(*object);
        // The number is a factor but the parameter takes an offset: a scale of 3 with a typed 2
        // gives 3 * 2 - 3 = 3, ending at 6. Without an axis letter all three components are
        // scaled.
        for (int k = 0; k < 3; ++k)
            if (axis < 0 || axis == k) offset[k] = s[static_cast<size_t>(k)] * v - s[static_cast<size_t>(k)];
        OffsetInBlock(*object, "Scale", offset, "ItemScale");
    }
    if (view) view->ReadActiveObjectValues();
    return true;
}

void GLCanvas_cls::ProcessPickRequest() {
    double tx = 0.5, ty = 0.5;
    WindowToImage(pickX, pickY, tx, ty);
    const bool add = pickAdd;
    // Cleared before the early returns, so a pick that cannot be carried out is dropped and not
    // tried again at the next frame.
    pickRequest = pickAdd = false;
    if (!targetsReady || !SetGLContext()) return;
    SceneObj_cls* picked = PickAt(tx, ty);
    if (!gSceneObjCtrl) return;
    // A hit selects the object or adds it to the selection. A miss clears the selection, except
    // for an adding pick, which leaves it alone.
    if (picked)
        gSceneObjCtrl->SelectObject(picked->GetName(), add, true, true);
    else if (!add)
        gSceneObjCtrl->SelectObject("", false, true, false);
    if (view) view->ReadActiveObjectValues();
    needsRender = true;
    Refresh();
}

// Builds the model-view matrix that NavigateDrag reads for its directions and depth when no
// manipulator has been drawn. It works on a copy of the frame, so the view state stays unchanged.
void GLCanvas_cls::SetManipulatorFromView(const double origin[3]) {
    DirFrame f = viewState.frame;
    f.Orthonormalize();
    // The target direction is negated because the GL eye looks down negative z.
    const double rows[3][3] = {{f.right[0], f.right[1], f.right[2]},
                               {f.top[0], f.top[1], f.top[2]},
                               {-f.target[0], -f.target[1], -f.target[2]}};
    double rel[3];
    for (int k = 0; k < 3; ++k)
        rel[k] = origin[k] - viewState.position[k];
    // Column-major as GL keeps it: rotation rows, then the eye-space origin.
    for (int r = 0; r < 3; ++r) {
        double t = 0.0;
        for (int c = 0; c < 3; ++c) {
            manipulatorModelview[c * 4 + r] = static_cast<float>(rows[r][c]);
            t += rows[r][c] * rel[c];
        }
        // The origin relative to the eye, expressed in eye axes: a point 10 units straight ahead
        // gives (0, 0, -10).
        manipulatorModelview[12 + r] = static_cast<float>(t);
        manipulatorModelview[r * 4 + 3] = 0.0f;
    }
    manipulatorModelview[15] = 1.0f;
}
