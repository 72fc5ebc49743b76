#pragma once
// The rulers of the curve editors. The horizontal one labels the visible
// time range in the unit of "TicMode="; the vertical one holds and labels
// the editor's value range and pans and zooms it with mouse drags.
#include "timeline/clstimelinebase.h"
#include "widgetctrl/clsmousestate.h"
#include "widgetctrl/clstics.h"

class EditorBase_cls;

class GraphEditorTics_cls : public Tics_cls, public TimelineBase_cls {
public:
    // Smallest value span kept; relative to the centre for large values, so
    // that single precision still tells the ends apart.
    static constexpr double kMinSpan = 1e-6;
    static constexpr double kMinRelativeSpan = 1e-5;
    // A zoom never shrinks a range by more than this factor in one step.
    static constexpr double kMinZoomFactor = 0.1;

    GraphEditorTics_cls(EditorBase_cls* editor, bool verticalRuler);

    // A range that the pixel mappings can divide by: finite, in order and at
    // least the minimum span wide (widened around its centre).
    static void KeepSpan(double& lo, double& hi);
    // Scales the half-span around the centre by a × 0.2 + 1, kept positive.
    static void ZoomRange(double& lo, double& hi, double a);
    // Shifts the range by half the span times the device-space step dy.
    static void PanRange(double& lo, double& hi, float dy);

    void SetValueRange(double lo, double hi);
    void GetValueRange(double& lo, double& hi) const {
        lo = mLo;
        hi = mHi;
    }
    // Horizontal ruler: the labelled range for "TicMode=".
    void UpdateRange();
    void Draw(wxDC& dc);
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);

    bool mMouseOff = false;

private:
    EditorBase_cls* mEditor = nullptr;
    MouseState mMouse;
    wxPoint mPrevious;
    double mLo = 0.0;
    double mHi = 1.0;
    wxDECLARE_EVENT_TABLE();
};
