#pragma once
#include <wx/string.h>

#include "core/clschoicevalues.h"

// What the view around a canvas decides about its frames. The 3D view keeps
// these in its settings list and copies them in before a repaint.
struct CanvasViewSettings {
    double viewPos[3] = {12.0, -16.0, 10.0};
    double dirTgt[3] = {0.0, 1.0, 0.0};
    double dirTop[3] = {0.0, 0.0, 1.0};
    double dirRgt[3] = {1.0, 0.0, 0.0};
    double pivotPos[3] = {0.0, 0.0, 0.0};
    wxString pivotObject;
    wxString camera = "Camera";
    double viewAngle = 30.0; // degrees, vertical
    int bufSizeIdx = 2;      // index into the "BufferSize" sides
    int wideCameraType = 0;
    double lineWidth = 1.0;
    bool dispGrid = true;
    bool pivot = false;
    bool dispGuideObj = true;
    bool dispLightCam = true;
    bool displayData = true;
    bool follow = false;
    bool lockToCamera = false;
    bool displayNavigator = false;
    // The corner button that brings back the hidden side panel.
    bool showSideButton = false;
    // Stereo composition when no camera supplies one (an EyeType value; only
    // the composing ones, from EyeType_LineByLine on, make a stereo pair).
    int stereoMode = EyeType_None;
    // Distance between the two eyes of a stereo pair, in world units.
    double eyeDistance = 0.2;
    // "BufferSize" index of the wide-camera part renders.
    int partBufSizeIdx = 2;
    // The magnified spot under the pointer in the corner of the view.
    bool loupe = false;
    // The manipulator's axes: 0 local, 1 global, 2 parent.
    int navigatorCoord = 0;
    // A bare canvas's tool and axis constraints; a 3D view keeps its own.
    int transformMode = 0;
    bool axes[3] = {false, false, false};
};
