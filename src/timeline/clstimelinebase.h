#pragma once
// Base window of every strip drawn over a time axis: maps normalised time to
// pixels and back, keeps the work area, current time and visible range, hit
// tests the four drag handles and turns drags into frame values. Strips of
// one panel preview a drag through the panel's AACtrl_cls record and commit
// it on release.
#include <wx/panel.h>

#include "timeline/clstlpanelgeom.h"

class AACtrl_cls;
class wxDC;
class wxPanelEX;

// Kinds of strip.
enum TLStripKind : int {
    TLStripKind_Range = 0,
    TLStripKind_Ruler = 1,
    TLStripKind_WorkArea = 2,
    TLStripKind_ChannelList = 3,
    TLStripKind_Navigator = 4,
};

// What the dragged handle is.
enum TLDragMode : int {
    TLDragMode_None = 0,
    TLDragMode_Start = 1,
    TLDragMode_End = 2,
    TLDragMode_Region = 3,
    TLDragMode_Slider = 4,
};

class TimelineBase_cls : public wxPanel, public TLPanelGeom_cls {
public:
    TimelineBase_cls(wxWindow* parent, wxPanelEX* owner, AACtrl_cls* record, int stripKind,
                     const wxSize& size);
    ~TimelineBase_cls() override;

    // Limits the dragged value; the range and work-area strips override it.
    virtual void ClampDrag() {}

    void UpdateGeometry();
    void MouseToDragValue();
    bool HitTest();
    void OnMouseCommon(wxMouseEvent& event);
    void CommitTimeSlider();
    void SetRangeMin();
    void SetRangeMax();
    void MoveRangeTo();
    void DrawWorkArea(wxDC& dc);
    void DrawCurrentTime(wxDC& dc, int offset);
    // Ends a drag: releases the capture, standard cursor, mode and record kind 0.
    // A scrub not committed puts the scene back where the drag began.
    void EndDrag();

    void OnSize(wxSizeEvent& event);
    // A drag cut off by another window taking the mouse ends; a scrub keeps
    // the frame it shows, recorded as a release records it.
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    // Whether a drag of the time slider is moving the scene with it.
    bool IsScrubbing() const { return mScrubbing; }

    int mStripKind = 0;
    bool mNormalised = false;
    wxPanelEX* mOwner = nullptr;   // the owning panel (a parent window)
    AACtrl_cls* mRecord = nullptr; // the owning panel's record
    int mDragMode = TLDragMode_None;
    int mMouseX = 0;
    int mMouseY = 0;
    wxRect mSliderRect, mStartRect, mEndRect, mRegionRect;
    int mFrameCurrent = 0;
    int mSubFrameCurrent = 0;
    int mSteps = 1;
    double mCurrentTime = 0.0;
    double mRangeStart = 0.0;
    double mRangeEnd = 1.0;
    double mRangeMid = 0.5;
    float mWAStart = 0.0f;
    float mWAEnd = 1.0f;
    double mWAMid = 0.5;
    int mDragValue = 0;
    double mDraggedTime = 0.0;

protected:
    // Handle positions of a strip; the one under drag follows the mouse.
    struct HandleX {
        int start, end, region, slider;
    };
    // Moves the dragged handle to the drag position and returns its x, or
    // `fallback` when nothing is dragged. `sliderHalf` centres the slider icon.
    int PlaceDraggedHandle(HandleX& h, int sliderHalf, int fallback) const;
    // A region drag keeps the whole region inside the scene's steps.
    void ClampRegionDrag();
    // The strips draw their whole area, buffered.
    void InitPanel(int stripKind);
    // Refreshes the owning panel with "ALL" so that every strip shows a preview.
    void RefreshOwner();

private:
    // The scene shows the dragged frame while the time slider is dragged (a
    // scrub), so every view draws it; the time is set as playback sets it,
    // unrecorded. The release records one step from where the drag began.
    void ScrubTo(int frame);
    bool mScrubbing = false;
    int mScrubFromFrame = 0;
    int mScrubFromSubFrame = 0;

    wxDECLARE_EVENT_TABLE();
};
