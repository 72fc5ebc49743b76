/*
 * Paints the linked colour curve as narrow columns of colour across the editor's visible input
 * window, or a "Not Defined" box when no curve is linked. UpdateIfChanged compares a text
 * signature of the curve, display mode and window with the last one and asks for a repaint only
 * when they differ; Paint then draws and records what it showed. Both bring the geometry and
 * visible range up to date before building the signature, because it reads the window bounds.
 */
#include "timeline/clsgraphcolorcurve.h"

#include <wx/brush.h>
#include <wx/dcbuffer.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/pen.h>
#include <wx/settings.h>

#include "core/clscommandids.h"
#include "core/clsrequire.h"
#include "param/clscolorprovider.h"
#include "param/clsparamgroup.h"
#include "sceneobj/object/clscolorcurve.h"
#include "timeline/clscolorcurveeditor.h"

// clang-format off
wxBEGIN_EVENT_TABLE(GraphColorCurve_cls, TimelineBase_cls)
    EVT_PAINT(GraphColorCurve_cls::OnPaint)
    EVT_SIZE(GraphColorCurve_cls::OnStripSize)
    EVT_RIGHT_DOWN(GraphColorCurve_cls::OnRightDown)
wxEND_EVENT_TABLE()
// clang-format on

namespace {
wxColour Theme(const char* name) {
    return REQUIRE_GLOBAL(gColorProvider).GetColour(name);
}
} // namespace

GraphColorCurve_cls::GraphColorCurve_cls(ColorCurveEditor_cls* editor)
    : TimelineBase_cls(editor, editor, editor, TLStripKind_Ruler, wxSize(-1, kHeight)), mEditor(editor) {
    SetMinSize(wxSize(-1, kHeight));
    mNormalised = true;
}

// The visible range must be current before this call. The strip width is left out because
// OnStripSize requests its own repaint.
wxString GraphColorCurve_cls::Signature(ColorCurve_cls& curve) {
    return curve.GetRevisionText() +
           wxString::Format("%d", static_cast<int>(mEditor->mColorCurveMode.GetInt())) +
           wxString::Format("%g%g", mVisibleStart, mVisibleEnd);
}

void GraphColorCurve_cls::UpdateIfChanged() {
    ColorCurve_cls* curve = mEditor->GetLinkedCurve();
    if (!curve) {
        // mPaintedCurve turns false once "Not Defined" has been painted, which stops further
        // refreshes. Clearing the signature makes a curve that is linked again repaint even if its
        // state is unchanged.
        if (mPaintedCurve) {
            mSignature.clear();
            Refresh(false);
        }
        return;
    }
    UpdateGeometry();
    SetVisibleRange(mRangeStart, mRangeEnd, mSteps);
    const wxString signature = Signature(*curve);
    if (signature != mSignature) {
        mSignature = signature;
        Refresh(false);
    }
}

void GraphColorCurve_cls::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Paint(dc);
}

void GraphColorCurve_cls::Paint(wxDC& dc) {
    UpdateGeometry();
    SetVisibleRange(mRangeStart, mRangeEnd, mSteps);
    const double s = mVisibleStart, e = mVisibleEnd;
    ColorCurve_cls* curve = mEditor->GetLinkedCurve();
    mPaintedCurve = curve != nullptr;
    dc.SetBackground(wxBrush(Theme("BasePanel")));
    dc.Clear();
    if (!curve) {
        mPaintedSignature.clear();
        const wxColour weak = Theme("TextWeak");
        dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
        dc.SetTextForeground(weak);
        const wxString text = "Not Defined";
        dc.DrawText(text, (mWidth - dc.GetTextExtent(text).x) / 2, 4);
        dc.SetPen(wxPen(weak, 1));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        const int x0 = TimeToX(0.0, 0), x1 = TimeToX(1.0, 0);
        dc.DrawRectangle(x0, 0, x1 - x0, 24);
        return;
    }
    mPaintedSignature = Signature(*curve);
    const long long mode = mEditor->mColorCurveMode.GetInt();
    // An unknown mode leaves just the cleared background. Returning before CacheTangents keeps
    // that call paired with ClearTangentCache below.
    if (mode != 0 && mode != 1) return;
    curve->CacheTangents();
    const int n = mWidth - mLeftMargin - mRightMargin;
    for (int i = 0; i < n; ++i) {
        // A column takes the colour at its left edge: with n = 200 and a window of 0 to 1, column
        // 50 spans 0.25 to 0.255 and is sampled at 0.25.
        const double t0 = s + (e - s) * i / n;
        const double t1 = s + (e - s) * (i + 1) / n;
        const int x0 = TimeToX(t0, 0);
        const int w = TimeToX(t1, 0) - x0;
        if (w <= 0) continue;
        double alpha = 1.0;
        const wxColour colour = curve->EvaluateColour(t0, &alpha, false);
        dc.SetPen(*wxTRANSPARENT_PEN);
        if (mode == 0) {
            dc.SetBrush(wxBrush(colour));
            dc.DrawRectangle(x0, 0, w, 24);
            continue;
        }
        // The square index comes from the x position, 14 pixels to a square, and the lower row
        // takes the opposite grey: x0 = 30 gives k = 2, so 98 above and 162 below.
        const int k = x0 / kChecker;
        const int g1 = 98 + 64 * (k % 2), g2 = 98 + 64 * ((k + 1) % 2);
        dc.SetBrush(wxBrush(MixColour(wxColour(g1, g1, g1), colour, alpha)));
        dc.DrawRectangle(x0, 0, w, 12);
        dc.SetBrush(wxBrush(MixColour(wxColour(g2, g2, g2), colour, alpha)));
        dc.DrawRectangle(x0, 12, w, 12);
    }
    curve->ClearTangentCache();
}

void GraphColorCurve_cls::OnStripSize(wxSizeEvent& event) {
    mWidth = event.GetSize().x;
    mHeight = event.GetSize().y;
    Refresh(true);
    event.Skip();
}

void GraphColorCurve_cls::OnRightDown(wxMouseEvent& event) {
    wxMenu menu;
    menu.Append(CommandId::kCopyColourCurve, _("Copy Color Curve"));
    menu.Append(CommandId::kPasteColourCurve, _("Paste Color Curve"));
    PopupMenu(&menu, event.GetPosition());
}
