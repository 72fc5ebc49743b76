#pragma once
#include "mygl/clsdirframe.h"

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
    // Moves the eye towards (a) or away from (b) the pivot.
    void Zoom(float a, float b);
    void LookAtPivot();
};
