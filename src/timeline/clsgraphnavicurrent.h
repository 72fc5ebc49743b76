#pragma once
// The navigator strip of the curve editors: a slider under the time ruler
// that sets the editor's own time position "NaviCurrent=", at which the side
// panel shows and edits channel values.
#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "timeline/clstimelinebase.h"

class EditorBase_cls;

class GraphNaviCurrent_cls : public TimelineBase_cls {
public:
    explicit GraphNaviCurrent_cls(EditorBase_cls* editor);
    ~GraphNaviCurrent_cls() override;

    void Draw(wxDC& dc);
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);

private:
    EditorBase_cls* mEditor = nullptr;
    wxBitmap mSliderIcon;
    wxBitmap mMeasureBitmap{96, 24};
    wxMemoryDC mMeasure;
    wxDECLARE_EVENT_TABLE();
};
