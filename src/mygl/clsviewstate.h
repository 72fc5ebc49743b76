#pragma once
#include "core/clsdirframe.h"

// The smallest factor one zoom step scales the eye's distance to the pivot by.
constexpr float kMinZoomFactor = 0.01f;

// The previous and current pointer of a drag, each in -1..1 across the view
// with y up.
struct DragRect {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
};

// The navigable state of a 3D view: eye, frame, pan locks, pivot, pan scale.
struct ViewState {
    double position[3] = {0.0, 0.0, 0.0};
    DirFrame frame;
    bool lockX = false, lockY = false, lockZ = false;
    float pivot[3] = {0.0f, 0.0f, 0.0f};
    double panScale = 1.0;

    // Turns the eye about the pivot; x, y the pointer in the view, dx, dy its step.
    void Orbit(float x, float y, float dx, float dy);
    // Moves the eye along right and top; locked world axes stay.
    void Pan(float a, float b);
    // Moves the eye towards (a) or away from (b) the pivot: the distance is
    // scaled by b + 1 - 0.2 a, never by less than kMinZoomFactor.
    void Zoom(float a, float b);
    void LookAtPivot();
    // One orbit step from a drag; invert (the user's orbit inversion) negates
    // both points first and is left written into the rectangle.
    static void OrbitFromDrag(ViewState& state, DragRect& rect, float fx, float fy, bool invert);
};
