#include "timeline/clstimelinebase.h"

#include <algorithm>
#include <cmath>

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>

#include "core/clsapphooks.h"
#include "core/clsrequire.h"
#include "core/clsundohistory.h"
#include "panel/clswxpanelex.h"
#include "param/clstimechangenotice.h"
#include "param/clstimectrl.h"
#include "platform/clsplatform.h"
#include "timeline/clsaactrl.h"

// clang-format off
wxBEGIN_EVENT_TABLE(TimelineBase_cls, wxPanel)
    EVT_SIZE(TimelineBase_cls::OnSize)
    EVT_MOUSE_CAPTURE_LOST(TimelineBase_cls::OnCaptureLost)
wxEND_EVENT_TABLE()
// clang-format on

namespace {
// Shows the scene at a time without recording it, as playback steps do: the
// views, pages and editors follow through the time refresh.
void ShowSceneAt(int frame, int subFrame) {
    TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    if (time.GetFrameCurrent() == frame && time.GetSubFrameCurrent() == subFrame) return;
    time.mFrameCurrent.SetInt(frame);
    time.mSubFrameCurrent.SetInt(subFrame);
    REQUIRE_GLOBAL(gTimeChangeNotice).NoteTimeChange();
    AppHooks::PostRequest(TimeCtrl::kTimeRefresh);
}
} // namespace

TimelineBase_cls::TimelineBase_cls(wxWindow* parent, wxPanelEX* owner, AACtrl_cls* record, int stripKind,
                                   const wxSize& size)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      mOwner(owner), mRecord(record) {
    mWidth = size.x > 0 ? size.x : 0;
    mHeight = size.y > 0 ? size.y : 0;
    InitPanel(stripKind);
}

TimelineBase_cls::~TimelineBase_cls() = default;

void TimelineBase_cls::InitPanel(int stripKind) {
    Platform::SetDrawnBackground(*this, wxColour(216, 216, 216));
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    mStripKind = stripKind;
}

void TimelineBase_cls::OnSize(wxSizeEvent& event) {
    mWidth = event.GetSize().x;
    mHeight = event.GetSize().y;
    event.Skip();
}

void TimelineBase_cls::RefreshOwner() {
    if (mOwner) mOwner->DispatchRefresh("ALL");
}

void TimelineBase_cls::UpdateGeometry() {
    const TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    const AACtrl_cls& rec = *mRecord;
    if (mNormalised) {
        mFrameCurrent = 0;
        mSubFrameCurrent = 0;
        mSteps = 1024;
        mCurrentTime = 0.0;
        const long long lo = rec.mAAMin.GetInt(), hi = rec.mAAMax.GetInt();
        mRangeStart = static_cast<float>(lo) / 1024.0f;
        mRangeEnd = static_cast<float>(hi) / 1024.0f;
        mRangeMid = static_cast<float>(lo + hi) * 0.5f / 1024.0f;
        mWAStart = 0.0f;
        mWAEnd = 1.0f;
        mWAMid = rec.GetWorkAreaMid();
    } else {
        mFrameCurrent = time.GetFrameCurrent();
        mSteps = time.GetFrameMax();
        mSubFrameCurrent = time.GetSubFrameCurrent();
        mCurrentTime = rec.mDragKind == TLDragKind_TimeSlider ? rec.mDragTime : time.GetCurrentTime(false);
        const long long lo = rec.mAAMin.GetInt(), hi = rec.mAAMax.GetInt();
        mRangeStart = time.FrameToTime(static_cast<int>(lo), 0, 0);
        mRangeEnd = time.FrameToTime(static_cast<int>(hi), 0, 0);
        mRangeMid = time.FrameToTime(static_cast<int>((lo + hi) / 2), 0, 0);
        const double n = mSteps;
        if (rec.mDragKind == TLDragKind_WorkAreaStart)
            mWAStart = static_cast<float>(rec.mDragTime);
        else if (rec.mDragKind == TLDragKind_WorkAreaRegion)
            mWAStart = static_cast<float>(rec.mDragTime - rec.mLeftHalf / n);
        else
            mWAStart = static_cast<float>(time.GetWorkAreaStartTime());
        if (rec.mDragKind == TLDragKind_WorkAreaEnd)
            mWAEnd = static_cast<float>(rec.mDragTime);
        else if (rec.mDragKind == TLDragKind_WorkAreaRegion)
            mWAEnd = static_cast<float>(rec.mRightHalf / n + rec.mDragTime);
        else
            mWAEnd = static_cast<float>(time.GetWorkAreaEndTime());
        mWAMid = rec.GetWorkAreaMid();
    }
}

void TimelineBase_cls::MouseToDragValue() {
    double t = XToTime(mMouseX, 0);
    if (mNormalised)
        t = std::floor(t * 1024.0 + 0.5) / 1024.0;
    else
        t = REQUIRE_GLOBAL(gTimeCtrl).QuantizeTime(t, 0);
    t = std::min(std::max(t, 0.0), 1.0);
    const int n = std::max(mSteps, 1);
    mDragValue = static_cast<int>(n * t + 0.5);
    ClampDrag();
    mDraggedTime = static_cast<double>(mDragValue) / n;
}

bool TimelineBase_cls::HitTest() {
    mDragMode = TLDragMode_None;
    MouseToDragValue();
    mRecord->mDragTime = mDraggedTime;
    const wxPoint p(mMouseX, mMouseY);
    if (mSliderRect.Contains(p))
        mDragMode = TLDragMode_Slider;
    else if (mStartRect.Contains(p))
        mDragMode = TLDragMode_Start;
    else if (mEndRect.Contains(p))
        mDragMode = TLDragMode_End;
    else if (mRegionRect.Contains(p))
        mDragMode = TLDragMode_Region;
    if (mDragMode == TLDragMode_Region) mRecord->BeginRegionDrag(mStripKind);
    if (mDragMode == TLDragMode_Slider)
        mRecord->mDragKind =
            mStripKind == TLStripKind_Navigator ? TLDragKind_NavigatorSlider : TLDragKind_TimeSlider;
    else if (mStripKind == TLStripKind_WorkArea && mDragMode == TLDragMode_Start)
        mRecord->mDragKind = TLDragKind_WorkAreaStart;
    else if (mStripKind == TLStripKind_WorkArea && mDragMode == TLDragMode_End)
        mRecord->mDragKind = TLDragKind_WorkAreaEnd;
    else if (mStripKind == TLStripKind_WorkArea && mDragMode == TLDragMode_Region)
        mRecord->mDragKind = TLDragKind_WorkAreaRegion;
    return mDragMode != TLDragMode_None;
}

void TimelineBase_cls::OnMouseCommon(wxMouseEvent& event) {
    mMouseX = event.GetX();
    mMouseY = event.GetY();
    // An empty axis maps every pixel to one time: drags would mean nothing.
    if (!IsUsable(0)) return;
    if (event.LeftDown() && HitTest()) {
        if (!HasCapture()) CaptureMouse();
        if (mDragMode == TLDragMode_Slider && mRecord->mDragKind == TLDragKind_TimeSlider && !mNormalised) {
            const TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
            mScrubbing = true;
            mScrubFromFrame = time.GetFrameCurrent();
            mScrubFromSubFrame = time.GetSubFrameCurrent();
        }
    }
    if (event.Dragging()) {
        // Only where the pointer is now matters. While a slow draw holds the
        // program, the toolkit keeps one motion for all the moves made
        // meanwhile, at the first move's place, and lets the next one through
        // only once the pointer has been asked for: asking here takes the
        // latest place and keeps the marker with the hand.
        mMouseX = ScreenToClient(wxGetMousePosition()).x;
        MouseToDragValue();
        if (mRecord->mDragKind != TLDragKind_None && mDraggedTime != mRecord->mDragTime) {
            mRecord->mDragTime = mDraggedTime;
            if (mScrubbing) ScrubTo(mDragValue);
            RefreshOwner();
        }
    } else if (event.LeftUp() && mDragMode != TLDragMode_None) {
        // The release commits the frame under the pointer where the button
        // went up, whatever motions were handled before it.
        MouseToDragValue();
        mRecord->mDragTime = mDraggedTime;
    }
}

void TimelineBase_cls::ScrubTo(int frame) {
    // Back on the frame where the drag began, the scene shows its own time
    // again, sub-frame included, as the release will leave it.
    if (frame == mScrubFromFrame)
        ShowSceneAt(mScrubFromFrame, mScrubFromSubFrame);
    else
        ShowSceneAt(frame, 0);
}

void TimelineBase_cls::OnCaptureLost(wxMouseCaptureLostEvent&) {
    if (mDragMode == TLDragMode_None) return;
    // A scrub cut off (a grab, a popup, a window switch) ends as a release
    // on the frame the pointer was last seen over, which the views already
    // show: the user keeps what was on screen, and one step records it.
    if (mScrubbing) CommitTimeSlider();
    EndDrag();
    RefreshOwner();
}

void TimelineBase_cls::EndDrag() {
    if (mScrubbing) {
        mScrubbing = false;
        ShowSceneAt(mScrubFromFrame, mScrubFromSubFrame);
    }
    if (HasCapture()) ReleaseMouse();
    SetCursor(wxNullCursor);
    mDragMode = TLDragMode_None;
    mRecord->mDragKind = TLDragKind_None;
}

void TimelineBase_cls::CommitTimeSlider() {
    TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    // The scrub showed the scene unrecorded: back to where it began, so the
    // step below records the whole move, or nothing on the starting frame.
    if (mScrubbing) {
        mScrubbing = false;
        ShowSceneAt(mScrubFromFrame, mScrubFromSubFrame);
    }
    if (mDragValue == time.GetFrameCurrent()) return;
    if (time.GetSubFrameCurrent() != 0) {
        UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
        history.OpenBlock("MoveTimeSlider");
        time.SetFrameCurrent(mDragValue);
        time.SetSubFrameCurrent(0);
        history.CloseBlock("MoveTimeSlider");
    } else
        time.SetFrameCurrent(mDragValue);
}

void TimelineBase_cls::SetRangeMin() {
    mRecord->mAAMin.SetInt(mDragValue);
    RefreshOwner();
}

void TimelineBase_cls::SetRangeMax() {
    mRecord->mAAMax.SetInt(mDragValue);
    RefreshOwner();
}

void TimelineBase_cls::MoveRangeTo() {
    const long long width = mRecord->mAAMax.GetInt() - mRecord->mAAMin.GetInt();
    const long long h = std::max<long long>(width, 2) / 2;
    mRecord->mAAMin.SetInt(std::max<long long>(0, mDragValue - h));
    mRecord->mAAMax.SetInt(std::min<long long>(mSteps, mDragValue + h));
    RefreshOwner();
}

void TimelineBase_cls::DrawWorkArea(wxDC& dc) {
    if (!IsUsable(0)) return;
    dc.SetBrush(*wxWHITE_BRUSH);
    const int a = std::max(TimeToX(mWAStart, 0), 0);
    const int b = TimeToX(mWAEnd, 0);
    if (b >= a) dc.DrawRectangle(a, 0, b - a + 1, mHeight);
}

void TimelineBase_cls::DrawCurrentTime(wxDC& dc, int offset) {
    if (mNormalised || !IsUsable(offset)) return;
    dc.SetPen(wxPen(*wxRED, 1));
    dc.SetBrush(*wxRED_BRUSH);
    const double x = mLeftMargin + offset +
                     static_cast<double>(mWidth - mRightMargin - mLeftMargin - offset) *
                         (mCurrentTime - mVisibleStart) / (mVisibleEnd - mVisibleStart);
    if (!(x > offset) || x > mWidth) return;
    dc.DrawRectangle(static_cast<int>(x), 0, 1, mHeight);
}

int TimelineBase_cls::PlaceDraggedHandle(HandleX& h, int sliderHalf, int fallback) const {
    const int xd = TimeToX(mRecord->mDragTime, 0);
    switch (mDragMode) {
    case TLDragMode_Start:
        return h.start = xd - 5;
    case TLDragMode_End:
        return h.end = xd;
    case TLDragMode_Region:
        return h.region = xd - 11;
    case TLDragMode_Slider:
        return h.slider = xd - sliderHalf;
    default:
        return fallback;
    }
}

void TimelineBase_cls::ClampRegionDrag() {
    mDragValue = std::max(mDragValue, mRecord->mLeftHalf);
    if (mDragValue + mRecord->mRightHalf > mSteps) mDragValue = mSteps - mRecord->mRightHalf;
}
