#pragma once
// The colour strip of the colour-curve editor: the linked curve painted as
// colours across the editor's visible input window, opaque or over a
// checkerboard so that alpha shows; "Not Defined" without a curve.
#include <wx/string.h>

#include "timeline/clstimelinebase.h"

class ColorCurve_cls;
class ColorCurveEditor_cls;
class wxDC;

class GraphColorCurve_cls : public TimelineBase_cls {
public:
    static constexpr int kHeight = 25;
    static constexpr int kChecker = 14;

    explicit GraphColorCurve_cls(ColorCurveEditor_cls* editor);

    // Repaints only when the curve, the display mode or the window changed.
    void UpdateIfChanged();
    void Paint(wxDC& dc);
    // What the last paint showed: the signature of the state it painted, or
    // empty when it painted no curve.
    const wxString& GetPaintedSignature() const { return mPaintedSignature; }

    void OnPaint(wxPaintEvent& event);
    void OnStripSize(wxSizeEvent& event);
    void OnRightDown(wxMouseEvent& event);

private:
    wxString Signature(ColorCurve_cls& curve);
    ColorCurveEditor_cls* mEditor = nullptr;
    wxString mSignature;
    wxString mPaintedSignature;
    bool mPaintedCurve = false; // whether the last paint showed a curve
    wxDECLARE_EVENT_TABLE();
};
