/*
 * Picks a round tick step for a value range and draws the ruler from it. Compute stores the range,
 * length, step and label format that ValueToPixel and DrawLabels read, so it must run before
 * drawing and again when the range or size changes.
 */
#include "panel/clstics.h"

#include <cmath>

#include <wx/dc.h>
#include <wx/pen.h>

#include "core/clsrequire.h"
#include "panel/clscolorprovider.h"
#include "panel/clsuifonts.h"

Tics_cls::Tics_cls(bool vertical, double min, double max, int marginA, int marginB)
    : mVertical(vertical), mMin(min), mMax(max), mMarginA(marginA), mMarginB(marginB) {}

void Tics_cls::Compute(double min, double max, int length, bool vertical, int marginA, int marginB) {
    mMin = min;
    mMax = max;
    mVertical = vertical;
    mMarginA = marginA;
    mMarginB = marginB;
    mLength = length;
    const double span = max - min;
    const int pixels = length - marginA - marginB;
    mStep = 1.0;
    mDecimals = 0;
    mExponent = false;
    // Also catches NaN; the step then stays at 1.
    if (!(span > 0.0) || !std::isfinite(span) || pixels <= 0) return;
    // For 0 to 70 over 200 usable pixels: 5 labels, raw step 14, power 10, so the step becomes 20.
    const int labels = pixels / 40 > 1 ? pixels / 40 : 1;
    const double raw = span / labels;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    const double factors[] = {1.0, 2.0, 5.0, 10.0};
    for (double f : factors)
        if (f * p >= raw) {
            mStep = f * p;
            break;
        }
    // A step of 0.02 gives 2 decimals, 0.5 gives 1.
    if (mStep >= 1.0 && std::fabs(min - std::round(min)) < 1e-9)
        mDecimals = 0;
    else
        mDecimals = static_cast<int>(std::ceil(-std::log10(mStep)));
    if (mDecimals < 0) mDecimals = 0;
    mExponent = mDecimals > 6 || std::fabs(max) >= 1e7;
}

// Values outside the range are extrapolated, not clamped. -1 stands for a position too large or
// not finite, which could not be converted to int.
int Tics_cls::ValueToPixel(double v) const {
    const double span = mMax - mMin;
    if (!(span > 0.0)) return mMarginA;
    const double x = mMarginA + (v - mMin) / span * (mLength - mMarginA - mMarginB);
    if (!std::isfinite(x) || x > 1e9 || x < -1e9) return -1;
    return static_cast<int>(x);
}

void Tics_cls::DrawLabels(wxDC& dc, int width, int height, bool clear, int fontIndex) {
    if (clear) {
        dc.SetBackground(REQUIRE_GLOBAL(gColorProvider).GetColour("BasePanel"));
        dc.Clear();
    }
    if (fontIndex < 0 || fontIndex > 6) fontIndex = 1;
    if (UiFonts[fontIndex].IsOk()) dc.SetFont(UiFonts[fontIndex]);
    if (!(mStep > 0.0) || !(mMax > mMin)) return;
    // First multiple of the step at or above the minimum: from 3 with step 20 it is 20.
    const double first = std::ceil(mMin / mStep) * mStep;
    // At most a few hundred ticks, whatever the range says.
    const long long count = static_cast<long long>((mMax - first) / mStep) + 1;
    if (count <= 0 || count > 1000) return;
    dc.SetPen(wxPen(mTickColour, 1));
    dc.SetTextForeground(mTickColour);
    // Two decimals produce the format "%0.2f".
    const wxString format = mExponent ? wxString("%.1e") : wxString::Format("%%0.%df", mDecimals);
    const int extent = mVertical ? width : height;
    for (long long i = 0; i < count; ++i) {
        // Multiplying from the first tick avoids the rounding error that repeated adding would
        // build up.
        const double v = first + static_cast<double>(i) * mStep;
        const int p = ValueToPixel(v);
        if (p < 0) continue;
        // Values within rounding error of zero print as plain 0, not as "-0" or a tiny exponent.
        const wxString label = wxString::Format(format, std::fabs(v) < mStep * 1e-9 ? 0.0 : v);
        if (mVertical) {
            dc.DrawLine(extent - 4, p, extent, p);
            dc.DrawText(label, 1, p);
        } else {
            dc.DrawLine(p, extent - 4, p, extent);
            dc.DrawText(label, p + 2, 0);
        }
    }
}
