/*
 * Picks tick steps for a value range and draws the ruler's ticks and labels. Compute comes first,
 * with the view fields already set, because it derives the steps that DrawLabels then uses. Spans
 * below 2 take the compact path, which labels multiples of fineStep; larger ones walk whole
 * numbers by minorStep and label the multiples of majorStep. ValueToX and ValueToY turn each value
 * into a pixel.
 */
#include "widgetctrl/clstics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <wx/dc.h>
#include <wx/string.h>

#include "core/clsrequire.h"
#include "param/clscolorprovider.h"
#include "widgetctrl/clsuifonts.h"

namespace {

// Rows must stay in ascending order. The small excess in each bound keeps an exact 2.0 units per
// pixel on step 100 instead of moving it to 200.
struct StepRow {
    double above;
    int64_t step;
};
// Units per pixel above which each labelled step applies; there is no 5000 row.
const StepRow kMajorSteps[] = {
    {0.021, 2},
    {0.051, 5},
    {0.101, 10},
    {0.201, 20},
    {0.501, 50},
    {1.001, 100},
    {2.001, 200},
    {5.001, 500},
    {10.001, 1000},
    {20.001, 2000},
    {100.001, 10000},
    {200.001, 20000},
    {500.001, 50000},
    {1000.001, 100000},
    {2000.001, 200000},
    {5000.001, 500000},
    {10000.001, 1000000},
    {20000.001, 2000000},
    {50000.001, 5000000},
    {100000.01, 10000000},
    {200000.01, 20000000},
    {500000.01, 50000000},
    {1000000.01, 100000000},
    {2000000.01, 200000000},
    {5000000.01, 500000000},
    {10000000.1, 1000000000LL},
    {20000000.1, 2000000000LL},
    {50000000.1, 5000000000LL},
    {100000000.1, 10000000000LL},
    {200000000.1, 20000000000LL},
    {500000000.1, 50000000000LL},
};

// Walks over more values than this are not drawn: no ruler has that many pixels.
constexpr int64_t kMaxWalk = 1 << 22;
// Truncated values beyond this cannot be walked in 64 bits.
constexpr double kMaxIndex = 4.0e18;

// printf writes at least two exponent digits; this drops a leading zero, so "2.0e+04" becomes
// "2.0e+4" while "e+10" stays.
wxString ShortenExponent(wxString text) {
    text.Replace("e+0", "e+");
    text.Replace("e-0", "e-");
    return text;
}

wxString FineLabel(float value, int decimals) {
    char buffer[64];
    if (decimals >= 5)
        std::snprintf(buffer, sizeof buffer, "%.1e", static_cast<double>(value));
    else
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(value));
    wxString text = buffer;
    // Drops a single trailing zero: with two decimals, 0.30 reads "0.3" and 0.25 stays as it is.
    if (text.EndsWith("0")) text.RemoveLast();
    return ShortenExponent(text);
}

// The step, not the value, selects the format, so all labels of one ruler look alike: 12000 reads
// "12000" at step 1000 but "1.2e+4" at step 2000.
wxString IntegerLabel(int64_t o, int64_t majorStep) {
    char buffer[64];
    if (majorStep > 1000)
        std::snprintf(buffer, sizeof buffer, "%.1e", static_cast<double>(static_cast<float>(o)));
    else
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(o));
    return ShortenExponent(buffer);
}

// Truncated index range [first, last] of a walk over the range in steps of
// unit, or false when it cannot be walked.
bool WalkRange(double from, double to, double unit, int64_t& first, int64_t& last) {
    const double a = std::trunc(from / unit), b = std::trunc(to / unit);
    // Must precede the casts, which are undefined for values outside 64 bits. The limit also keeps
    // last - first, at most about 8.0e18, from overflowing in the callers.
    if (!std::isfinite(a) || !std::isfinite(b) || std::fabs(a) > kMaxIndex || std::fabs(b) > kMaxIndex)
        return false;
    first = static_cast<int64_t>(std::min(a, b));
    // Ordering the ends lets a reversed range be walked upwards, and the extra step covers a
    // cut-off fraction: 9.7 down to 0.2 in units of 1 gives 0 to 10.
    last = static_cast<int64_t>(std::max(a, b)) + 1;
    return true;
}

} // namespace

Tics_cls::Tics_cls(bool verticalRuler) : vertical(verticalRuler ? 1 : 0) {}

void Tics_cls::Compute(const wxSize& size, float from, float to) {
    width = size.x;
    height = size.y;
    valueFrom = from;
    valueTo = to;
    const float span = (viewEnd - viewStart) * (to - from);
    const float a = std::fabs(span);
    majorStep = halfStep = minorStep = 1;
    decimals = 1;
    fineStep = 0.1f;
    compact = 0;
    // An empty or non-finite range has no steps to choose: nothing is drawn.
    hasTicks = std::isfinite(from) && std::isfinite(to) && std::isfinite(span) && a > 0.0f;
    if (!hasTicks) return;
    compact = a < 2.0f ? 1 : 0;
    // At least one pixel, so that a window without size does not divide by zero.
    const int pixels = std::max(1, vertical ? height : width);
    float u = a / static_cast<float>(pixels);
    // Counting double the units per pixel selects a coarser step, which leaves longer numbers more
    // room.
    if (static_cast<double>(to) > 1000.0) u *= 2.0f;

    // A span of 0.05 passes 0.1 and stops at 0.01, which gives three decimals. The test for f
    // above zero ends the loop when a tiny span drives f to underflow.
    if (a < 1.01f) {
        int d = 1;
        float f = 1.0f;
        do {
            f /= 10.0f;
            ++d;
        } while (f * 1.01f > a && f > 0.0f);
        decimals = d;
    }
    if (a < 0.5f) {
        float f = 0.1f;
        do {
            f /= 10.0f;
        } while (f * 5.0f > a && f > 0.0f);
        fineStep = f;
    }
    // Two stages, the second judging the already doubled step: a span of 0.3 starts at 0.01 with
    // 30 steps, goes to 0.02 with 15 and ends at 0.1 with 3.
    if (span / fineStep > 10.0f) fineStep *= 2.0f;
    if (span / fineStep > 10.0f) fineStep *= 5.0f;

    // No break: the last row exceeded wins. A range of 0 to 1000 over 500 pixels gives 2.0 units
    // per pixel, hence steps of 100, 50 and 10.
    for (const StepRow& row : kMajorSteps)
        if (static_cast<double>(u) > row.above) majorStep = row.step;
    // Half of 5 is no whole number, so its half step coincides with the major one.
    halfStep = majorStep == 5 ? 5 : majorStep / 2;
    minorStep = majorStep / 10;
    // Both steps serve as divisors while drawing and must not be zero; major steps 1 to 5 would
    // give a minor step of 0.
    if (halfStep == 0) halfStep = 1;
    if (minorStep == 0) minorStep = 1;
}

// Maps the value to its fraction of the range, then of the shown view, then to pixels. With range
// 0 to 100, width 200 and no margins, 50 lands on 100 in the full view.
int Tics_cls::ValueToX(double v) const {
    if (valueTo == valueFrom) return 0;
    const float r = static_cast<float>((v - valueFrom) / (valueTo - valueFrom));
    const float x =
        (r - viewStart) / (viewEnd - viewStart) * static_cast<float>(width - marginRight - marginLeft) +
        static_cast<float>(marginLeft);
    // Equal view ends give a non-finite result, and converting a float beyond the int range is
    // undefined, hence the test and the clamp.
    return std::isfinite(x) ? static_cast<int>(std::clamp(x, -1.0e9f, 1.0e9f)) : 0;
}

// Like ValueToX, but flipped so that larger values lie higher: 25 of 0 to 100 at height 100
// without margins gives 75.
int Tics_cls::ValueToY(double v) const {
    if (valueTo == valueFrom) return 0;
    const float r = static_cast<float>((v - valueFrom) / (valueTo - valueFrom));
    const float y =
        (r - viewStartV) / (viewEndV - viewStartV) * static_cast<float>(height - marginTop - marginBottom) +
        static_cast<float>(marginTop);
    const int yi = std::isfinite(y) ? static_cast<int>(std::clamp(y, -1.0e9f, 1.0e9f)) : 0;
    return height - yi - marginBottom;
}

void Tics_cls::DrawLabels(wxDC& dc, bool clear, bool highlight, int fontLevel) {
    REQUIRE_GLOBAL(gColorProvider).SetBrush(dc, "BasePanel");
    dc.SetBackground(dc.GetBrush());
    if (clear) dc.Clear();
    // Comes after the clearing, so a range without ticks still wipes the old ruler.
    if (!hasTicks) return;
    if (vertical) {
        DrawVertical(dc, highlight, fontLevel);
        return;
    }
    dc.SetFont(UiFont(std::clamp(fontLevel, 0, 6)));
    wxCoord tw = 0, th = 0;
    dc.GetMultiLineTextExtent("0.0", &tw, &th);
    const int lineHeight = th;
    const int labelTop = height - lineHeight * 7 / 8;
    const wxColour white(255, 255, 255);
    dc.SetPen(wxPen(highlight ? white : labelColour));
    dc.SetTextForeground(highlight ? white : labelColour);
    int lastEnd = -1;
    auto labelAndTick = [&](const wxString& text, int x) {
        // Skips a label, with its tick, that would touch the previous one, which relies on visits
        // from left to right. After a label ending at 32, x = 30 is skipped and x = 31 is drawn.
        // The initial -1 drops texts starting left of pixel 0.
        if (lastEnd >= x + 2) return;
        dc.DrawText(text, x + 2, labelTop);
        dc.DrawRectangle(x, height - lineHeight / 4, 1, lineHeight / 4);
        wxCoord w = 0, h = 0;
        dc.GetTextExtent(text, &w, &h);
        lastEnd = x + 2 + w;
    };

    if (compact) {
        int64_t first = 0, last = 0;
        if (!WalkRange(valueFrom, valueTo, fineStep, first, last) || last - first > kMaxWalk) return;
        dc.SetPen(wxPen(highlight ? white : tickColour));
        for (int64_t i = first; i <= last; ++i) {
            // Multiplying the index instead of adding up steps keeps rounding errors from
            // accumulating.
            const float v = static_cast<float>(i) * fineStep;
            labelAndTick(FineLabel(v, decimals), ValueToX(v));
        }
        return;
    }

    int64_t first = 0, last = 0;
    if (!WalkRange(valueFrom, valueTo, 1.0, first, last)) return;
    // Only the multiples of the minor step are drawn: visit those alone.
    const int64_t start = first / minorStep * minorStep;
    // The limit counts visited ticks, not units, so a huge range with a suitably coarse step is
    // still drawn.
    if ((last - start) / minorStep > kMaxWalk) return;
    for (int64_t o = start; o <= last; o += minorStep) {
        const int x = ValueToX(static_cast<double>(o));
        if (x < 0 || x > width) continue;
        // The pen colours the one-pixel tick; the label text keeps the foreground set above.
        dc.SetPen(wxPen(highlight ? white : (o % halfStep == 0 ? tickColour : labelColour)));
        if (o % majorStep != 0)
            dc.DrawRectangle(x, height - 3, 1, 3);
        else
            labelAndTick(IntegerLabel(o, majorStep), x);
    }
}

// Highlight and font level have no effect on a vertical ruler.
void Tics_cls::DrawVertical(wxDC& dc, bool, int) {
    dc.SetFont(UiFont(0));
    dc.SetPen(wxPen(labelColour));
    dc.SetTextForeground(labelColour);
    auto label = [&](const wxString& text, int y) {
        wxCoord w = 0, h = 0;
        dc.GetTextExtent(text, &w, &h);
        // Right-aligned against the tick, which fills the last eighth: at width 40 the text ends
        // at 35 and the tick is 5 long.
        dc.DrawText(text, width * 7 / 8 - w, y - h + 2);
        dc.DrawRectangle(width * 7 / 8, y, width / 8, 1);
    };
    if (compact) {
        int64_t first = 0, last = 0;
        if (!WalkRange(valueFrom, valueTo, fineStep, first, last) || last - first > kMaxWalk) return;
        dc.SetPen(wxPen(tickColour));
        for (int64_t i = first; i <= last; ++i) {
            const float v = static_cast<float>(i) * fineStep;
            label(FineLabel(v, decimals), ValueToY(v));
        }
        return;
    }
    int64_t first = 0, last = 0;
    if (!WalkRange(valueFrom, valueTo, 1.0, first, last)) return;
    // Only the multiples of the minor step are drawn: visit those alone.
    const int64_t start = first / minorStep * minorStep;
    if ((last - start) / minorStep > kMaxWalk) return;
    for (int64_t o = start; o <= last; o += minorStep) {
        const int y = ValueToY(static_cast<double>(o));
        // Values outside the window are passed over, since the walk covers the whole range and not
        // just the shown view.
        if (y < 0 || y > height) continue;
        dc.SetPen(wxPen(o % halfStep == 0 ? tickColour : labelColour));
        if (o % majorStep != 0)
            dc.DrawRectangle(width - 3, y, 3, 1);
        else
            label(IntegerLabel(o, majorStep), y);
    }
}
