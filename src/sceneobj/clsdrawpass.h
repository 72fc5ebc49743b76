#pragma once

// What one drawing pass of a view hands to each object's draw. The scene draw
// fills the selection state per draw item; everything else comes from the
// view and is passed on unchanged.
struct DrawPass {
    bool guide = false;          // guide objects shown (first pass of the frame only)
    bool gizmo = false;          // lights and cameras shown (first pass of the frame only)
    bool data = true;            // simulation data shown
    int* lightCounter = nullptr; // GL light name of the next light; GL_LIGHT0 at the start of a pass
    int sampleIndex = 0;         // ensemble sample
    int compositePass = 0;       // 0, or 1 for the second image of an interpolated composite
    int selection = 0;           // 2 active, 1 selected, 0 other
    // Handed on to the particle draw.
    const float* viewMatrix = nullptr;       // 16 floats
    const float* inverseModelview = nullptr; // 16 floats, or none
    bool orthographic = false;
    // A picking render: shapes draw as proxies and data counts as off.
    bool picking = false;
    // The light pass being drawn, 0 outside the light-pass loop.
    int lightPass = 0;
};
