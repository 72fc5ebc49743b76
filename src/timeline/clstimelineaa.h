#pragma once
// The visible-range strip: the whole scene with the work area, the current
// time, a small time slider and the handles of the visible range.
#include <wx/bitmap.h>

#include "timeline/clstimelinebase.h"

class TimelineAA_cls : public TimelineBase_cls {
public:
    TimelineAA_cls(wxWindow* parent, wxPanelEX* owner, AACtrl_cls* record);

    void Draw(wxDC& dc);
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void ClampDrag() override;

private:
    wxBitmap mSliderIcon, mStartIcon, mEndIcon, mRegionIcon;
    wxDECLARE_EVENT_TABLE();
};
