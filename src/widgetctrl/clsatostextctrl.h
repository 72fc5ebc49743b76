#pragma once
// The numeric text field of every input row: typed, or dragged with Ctrl or
// Alt held; a finished edit is posted to the parent as a text-enter command.
#include <cstdint>

#include <wx/textctrl.h>

#include "widgetctrl/clsmousestate.h"

class AtoSTextCtrl_cls : public wxTextCtrl {
public:
    AtoSTextCtrl_cls(wxWindow* parent, wxWindowID id, const wxString& text,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);
    ~AtoSTextCtrl_cls() override;
    AtoSTextCtrl_cls(const AtoSTextCtrl_cls&) = delete;
    AtoSTextCtrl_cls& operator=(const AtoSTextCtrl_cls&) = delete;

    void BindEvents();
    bool ProcessMouse(wxMouseEvent& event);
    // One drag step from the previous to the current pointer x; false when
    // dragging is off (step 0).
    bool DragStep(int x, int prevX, bool shift, bool alt);
    void PostTextEnter();

    void OnCharHook(wxKeyEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftButton(wxMouseEvent& event);
    void OnSize(wxSizeEvent& event);

    uint8_t mIntegerMode = 0;
    uint8_t mChangedByDrag = 0;
    double mDragStep = 0.0;
    uint8_t mLimitToRange = 0;
    double mMinimum = 0.0;
    double mMaximum = 0.0;
    double mDragValue = 0.0;
    MouseState mMouseState;
    int32_t mLastWidth = 0;
    int32_t mLastHeight = 0;

private:
    // Set by the first key of an edit, cleared by Return, Tab and Escape.
    bool mEditing = false;
    wxString mTextBeforeEdit;
};

// The shared parts of the two drag fields.
namespace DragText {
// Normalised movement between two pointer positions across a width, in
// single precision as the fields have always computed it.
float Movement(int x, int prevX, int width);
// Drag factor: the step, times 0.1 with Shift, times 10 with Alt (both: 1).
float Factor(double step, bool shift, bool alt);
// The text a drag writes: integer mode shows the value rounded to a whole
// number, written exactly; otherwise "%g".
wxString Format(double value, bool integerMode);
// Reads the leading number of a text into value; false (value kept) when
// the text does not start with one.
bool ParseLeading(const wxString& text, double& value);
} // namespace DragText
