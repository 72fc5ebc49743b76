/*
 * Lays out and draws the tick labels of a curve editor's rulers and turns mouse drags on the
 * vertical one into a new value range. Painting goes through Draw, which computes the ticks
 * afresh: from the stored mLo and mHi when vertical, or through UpdateRange from the editor's
 * record when horizontal. Mouse handling changes copies of the range by PanRange or ZoomRange,
 * both of which end in KeepSpan, and repaints the ruler and the editor's strips only if an end
 * moved.
 */
#include "timeline/clsgrapheditortics.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <wx/dcbuffer.h>

#include "core/clsrequire.h"
#include "param/clstimectrl.h"
#include "timeline/clsaactrl.h"
#include "timeline/clseditorbase.h"
#include "widgetctrl/clsmousepreference.h"

// clang-format off
wxBEGIN_EVENT_TABLE(GraphEditorTics_cls, TimelineBase_cls)
    EVT_PAINT(GraphEditorTics_cls::OnPaint)
    EVT_MOUSE_EVENTS(GraphEditorTics_cls::OnMouse)
wxEND_EVENT_TABLE()
// clang-format on

namespace {
// Maps a pixel row to 1 at the top and -1 at the bottom: in a ruler 200 high, y = 50 gives (200 -
// 100) / 200 = 0.5. A height of zero counts as 1 so the division stays defined.
float RulerDeviceY(int y, int h) {
    const float hh = static_cast<float>(h > 0 ? h : 1);
    return (hh - 2.0f * static_cast<float>(y)) / hh;
}
} // namespace

GraphEditorTics_cls::GraphEditorTics_cls(EditorBase_cls* editor, bool verticalRuler)
    : Tics_cls(verticalRuler), TimelineBase_cls(editor, editor, editor, TLStripKind_Ruler,
                                                verticalRuler ? wxSize(80, -1) : wxSize(-1, 16)),
      mEditor(editor) {
    marginLeft = 6;
    marginRight = 6;
    SetMinSize(verticalRuler ? wxSize(80, -1) : wxSize(-1, 16));
}

// An end that is infinite or NaN discards both ends for -0.5 to 0.5. Otherwise a narrow range
// grows around its centre: 1000 to 1000 needs a span of 1000 * 1e-5 = 0.01 and becomes 999.995 to
// 1000.005.
void GraphEditorTics_cls::KeepSpan(double& lo, double& hi) {
    if (!std::isfinite(lo) || !std::isfinite(hi)) {
        lo = -0.5;
        hi = 0.5;
        return;
    }
    if (lo > hi) std::swap(lo, hi);
    // Each end is halved before adding, because the sum of two very large finite ends could
    // overflow.
    const double c = lo / 2 + hi / 2;
    const double minSpan = std::max(kMinSpan, std::abs(c) * kMinRelativeSpan);
    if (hi - lo < minSpan) {
        lo = c - minSpan / 2;
        hi = c + minSpan / 2;
    }
}

// Positive a widens the range and negative a narrows it. For 0 to 10, a = 1 gives factor 1.2 and
// the range -1 to 11, while a = -10 is held at factor 0.1 and gives 4.5 to 5.5.
void GraphEditorTics_cls::ZoomRange(double& lo, double& hi, double a) {
    const float c = static_cast<float>((lo + hi) / 2);
    float h = static_cast<float>((hi - lo) / 2);
    // A long drag would give a factor of zero or below: the range would
    // collapse or turn over.
    const double factor = std::max(a * 0.2 + 1.0, kMinZoomFactor);
    h = static_cast<float>(h * factor);
    lo = static_cast<float>(c - h);
    hi = static_cast<float>(c + h);
    // Must come after the rounding to single precision, which can make two close ends equal.
    KeepSpan(lo, hi);
}

// Device space is 2 high, hence the 0.5: a dy of 2 shifts by one full span. With 0 to 10 and dy =
// 0.5 the range becomes -2.5 to 7.5.
void GraphEditorTics_cls::PanRange(double& lo, double& hi, float dy) {
    const float span = static_cast<float>(hi - lo);
    const double u = static_cast<double>(span) * dy * 0.5;
    lo = static_cast<float>(lo - u);
    hi = static_cast<float>(hi - u);
    KeepSpan(lo, hi);
}

void GraphEditorTics_cls::SetValueRange(double lo, double hi) {
    KeepSpan(lo, hi);
    mLo = lo;
    mHi = hi;
}

void GraphEditorTics_cls::UpdateRange() {
    UpdateGeometry();
    SetVisibleRange(mRangeStart, mRangeEnd, mSteps);
    const long long a = mRecord->mAAMin.GetInt(), b = mRecord->mAAMax.GetInt();
    double lo = 0.0, hi = 1.0;
    switch (mRecord->mTicMode.GetInt()) {
    case 0:
        lo = static_cast<double>(a);
        hi = static_cast<double>(b);
        break;
    case 1: {
        const double sub = REQUIRE_GLOBAL(gTimeCtrl).GetSubFrameMax();
        lo = static_cast<double>(a) * sub;
        hi = static_cast<double>(b) * sub;
        break;
    }
    case 2:
        lo = mVisibleStart;
        hi = mVisibleEnd;
        break;
    case 3: {
        // The curve's data values over the visible part of its input.
        double dataLo = 0.0, dataHi = 1.0;
        // Without a data range the ticks of the last Compute stay in place, as they do for an
        // unknown mode.
        if (!mEditor->GetDataRange(dataLo, dataHi)) return;
        // Here a and b count in 1024ths of the data span: with data from -1 to 1, a = 256 and b =
        // 768 label -0.5 to 0.5.
        lo = dataLo + (dataHi - dataLo) * static_cast<double>(a) / 1024.0;
        hi = dataLo + (dataHi - dataLo) * static_cast<double>(b) / 1024.0;
        break;
    }
    default:
        return;
    }
    Compute(GetClientSize(), static_cast<float>(lo), static_cast<float>(hi));
}

void GraphEditorTics_cls::Draw(wxDC& dc) {
    if (vertical)
        Compute(GetClientSize(), static_cast<float>(mLo), static_cast<float>(mHi));
    else
        UpdateRange();
    DrawLabels(dc, true, false, 1);
    if (!vertical && !mNormalised) DrawCurrentTime(dc, 0);
}

void GraphEditorTics_cls::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

void GraphEditorTics_cls::OnMouse(wxMouseEvent& event) {
    // Capture keeps the drag alive outside the ruler. It is handled before the mMouseOff test, so
    // a button release still frees the mouse when the ruler is switched off during a drag.
    if (event.ButtonDown() && !HasCapture()) CaptureMouse();
    if (event.ButtonUp() && HasCapture()) ReleaseMouse();
    if (mMouseOff) {
        event.Skip();
        return;
    }
    MouseState::Capture(mMouse, event, true);
    const wxPoint current = event.GetPosition();
    // A press restarts the measurement, so the first drag step counts from the pressed point and
    // not from an older position.
    if (event.ButtonDown()) mPrevious = current;
    const int h = GetClientSize().y;
    const float dy = RulerDeviceY(current.y, h) - RulerDeviceY(mPrevious.y, h);
    double lo = mLo, hi = mHi;
    if (vertical && event.Dragging()) {
        if (MatchGyrationBinding(mMouse)) {
            PanRange(lo, hi, dy);
        } else if (MatchZoomBinding(mMouse)) {
            // A step of dy = 0.1 gives a = 0.3 and so a zoom factor of 1.06; the preference swaps
            // the direction.
            double a = static_cast<double>(dy) * 3.0;
            if (REQUIRE_GLOBAL(gMousePreference).mZoomInvert.GetInt() == 1) a = -a;
            ZoomRange(lo, hi, a);
        }
    }
    mPrevious = current;
    if (lo != mLo || hi != mHi) {
        mLo = lo;
        mHi = hi;
        Refresh(false);
        mEditor->RefreshStrips();
    }
    event.Skip();
}
