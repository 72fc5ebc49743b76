#pragma once
// Geometry of a strip drawn over a time axis: margins, size and the visible
// range of normalised time. The timeline strips carry it; channel rows draw
// their keys with it.
class TLPanelGeom_cls {
public:
    // x of a normalised time in a row whose time area starts at x0; truncated
    // toward zero. An empty visible range puts every time at the left edge.
    int TimeToX(double t, int x0) const;
    // Normalised time at pixel x of a row whose time area starts at x0; the
    // visible start when the drawable width or the visible span is empty.
    double XToTime(int x, int x0) const;
    // Sets the visible range, widened to at least one of `steps` steps (one
    // frame) so that no mapping divides by an empty span. A range that was
    // empty (end not after start) leaves the strip unusable all the same: it
    // shows no time and takes no drag until the range has a span again.
    void SetVisibleRange(double start, double end, int steps);
    // Pixels between the margins of a row whose time area starts at x0.
    int DrawableWidth(int x0) const { return mWidth - mLeftMargin - mRightMargin - x0; }
    // Whether times map to distinct pixels: a drawable width and a visible span.
    bool IsUsable(int x0) const {
        return DrawableWidth(x0) > 0 && mVisibleEnd > mVisibleStart && !mEmptyRange;
    }

    int mLeftMargin = 6;
    int mRightMargin = 6;
    int mWidth = 0;
    int mHeight = 0;
    double mVisibleStart = 0.0; // normalised time at the left of the time area
    double mVisibleEnd = 1.0;   // and at its right
    bool mEmptyRange = false;   // the range last set had no span of its own
};
