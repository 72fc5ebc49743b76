#pragma once
// The work-area strip over the visible range: the work-area band with its
// start, end and region handles and the large time slider with its label.
// Drags preview in every sibling strip and are committed on release.
#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "timeline/clstimelinebase.h"

class TimelineWA_cls : public TimelineBase_cls {
public:
    TimelineWA_cls(wxWindow* parent, wxPanelEX* owner, AACtrl_cls* record);
    ~TimelineWA_cls() override;

    void Draw(wxDC& dc);
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void ClampDrag() override;
    // The label text of a frame and sub-frame in the panel's tick mode.
    wxString LabelText(int frame, int subFrame) const;

private:
    void PrepareAxis();
    wxBitmap mSliderIcon, mStartIcon, mEndIcon, mRegionIcon;
    wxBitmap mMeasureBitmap{96, 24};
    wxMemoryDC mMeasureDC;
    wxDECLARE_EVENT_TABLE();
};
