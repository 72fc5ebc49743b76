#pragma once
// Drag-to-change text field of the timeline tool bar: captures the mouse
// while dragging, has no range limit, and ends every left gesture that began
// on it with a text-enter command to the parent.
#include <cstdint>

#include <wx/textctrl.h>

#include "widgetctrl/clsmousestate.h"

class TextCtrlWithDrag_cls : public wxTextCtrl {
public:
    // The id is not used: the control gets an automatic id.
    TextCtrlWithDrag_cls(wxWindow* parent, wxWindowID id, const wxString& text,
                         const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    ~TextCtrlWithDrag_cls() override;
    TextCtrlWithDrag_cls(const TextCtrlWithDrag_cls&) = delete;
    TextCtrlWithDrag_cls& operator=(const TextCtrlWithDrag_cls&) = delete;

    bool ProcessMouse(wxMouseEvent& event);
    void PostTextEnter();
    void OnMouse(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    uint8_t mIntegerMode = 0;
    uint8_t mDragging = 0;
    double mDragStep = 0.0;
    double mDragValue = 0.0;
    MouseState mMouseState;
    int32_t mConstructionWidth = 0;
    int32_t mConstructionHeight = 0;

private:
    wxDECLARE_EVENT_TABLE();
};
