/*
 * Paints the navigator slider with its number and stores a finished slider drag in the editor's
 * mNaviCurrent. While the slider is dragged its position comes from the shared record mRecord, and
 * the setting keeps its old value. The left button release writes the dragged time to the setting,
 * ends the drag and then refreshes the strip and its owner.
 */
#include "timeline/clsgraphnavicurrent.h"

#include <cmath>

#include <wx/artprov.h>
#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include "core/clsnumtext.h"
#include "core/clsrequire.h"
#include "param/clscolorprovider.h"
#include "param/clstimectrl.h"
#include "timeline/clsaactrl.h"
#include "timeline/clseditorbase.h"

// clang-format off
wxBEGIN_EVENT_TABLE(GraphNaviCurrent_cls, TimelineBase_cls)
    EVT_PAINT(GraphNaviCurrent_cls::OnPaint)
    EVT_MOUSE_EVENTS(GraphNaviCurrent_cls::OnMouse)
wxEND_EVENT_TABLE()
// clang-format on

GraphNaviCurrent_cls::GraphNaviCurrent_cls(EditorBase_cls* editor)
    : TimelineBase_cls(editor, editor, editor, TLStripKind_Navigator, wxSize(-1, 23)), mEditor(editor) {
    SetMinSize(wxSize(-1, 23));
    mSliderIcon = wxArtProvider::GetBitmap("wxART_NAVISLIDER", "wxART_OTHER_C");
    // The memory DC needs a selected bitmap before it can measure text; Draw uses it only for the
    // label's width.
    mMeasure.SelectObject(mMeasureBitmap);
}

GraphNaviCurrent_cls::~GraphNaviCurrent_cls() {
    // Detaches the bitmap while both members still exist, since a bitmap should not be destroyed
    // while selected into a DC.
    mMeasure.SelectObject(wxNullBitmap);
}

void GraphNaviCurrent_cls::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

void GraphNaviCurrent_cls::Draw(wxDC& dc) {
    dc.SetBackground(wxBrush(wxColour(216, 216, 216)));
    dc.Clear();
    // Set first because both the current time mark and the unit of the label depend on it.
    mNormalised = mEditor->IsColorCurveEditor();
    UpdateGeometry();
    SetVisibleRange(mRangeStart, mRangeEnd, mSteps);
    if (!mNormalised) DrawCurrentTime(dc, 0);
    const int usable = mWidth - mLeftMargin - mRightMargin;
    const double span = mVisibleEnd - mVisibleStart;
    const bool sliding = mRecord->mDragKind == TLDragKind_NavigatorSlider;
    const double p = sliding ? mRecord->mDragTime : mEditor->mNaviCurrent.GetDouble();
    const double rel = span > 0 ? (p - mVisibleStart) / span : 0.0;
    // With 200 usable pixels, a left margin of 6 and rel = 0.5, x is 106 - 7 = 99, which centres
    // the 15 pixel slider on 106. The clamp keeps a position far outside a narrow visible range
    // within what an int can hold.
    const int x = static_cast<int>(std::min(std::max(usable * rel + mLeftMargin, -1e6), 1e6)) - 7;
    if (mSliderIcon.IsOk()) dc.DrawBitmap(mSliderIcon, x, 4, true);
    mSliderRect = wxRect(x, 4, 15, 18);

    unsigned long label = 0;
    if (HasCapture()) {
        label = static_cast<unsigned long>(std::max(mDragValue, 0));
        dc.SetTextForeground(*wxWHITE);
    } else {
        // Negative positions become 0 before the unsigned cast. A position of 0.5 reads 512 in a
        // colour curve editor, rounded to the nearest 1024th; elsewhere it is a frame number
        // rounded down, 50 for a frame maximum of 101.
        const double navi = std::max(mEditor->mNaviCurrent.GetDouble(), 0.0);
        label = mNormalised
                    ? static_cast<unsigned long>(std::floor(navi * 1024 + 0.5))
                    : static_cast<unsigned long>(std::floor(navi * REQUIRE_GLOBAL(gTimeCtrl).GetFrameMax()));
        dc.SetTextForeground(REQUIRE_GLOBAL(gColorProvider).GetColour("TextWeak"));
    }
    const wxString text = wxString::Format("%lu", label);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    mMeasure.SetFont(dc.GetFont());
    const int textWidth = mMeasure.GetTextExtent(text).x;
    // The label moves to the left of the slider once the slider's right edge passes 70% of the
    // width: at width 200 and x = 130, 145 exceeds 140 and the text ends at 131.
    const int textX = (x + 15 > mWidth * 0.7) ? x + 1 - textWidth : x + 15;
    dc.DrawText(text, textX, 0);
}

void GraphNaviCurrent_cls::OnMouse(wxMouseEvent& event) {
    // Read before OnMouseCommon, so the release test below does not depend on what that call does
    // to mDragMode.
    const bool wasSliding = mDragMode == TLDragMode_Slider;
    OnMouseCommon(event);
    if (event.LeftUp() && wasSliding) {
        // The dragged time has to be read from the record before EndDrag closes the drag.
        mEditor->mNaviCurrent.SetValue(wxString(NumText::FormatG(mRecord->mDragTime)));
        EndDrag();
        Refresh(false);
        RefreshOwner();
    }
    event.Skip();
}
