/*
 * Draws a narrow strip whose axis is the whole scene and lets the mouse move the visible range and
 * the current time on it. Draw places the handles and stores their rectangles; OnMouse hands the
 * event to the base class, which tests those rectangles and turns the pointer into mDragValue,
 * limited by ClampDrag. Range handles write to the shared record while they move, but the time
 * slider is committed once, on release.
 */
#include "timeline/clstimelineaa.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include "timeline/clsaactrl.h"

// clang-format off
wxBEGIN_EVENT_TABLE(TimelineAA_cls, TimelineBase_cls)
    EVT_PAINT(TimelineAA_cls::OnPaint)
    EVT_MOUSE_EVENTS(TimelineAA_cls::OnMouse)
wxEND_EVENT_TABLE()
// clang-format on

TimelineAA_cls::TimelineAA_cls(wxWindow* parent, wxPanelEX* owner, AACtrl_cls* record)
    : TimelineBase_cls(parent, owner, record, TLStripKind_Range, wxSize(-1, 16)) {
    SetMinSize(wxSize(-1, 16));
    mSliderIcon = wxArtProvider::GetBitmap("wxART_TIMESLIDER_SMALL", "wxART_OTHER_C");
    mStartIcon = wxArtProvider::GetBitmap("wxART_MIN_SMALL", "wxART_OTHER_C");
    mEndIcon = wxArtProvider::GetBitmap("wxART_MAX_SMALL", "wxART_OTHER_C");
    mRegionIcon = wxArtProvider::GetBitmap("wxART_REGION", "wxART_OTHER_C");
}

void TimelineAA_cls::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

namespace {
void DrawIcon(wxDC& dc, const wxBitmap& bmp, int x, int y) {
    if (bmp.IsOk()) dc.DrawBitmap(bmp, x, y, true);
}
} // namespace

void TimelineAA_cls::Draw(wxDC& dc) {
    dc.SetBackground(wxBrush(wxColour(216, 216, 216)));
    dc.Clear();
    UpdateGeometry();
    // Comes after UpdateGeometry, which sets mSteps, and before the first TimeToX, which needs the
    // axis in place.
    SetVisibleRange(0.0, 1.0, mSteps);
    DrawWorkArea(dc);
    DrawCurrentTime(dc, 0);
    if (!IsUsable(0)) return;
    // The start icon ends on its time and the end icon begins on it: at pixel 100 they cover 95 to
    // 100 and 100 to 105.
    HandleX h{TimeToX(mRangeStart, 0) - 5, TimeToX(mRangeEnd, 0), TimeToX(mRangeMid, 0) - 11,
              TimeToX(mCurrentTime, 0) - 4};
    const int l = PlaceDraggedHandle(h, 4, 0);
    const int g = h.end, t = h.start, m = h.region, o = h.slider;
    DrawIcon(dc, mRegionIcon, m, 9);
    DrawIcon(dc, mStartIcon, t, 1);
    DrawIcon(dc, mEndIcon, g, 1);
    mRegionRect = wxRect(m, 9, 16, 8);
    mStartRect = wxRect(t, 1, 6, 15);
    mEndRect = wxRect(g, 1, 6, 15);
    if (!mNormalised) {
        DrawIcon(dc, mSliderIcon, o, 2);
        mSliderRect = wxRect(o, 2, 9, 11);
    }
    if (HasCapture()) {
        dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
        dc.SetTextForeground(*wxRED);
        const wxString text = wxString::Format("%d", mDragValue);
        // Past 70% of the width the number moves to the left of the handle: on a 1000 pixel strip,
        // 600 puts it at 615 and 800 at 775.
        dc.DrawText(text, l > 0.7 * mWidth ? l - 25 : l + 15, 0);
    }
}

// Keeps at least one step between the ends: with the end at 100, a start dragged to 120 becomes
// 99.
void TimelineAA_cls::ClampDrag() {
    const long long lo = mRecord->mAAMin.GetInt(), hi = mRecord->mAAMax.GetInt();
    switch (mDragMode) {
    case TLDragMode_Start:
        mDragValue = static_cast<int>(std::min<long long>(mDragValue, hi - 1));
        break;
    case TLDragMode_End:
        mDragValue = static_cast<int>(std::max<long long>(mDragValue, lo + 1));
        break;
    case TLDragMode_Region:
        ClampRegionDrag();
        break;
    default:
        break;
    }
}

void TimelineAA_cls::OnMouse(wxMouseEvent& event) {
    // The axis of this strip is the whole scene.
    UpdateGeometry();
    SetVisibleRange(0.0, 1.0, mSteps);
    OnMouseCommon(event);
    const auto applyRange = [this] {
        if (mDragMode == TLDragMode_Start)
            SetRangeMin();
        else if (mDragMode == TLDragMode_End)
            SetRangeMax();
        else if (mDragMode == TLDragMode_Region)
            MoveRangeTo();
    };
    if (event.LeftUp()) {
        if (mDragMode == TLDragMode_Slider)
            CommitTimeSlider();
        else
            applyRange();
        // Last, because EndDrag clears mDragMode, which the choice above reads.
        EndDrag();
        Refresh(false);
    } else if (event.Dragging())
        applyRange();
    event.Skip();
}
