/*
 * Builds the strip of playback controls and connects it with the program-wide time control, which
 * holds the state. The playback buttons call the time control directly, while the stepping,
 * interval and output mode fields write its items through SetItemRecorded. In the other direction
 * RefreshFields copies the values back into the widgets, and RefreshState colours the play and
 * repeat buttons. The constructor makes the widgets before its closing RefreshState, which uses
 * three of the buttons.
 */
#include "timeline/clsplayctrl.h"

#include <wx/intl.h>
#include <wx/combobox.h>
#include <wx/bmpcbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include "core/clsapphooks.h"
#include "core/clscommandids.h"
#include "core/clsrequire.h"
#include "param/clscolorprovider.h"
#include "platform/clsplatform.h"
#include "widgetctrl/clsuifonts.h"
#include "param/clstimectrl.h"
#include "widgetctrl/clsbitmappanel.h"
#include "widgetctrl/clsvcenter.h"

namespace {
// The index is shared: entry i supplies the picture of mButtons[i], whose command id is
// kPlayToStart + i. The six ids must therefore be consecutive and in this order, or a button would
// run another's command. Entries 1 and 4 are the two play buttons that RefreshState colours.
const char* kPlayArt[6] = {"wxART_STARTPOINT",   "wxART_PLAY_BACK", "wxART_STEP_BACKWARD",
                           "wxART_STEP_FORWARD", "wxART_PLAY",      "wxART_ENDPOINT"};
const char* kPlayTips[6] = {"To the first frame", "Play backwards", "One frame back",
                            "One frame on",       "Play",           "To the last frame"};

// A spin control for 1 ... 99, wide enough for two digits beside the
// toolkit's own buttons (a narrower one is drawn cut off).
wxSpinCtrl* MakeSpin(wxWindow* parent, int id, int value) {
    auto* spin = new wxSpinCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                                1, 99, value);
    spin->SetInitialSize(spin->GetSizeFromTextSize(spin->GetTextExtent("99").x));
    return spin;
}
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(PlayCtrl_cls, wxPanel)
    EVT_BUTTON(CommandId::kPlayToStart, PlayCtrl_cls::OnToStart)
    EVT_BUTTON(CommandId::kPlayBack, PlayCtrl_cls::OnPlayBack)
    EVT_BUTTON(CommandId::kPlayStepBack, PlayCtrl_cls::OnStepBack)
    EVT_BUTTON(CommandId::kPlayStepForward, PlayCtrl_cls::OnStepForward)
    EVT_BUTTON(CommandId::kPlayForward, PlayCtrl_cls::OnPlay)
    EVT_BUTTON(CommandId::kPlayToEnd, PlayCtrl_cls::OnToEnd)
    EVT_BUTTON(CommandId::kPlayRepeat, PlayCtrl_cls::OnRepeat)
    EVT_BUTTON(CommandId::kApplyDefaultKey, PlayCtrl_cls::OnApplyDefaultKey)
    EVT_SPINCTRL(CommandId::kPlayStepping, PlayCtrl_cls::OnSteppingChanged)
    EVT_SPINCTRL(CommandId::kPlayInterval, PlayCtrl_cls::OnIntervalChanged)
    EVT_COMBOBOX(CommandId::kOutputModeCombo, PlayCtrl_cls::OnOutputModeSelected)
    EVT_COMBOBOX(CommandId::kDefaultKeyCombo, PlayCtrl_cls::OnSelectDefaultKey)
    EVT_KEY_DOWN(PlayCtrl_cls::OnKeyDown)
wxEND_EVENT_TABLE()
// clang-format on

PlayCtrl_cls::PlayCtrl_cls(wxWindow* owner)
    : wxPanel(owner, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      mOwner(owner) {
    Platform::SetDrawnBackground(*this, wxColour(216, 216, 216));
    Platform::SetDrawnFont(*this, UiFont(1));
    const int h = ButtonHeightForDensity();
    const TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // This spacer and the one at the end share the spare width, which keeps the controls centred.
    row->AddStretchSpacer();

    mRepeat = new BitmapPanel_cls(this, CommandId::kPlayRepeat, wxDefaultPosition, wxSize(60, h));
    const wxString repeatArt = "wxART_REPEAT";
    mRepeat->AddImageNames(repeatArt, &repeatArt);
    mRepeat->mImageSize = wxSize(24, 16);
    mRepeat->mSendsCommands = 1;
    mRepeat->SetToolTip(_("Repeat playback"));
    row->Add(mRepeat, 0, wxEXPAND);
    row->AddSpacer(10);
    for (int i = 0; i < 6; ++i) {
        mButtons[i] =
            new BitmapPanel_cls(this, CommandId::kPlayToStart + i, wxDefaultPosition, wxSize(40, h));
        const wxString art = kPlayArt[i];
        mButtons[i]->AddImageNames(art, &art);
        mButtons[i]->mImageSize = wxSize(16, 16);
        mButtons[i]->mSendsCommands = 1;
        mButtons[i]->SetToolTip(wxGetTranslation(kPlayTips[i]));
        // The play buttons 1 and 4 are left out, since their colour depends on the play direction
        // and RefreshState sets it.
        if (i != 1 && i != 4) REQUIRE_GLOBAL(gColorProvider).SetBackground(mButtons[i], "Null");
        row->Add(mButtons[i], 0, wxEXPAND);
    }
    row->AddSpacer(10);
    // mCombo is not assigned in this constructor, so Create has to stay ahead of the line that
    // adds it.
    row->Add(DefaultKey_cls::Create(this), 0, wxEXPAND);
    row->Add(mCombo, 0, wxEXPAND);
    row->AddSpacer(10);
    AddLabel(row, _("Stepping"));
    mStepping = MakeSpin(this, CommandId::kPlayStepping, time.GetSubFrameStepping());
    row->Add(mStepping, 0, wxEXPAND);
    AddLabel(row, _("Interval"));
    mInterval = MakeSpin(this, CommandId::kPlayInterval, time.GetSubFrameMax());
    row->Add(mInterval, 0, wxEXPAND);
    row->AddSpacer(10);
    wxArrayString modes;
    modes.Add("Data");
    modes.Add("Image");
    // Only 1 selects Image; any other stored number shows as Data, as in RefreshFields.
    const int mode = time.mInterpolateComposite.GetInt() == 1 ? 1 : 0;
    mOutputMode =
        new wxComboBox(this, CommandId::kOutputModeCombo, modes[static_cast<size_t>(mode)], wxDefaultPosition,
                       wxDefaultSize, modes, wxCB_READONLY, wxDefaultValidator, "comboBox");
    row->Add(mOutputMode, 0, wxEXPAND);
    row->AddSpacer(10);
    row->AddStretchSpacer();
    SetSizer(row);
    RefreshState();
}

void PlayCtrl_cls::AddLabel(wxSizer* sizer, const wxString& text) {
    auto* label = new wxStaticText(this, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0, "staticText");
    sizer->Add(new VCenter_cls(label), 0, wxEXPAND);
}

// A direction of 1 marks button 4 and -1 marks button 1; with any other value neither is marked.
void PlayCtrl_cls::RefreshState() {
    const TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    ColorProvider& colours = REQUIRE_GLOBAL(gColorProvider);
    colours.SetBackground(mButtons[4], time.mPlayDirection == 1 ? "Active" : "Null");
    colours.SetBackground(mButtons[1], time.mPlayDirection == -1 ? "Active" : "Null");
    colours.SetBackground(mRepeat, time.GetRepeat() ? "Active" : "Null");
}

void PlayCtrl_cls::RefreshFields() {
    const TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    // SetValue runs only on a difference, so an unchanged field keeps its text and cursor. It
    // sends no spin event, so a refresh does not record a change.
    if (mStepping->GetValue() != time.GetSubFrameStepping()) mStepping->SetValue(time.GetSubFrameStepping());
    if (mInterval->GetValue() != time.GetSubFrameMax()) mInterval->SetValue(time.GetSubFrameMax());
    // The combo box is read-only, so the text must be one of the two entries added in the
    // constructor.
    mOutputMode->SetValue(time.mInterpolateComposite.GetInt() == 1 ? "Image" : "Data");
    DefaultKey_cls::Refresh();
    RefreshState();
}

void PlayCtrl_cls::OnToStart(wxCommandEvent&) {
    REQUIRE_GLOBAL(gTimeCtrl).ToEnd(-1);
}
// This handler does not recolour the buttons itself; RefreshState does that from mPlayDirection.
void PlayCtrl_cls::OnPlayBack(wxCommandEvent&) {
    REQUIRE_GLOBAL(gTimeCtrl).StartPlay(-1);
    AppHooks::PostRequest("TIMELINE");
}
void PlayCtrl_cls::OnStepBack(wxCommandEvent&) {
    REQUIRE_GLOBAL(gTimeCtrl).ToNext(-1, false);
}
void PlayCtrl_cls::OnStepForward(wxCommandEvent&) {
    REQUIRE_GLOBAL(gTimeCtrl).ToNext(1, false);
}
void PlayCtrl_cls::OnPlay(wxCommandEvent&) {
    REQUIRE_GLOBAL(gTimeCtrl).StartPlay(1);
    AppHooks::PostRequest("TIMELINE");
}
void PlayCtrl_cls::OnToEnd(wxCommandEvent&) {
    REQUIRE_GLOBAL(gTimeCtrl).ToEnd(1);
}
void PlayCtrl_cls::OnRepeat(wxCommandEvent&) {
    TimeCtrl& time = REQUIRE_GLOBAL(gTimeCtrl);
    // The colour follows the setting, so RefreshState has to come after the toggle.
    time.SetRepeat(!time.GetRepeat());
    RefreshState();
}
void PlayCtrl_cls::OnApplyDefaultKey(wxCommandEvent& event) {
    ApplyToSelectedKeys(event);
}
void PlayCtrl_cls::OnSelectDefaultKey(wxCommandEvent& event) {
    OnSelect(event);
}
void PlayCtrl_cls::OnSteppingChanged(wxSpinEvent&) {
    SetItemRecorded(REQUIRE_GLOBAL(gTimeCtrl).mSubFrameStepping,
                    wxString::Format("%d", mStepping->GetValue()), "CONSOLE::TIMELINE");
}
void PlayCtrl_cls::OnIntervalChanged(wxSpinEvent&) {
    SetItemRecorded(REQUIRE_GLOBAL(gTimeCtrl).mSubFrameMax, wxString::Format("%d", mInterval->GetValue()),
                    "CONSOLE::TIMELINE");
}
void PlayCtrl_cls::OnOutputModeSelected(wxCommandEvent&) {
    // The inverse of the reading in RefreshFields: Image is written as 1 and Data as 0. The entry
    // texts must stay untranslated, as they are compared here.
    SetItemRecorded(REQUIRE_GLOBAL(gTimeCtrl).mInterpolateComposite,
                    mOutputMode->GetValue() == "Image" ? "1" : "0", "CONSOLE::TIMELINE");
}
// wxWidgets does not pass key events up to parent windows, so this hands them to the owner under
// the owner's id, which lets handlers bound to that id match. Without an owner the event is not
// skipped, so the key press ends in this panel.
void PlayCtrl_cls::OnKeyDown(wxKeyEvent& event) {
    if (!mOwner) return;
    event.SetId(mOwner->GetId());
    mOwner->GetEventHandler()->ProcessEvent(event);
}
