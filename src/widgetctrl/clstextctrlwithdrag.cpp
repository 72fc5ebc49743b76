/*
 * Lets the user change the number in a text field by dragging over it with Ctrl or Alt held.
 * OnMouse feeds motion, left press and release to ProcessMouse, which adds the horizontal movement
 * to mDragValue and writes it back as text. mDragging lasts until the release, which posts a
 * text-enter to the parent.
 */
#include "widgetctrl/clstextctrlwithdrag.h"

#include <cstdio>

#include <wx/utils.h>

#include "widgetctrl/clsatostextctrl.h"
#include "widgetctrl/clsmousestate.h"

wxBEGIN_EVENT_TABLE(TextCtrlWithDrag_cls, wxTextCtrl)
    EVT_MOUSE_CAPTURE_LOST(TextCtrlWithDrag_cls::OnCaptureLost)
wxEND_EVENT_TABLE()

TextCtrlWithDrag_cls::TextCtrlWithDrag_cls(wxWindow* parent, wxWindowID, const wxString& text,
                                           const wxPoint& pos, const wxSize& size)
    : wxTextCtrl(parent, wxID_ANY, text, pos, size, wxTE_PROCESS_TAB | wxTE_PROCESS_ENTER, wxDefaultValidator,
                 "text"),
      mConstructionWidth(size.x), mConstructionHeight(size.y) {
    DragText::ParseLeading(text, mDragValue);
    const int id = GetId();
    Bind(wxEVT_MOTION, &TextCtrlWithDrag_cls::OnMouse, this, id);
    Bind(wxEVT_LEFT_DOWN, &TextCtrlWithDrag_cls::OnMouse, this, id);
    Bind(wxEVT_LEFT_UP, &TextCtrlWithDrag_cls::OnMouse, this, id);
}

TextCtrlWithDrag_cls::~TextCtrlWithDrag_cls() {
    // wxWidgets must not be left with the capture on a destroyed window.
    if (HasCapture()) ReleaseMouse();
}

void TextCtrlWithDrag_cls::PostTextEnter() {
    wxWindow* parent = GetParent();
    if (!parent) return;
    wxCommandEvent event(wxEVT_TEXT_ENTER, GetId());
    wxPostEvent(parent->GetEventHandler(), event);
}

bool TextCtrlWithDrag_cls::ProcessMouse(wxMouseEvent& event) {
    MouseState& s = mMouseState;
    MouseState::Capture(s, event, false);
    const bool left = wxGetMouseState().LeftIsDown();
    bool changed = false;
    if (s.pressed) {
        // The text may have been edited since the last gesture, so a press starts from what the
        // field shows.
        DragText::ParseLeading(GetValue(), mDragValue);
        if (left) mDragging = 1;
    }
    if (s.dragged && (s.Ctrl() || s.Alt()) && left) {
        if (!HasCapture()) CaptureMouse();
        if (mDragStep != 0.0) {
            if (mDragging) {
                const float d = DragText::Movement(s.x, s.prevX, mConstructionWidth);
                // Summed in the double, not read back from the text, so digits lost in formatting
                // do not build up as error.
                mDragValue += static_cast<double>(DragText::Factor(mDragStep, s.Shift(), s.Alt()) * d);
            }
            SetValue(DragText::Format(mDragValue, mIntegerMode != 0));
            mDragging = 1;
            changed = true;
        }
    }
    if (s.released && mDragging) {
        PostTextEnter();
        mDragging = 0;
        if (HasCapture()) ReleaseMouse();
        std::printf("mbDragging FALSE\n");
    }
    s.prevX = s.x;
    s.prevY = s.y;
    return changed;
}

void TextCtrlWithDrag_cls::OnMouse(wxMouseEvent& event) {
    ProcessMouse(event);
    // Tested after ProcessMouse: a left press is already withheld from the native control, while
    // the release that clears the flag is passed on.
    if (!mDragging) event.Skip();
}

void TextCtrlWithDrag_cls::OnCaptureLost(wxMouseCaptureLostEvent& event) {
    std::printf("Capture LOST\n");
    event.Skip();
}
