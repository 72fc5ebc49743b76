/*
 * Paints a tick ruler and turns a left press on it into a time change. Painting and clicking both
 * start from PrepareAxis, so pointer positions are mapped with the current geometry. Draw picks
 * the label range by tick mode, then Compute runs before DrawLabels and DrawCurrentTime.
 */
#include "timeline/clstimelinetics.h"

#include <wx/dcbuffer.h>

#include "core/clsrequire.h"
#include "param/clstimectrl.h"
#include "timeline/clsaactrl.h"

// clang-format off
wxBEGIN_EVENT_TABLE(TimelineTics_cls, TimelineBase_cls)
    EVT_PAINT(TimelineTics_cls::OnPaint)
    EVT_MOUSE_EVENTS(TimelineTics_cls::OnMouse)
wxEND_EVENT_TABLE()
// clang-format on

TimelineTics_cls::TimelineTics_cls(wxWindow* parent, wxPanelEX* owner, AACtrl_cls* record)
    : Tics_cls(false), TimelineBase_cls(parent, owner, record, TLStripKind_Ruler, wxSize(-1, 16)) {
    mRightMargin = 18;
    marginLeft = 6;
    marginRight = 18;
    SetMinSize(wxSize(-1, 16));
}

void TimelineTics_cls::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

void TimelineTics_cls::PrepareAxis() {
    UpdateGeometry();
    SetVisibleRange(mRangeStart, mRangeEnd, mSteps);
}

void TimelineTics_cls::Draw(wxDC& dc) {
    PrepareAxis();
    double lo = mVisibleStart, hi = mVisibleEnd;
    const long long a = mRecord->mAAMin.GetInt(), b = mRecord->mAAMax.GetInt();
    switch (mRecord->mTicMode.GetInt()) {
    case 0:
        lo = static_cast<double>(a);
        // The end is kept at least one frame past the start: 10 to 10 becomes 10 to 11.
        hi = static_cast<double>(b > a ? b : a + 1);
        break;
    case 1: {
        // Frame limits are scaled to sub-frame units, so frames 10 to 20 with 4 sub-frames run
        // from 40 to 80.
        const double sub = REQUIRE_GLOBAL(gTimeCtrl).GetSubFrameMax();
        lo = static_cast<double>(a) * sub;
        hi = static_cast<double>(b > a ? b : a + 1) * sub;
        break;
    }
    default:
        break;
    }
    Compute(wxSize(mWidth, mHeight), static_cast<float>(lo), static_cast<float>(hi));
    DrawLabels(dc, true, false, 1);
    DrawCurrentTime(dc, 0);
}

void TimelineTics_cls::OnMouse(wxMouseEvent& event) {
    if (event.LeftDown()) {
        PrepareAxis();
        mMouseX = event.GetX();
        mMouseY = event.GetY();
        if (IsUsable(0) && !mNormalised) {
            MouseToDragValue();
            CommitTimeSlider();
            RefreshOwner();
        }
    }
    event.Skip();
}
