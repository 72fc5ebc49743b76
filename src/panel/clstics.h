#pragma once
// Ticks and labels of the rulers: a step chosen for a value range over a pixel
// length, and the drawing of ticks with their numbers.
#include <wx/colour.h>

class wxDC;

class Tics_cls {
public:
    // Horizontal unless vertical; values min..max over the pixels between
    // the margins.
    Tics_cls(bool vertical, double min, double max, int marginA, int marginB);

    // Chooses the tick step (1, 2 or 5 times a power of ten, labels at least
    // about 40 pixels apart) and the label decimals for the range over a
    // pixel length.
    void Compute(double min, double max, int length, bool vertical, int marginA, int marginB);
    // Draws the ticks and labels; clears to the theme's "BasePanel" first
    // when asked. Font index 0..6 of the interface fonts.
    void DrawLabels(wxDC& dc, int width, int height, bool clear, int fontIndex);
    // Pixel of a value along the axis.
    int ValueToPixel(double v) const;

    bool mVertical = false;
    double mScaleA = 0.0, mScaleB = 1.0;
    wxColour mTickColour{32, 32, 32};
    wxColour mTickColourWeak{128, 128, 128};
    double mMin = 0.0, mMax = 1.0;
    int mMarginA = 6, mMarginB = 6;
    int mLength = 0;
    double mStep = 1.0;
    int mDecimals = 0;
    bool mExponent = false;
};
