#pragma once
// Numbered rulers: the time ruler of the timeline and the curve editors, the
// value ruler beside the curve editor and the scale of the colour legend. One
// object holds a value range, the shown part of it and the pixel size, picks
// the tick steps for them and draws ticks and labels into any context.
// GUI thread only.
#include <cstdint>

#include <wx/colour.h>
#include <wx/gdicmn.h>

class wxDC;

class Tics_cls {
public:
    explicit Tics_cls(bool verticalRuler = false);
    ~Tics_cls() = default;

    // Stores the size and the range and chooses the steps. A range that is
    // empty or not finite gets no ticks.
    void Compute(const wxSize& size, float from, float to);
    // Draws ticks and labels; fontLevel indexes the interface fonts.
    void DrawLabels(wxDC& dc, bool clear, bool highlight, int fontLevel);

    // Pixel position of a value across a horizontal ruler and down a vertical one.
    int ValueToX(double v) const;
    int ValueToY(double v) const;
    // False when the last Compute was given an empty or non-finite range.
    bool HasTicks() const { return hasTicks; }

    float viewStart = 0.0f;
    float viewEnd = 1.0f;
    float viewStartV = 0.0f;
    float viewEndV = 1.0f;
    wxColour tickColour{32, 32, 32, 255};
    wxColour labelColour{128, 128, 128, 255};
    uint8_t compact = 0;
    uint8_t vertical = 0;
    double valueFrom = 0.0;
    double valueTo = 1.0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t marginLeft = 0;
    int32_t marginRight = 0;
    int32_t marginTop = 0;
    int32_t marginBottom = 0;
    int64_t majorStep = 1;
    int64_t halfStep = 1;
    int64_t minorStep = 1;
    float fineStep = 0.1f;
    int32_t decimals = 1;

private:
    void DrawVertical(wxDC& dc, bool highlight, int fontLevel);
    bool hasTicks = false;
};
