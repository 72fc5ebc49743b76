#pragma once
// The row of play controls under the timeline: work-area start and end, step
// back and forward, play backward and forward, repeat, the default-key
// selector, sub-frame stepping and count, and the motion-blur output mode.
#include <wx/panel.h>

#include "timeline/clsdefaultkey.h"

class BitmapPanel_cls;
class wxComboBox;
class wxSizer;
class wxSpinCtrl;
class wxSpinEvent;

class PlayCtrl_cls : public wxPanel, public DefaultKey_cls {
public:
    explicit PlayCtrl_cls(wxWindow* owner);

    void AddLabel(wxSizer* sizer, const wxString& text);
    // Highlights the running direction and the repeat state.
    void RefreshState();
    // Shows the time controller's stepping, interval, output mode and default key.
    void RefreshFields();

    void OnToStart(wxCommandEvent& event);
    void OnPlayBack(wxCommandEvent& event);
    void OnStepBack(wxCommandEvent& event);
    void OnStepForward(wxCommandEvent& event);
    void OnPlay(wxCommandEvent& event);
    void OnToEnd(wxCommandEvent& event);
    void OnRepeat(wxCommandEvent& event);
    void OnApplyDefaultKey(wxCommandEvent& event);
    void OnSelectDefaultKey(wxCommandEvent& event);
    void OnSteppingChanged(wxSpinEvent& event);
    void OnIntervalChanged(wxSpinEvent& event);
    void OnOutputModeSelected(wxCommandEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    BitmapPanel_cls* mButtons[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    BitmapPanel_cls* mRepeat = nullptr;
    wxSpinCtrl* mStepping = nullptr;
    wxSpinCtrl* mInterval = nullptr;
    wxComboBox* mOutputMode = nullptr;

private:
    wxWindow* mOwner;
    wxDECLARE_EVENT_TABLE();
};
