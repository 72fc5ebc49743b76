#pragma once
// The tick ruler over the visible range, labelled in the panel's tick mode. A
// click in it moves the scene to the frame under the pointer.
#include "widgetctrl/clstics.h"
#include "timeline/clstimelinebase.h"

class TimelineTics_cls : public Tics_cls, public TimelineBase_cls {
public:
    TimelineTics_cls(wxWindow* parent, wxPanelEX* owner, AACtrl_cls* record);

    void Draw(wxDC& dc);
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);

private:
    // The visible range with the drawn geometry, for painting and clicks alike.
    void PrepareAxis();
    wxDECLARE_EVENT_TABLE();
};
