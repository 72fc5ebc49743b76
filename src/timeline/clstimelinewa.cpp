/*
 * Draws the work-area band, its handles and the time slider with a label, and commits a drag when
 * the left button goes up. Draw stores the handle rectangles along with the icons it paints, and
 * clears them when the strip has no usable range. OnMouse refreshes the axis, lets OnMouseCommon
 * handle the event, then writes the drag value to the time control according to mDragMode.
 */
#include "timeline/clstimelinewa.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include "core/clsrequire.h"
#include "core/clsundohistory.h"
#include "param/clscolorprovider.h"
#include "param/clstimectrl.h"
#include "timeline/clsaactrl.h"

// clang-format off
wxBEGIN_EVENT_TABLE(TimelineWA_cls, TimelineBase_cls)
    EVT_PAINT(TimelineWA_cls::OnPaint)
    EVT_MOUSE_EVENTS(TimelineWA_cls::OnMouse)
wxEND_EVENT_TABLE()
// clang-format on

TimelineWA_cls::TimelineWA_cls(wxWindow* parent, wxPanelEX* owner, AACtrl_cls* record)
    : TimelineBase_cls(parent, owner, record, TLStripKind_WorkArea, wxSize(-1, 23)) {
    SetMinSize(wxSize(-1, 23));
    mSliderIcon = wxArtProvider::GetBitmap("wxART_TIMESLIDER", "wxART_OTHER_C");
    mStartIcon = wxArtProvider::GetBitmap("wxART_MIN", "wxART_OTHER_C");
    mEndIcon = wxArtProvider::GetBitmap("wxART_MAX", "wxART_OTHER_C");
    mRegionIcon = wxArtProvider::GetBitmap("wxART_REGION", "wxART_OTHER_C");
    // The memory DC needs a selected bitmap before Draw can measure the label text with it.
    mMeasureDC.SelectObject(mMeasureBitmap);
}

TimelineWA_cls::~TimelineWA_cls() {
    // The bitmap is released from the DC before either member is destroyed.
    mMeasureDC.SelectObject(wxNullBitmap);
}

void TimelineWA_cls::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

void TimelineWA_cls::PrepareAxis() {
    UpdateGeometry();
    SetVisibleRange(mRangeStart, mRangeEnd, mSteps);
}

// Mode 1 gives a running sub-frame index and mode 2 a time; other modes print the frame alone and
// ignore subFrame.
wxString TimelineWA_cls::LabelText(int frame, int subFrame) const {
    const TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    switch (mRecord->mTicMode.GetInt()) {
    case 1:
        return wxString::Format("%d", time.SubFrameIndex(frame, subFrame));
    case 2:
        return wxString::Format("%g", time.FrameToTime(frame, subFrame, 0));
    default:
        return wxString::Format("%d", frame);
    }
}

namespace {
void DrawIcon(wxDC& dc, const wxBitmap& bmp, int x, int y) {
    if (bmp.IsOk()) dc.DrawBitmap(bmp, x, y, true);
}
} // namespace

void TimelineWA_cls::Draw(wxDC& dc) {
    dc.SetBackground(wxBrush(wxColour(216, 216, 216)));
    dc.Clear();
    PrepareAxis();
    DrawWorkArea(dc);
    DrawCurrentTime(dc, 0);
    if (!IsUsable(0)) {
        // No handle to hit either, until the range has a span again.
        mSliderRect = mStartRect = mEndRect = mRegionRect = wxRect();
        return;
    }
    // Offsets turn a time's x into the icon's left edge. The 15 pixel slider is centred: x 100
    // puts it at 93 to 107. The 6 pixel start handle ends on its time, while the end handle begins
    // on its own.
    HandleX h{TimeToX(mWAStart, 0) - 5, TimeToX(mWAEnd, 0), TimeToX(mWAMid, 0) - 11,
              TimeToX(mCurrentTime, 0) - 7};
    // This comes before the positions are read from h; p places the label while the mouse is
    // captured.
    int p = PlaceDraggedHandle(h, 7, h.slider);
    const int M = h.end, u = h.start, t = h.region, o = h.slider;
    DrawIcon(dc, mRegionIcon, t, 16);
    DrawIcon(dc, mStartIcon, u, 1);
    DrawIcon(dc, mEndIcon, M, 1);
    DrawIcon(dc, mSliderIcon, o, 4);
    mRegionRect = wxRect(t, 16, 16, 8);
    mSliderRect = wxRect(o, 4, 15, 18);
    mStartRect = wxRect(u, 1, 6, 22);
    mEndRect = wxRect(M, 1, 6, 22);

    int frame = mFrameCurrent;
    if (HasCapture()) {
        frame = mDragValue;
        dc.SetTextForeground(*wxRED);
    } else {
        p = o;
        dc.SetTextForeground(REQUIRE_GLOBAL(gColorProvider).GetColour("TextWeak"));
    }
    const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    dc.SetFont(font);
    mMeasureDC.SetFont(font);
    const wxString text = LabelText(frame, mSubFrameCurrent);
    // Past 70% of the width the label moves to the slider's left. At width 200 the limit is 140: p
    // 120 draws it from 135, p 130 makes it end near 131.
    if (p + 15 > 0.7 * mWidth)
        dc.DrawText(text, p - mMeasureDC.GetTextExtent(text).x + 1, 0);
    else
        dc.DrawText(text, p + 15, 0);
}

// Start and end may meet on the same frame but not cross.
void TimelineWA_cls::ClampDrag() {
    const TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    switch (mDragMode) {
    case TLDragMode_Start:
        mDragValue = std::min(mDragValue, time.GetWAMax());
        break;
    case TLDragMode_End:
        mDragValue = std::max(mDragValue, time.GetWAMin());
        break;
    case TLDragMode_Region:
        ClampRegionDrag();
        break;
    default:
        break;
    }
}

void TimelineWA_cls::OnMouse(wxMouseEvent& event) {
    PrepareAxis();
    OnMouseCommon(event);
    if (event.LeftUp() && mDragMode != TLDragMode_None) {
        TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
        switch (mDragMode) {
        case TLDragMode_Slider:
            CommitTimeSlider();
            break;
        case TLDragMode_Start:
            time.SetWAMin(mDragValue);
            break;
        case TLDragMode_End:
            time.SetWAMax(mDragValue);
            break;
        // The drag value lies between the two halves: 50 with halves 10 and 11 sets 40 to 61. Both
        // limits are set inside one undo block.
        case TLDragMode_Region: {
            UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
            history.OpenBlock("TimeWARegion");
            time.SetWAMin(mDragValue - mRecord->mLeftHalf);
            time.SetWAMax(mDragValue + mRecord->mRightHalf);
            history.CloseBlock("TimeWARegion");
            break;
        }
        default:
            break;
        }
        // Ending the drag comes last because the switch above still reads mDragMode and the drag
        // value.
        EndDrag();
        RefreshOwner();
    } else if (event.LeftUp())
        EndDrag();
    event.Skip();
}
