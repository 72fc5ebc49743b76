#pragma once
#include <wx/string.h>

#include "widgetctrl/clsmousestate.h"

class GLCanvas_cls;
class wxKeyEvent;
class wxMouseEvent;

// The mouse and keyboard side of a canvas: navigation of the view, picks,
// the inertia spin and the typed transform entry; object drags go to the
// manipulator. Handlers run on the main thread and only set state and ask
// for a repaint; the frame draws and picks.
class Navigator_cls {
public:
    explicit Navigator_cls(GLCanvas_cls& canvas);
    Navigator_cls(const Navigator_cls&) = delete;
    Navigator_cls& operator=(const Navigator_cls&) = delete;

    void HandleMouse(wxMouseEvent& event);
    // Pointer motion: the side button's hover, then the mouse handling.
    void HandleMotion(wxMouseEvent& event);
    void HandleCharHook(wxKeyEvent& event);
    // One step of the inertia spin; true when it moved the view.
    bool FlushViewDrag();
    // Starts the typed entry with the tool letter ("G", "S") unless one runs.
    void StartNumericEntry(const wxString& toolLetter);
    // The pick asked for by the last pick press, at its pointer position.
    void ProcessPickRequest();

    // The pointer as the last mouse event left it.
    MouseState& Mouse() { return mouseState; }
    const MouseState& Mouse() const { return mouseState; }
    bool PickRequested() const { return pickRequest; }
    // Whether a navigation drag has moved the view since its button went
    // down: the view then shows its own eye, not a bound camera's.
    bool ViewChanged() const { return viewChanged; }
    // 0 none, 1 the tool letter typed, 2 a number typed.
    int NumericEntryMode() const { return numericEntryMode; }
    const wxString& NumericEntryText() const { return numericEntryText; }
    // Sets the centre the view turns around in a drag.
    void SetDragPivot(const double pivot[3]);

private:
    // One drag step; true when orbit, zoom or centre move changed the view.
    bool NavigateDrag();
    // Applies the typed transform entry; true when it changed the object.
    bool ApplyNumericEntry();
    // Writes the navigated view back into the view's settings.
    void WriteViewBack();

    GLCanvas_cls& canvas;
    MouseState mouseState, inertiaState;
    bool inertiaActive = false;
    bool viewChanged = false;
    bool pickRequest = false;
    bool pickAdd = false;
    int pickX = 0, pickY = 0;
    int numericEntryMode = 0;
    wxString numericEntryText;
    double dragPivot[3] = {0.0, 0.0, 0.0};
};
