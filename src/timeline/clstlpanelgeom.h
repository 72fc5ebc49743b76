#pragma once
// Geometry of a strip drawn over a time axis: margins, size and the visible
// range of normalised time. The timeline strips carry it; channel rows draw
// their keys with it.
class TLPanelGeom_cls {
public:
    // x of a normalised time in a row whose time area starts at x0; truncated
    // toward zero. An empty visible range puts every time at the left edge.
    int TimeToX(double t, int x0) const;

    int mLeftMargin = 6;
    int mRightMargin = 6;
    int mWidth = 0;
    int mHeight = 0;
    double mVisibleStart = 0.0; // normalised time at the left of the time area
    double mVisibleEnd = 1.0;   // and at its right
};
