#pragma once
// The dockable timeline panel: the visible-range strip, the tick ruler and
// the work-area strip, the channel list with the scene's parameter groups and
// keys, and the play controls; menus for the scene's keys and the work area.
#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include "core/clsconfitem.h"
#include "core/clsconflistcontainer.h"
#include "panel/clswxpanelex.h"
#include "timeline/clsaactrl.h"

class AtoSTextCtrl_cls;
class BitmapPanel_cls;
class PlayCtrl_cls;
class SplittableWindow_cls;
class TextButton_cls;
class TimelineAA_cls;
class TimelineParam_cls;
class TimelineTics_cls;
class TimelineWA_cls;
class wxBoxSizer;
class wxSizerItem;
class wxStaticText;

class Timeline_cls : public wxPanelEX, public ConfListContainer_cls, public AACtrl_cls {
public:
    Timeline_cls(wxWindow* parent, long style = wxTAB_TRAVERSAL);
    explicit Timeline_cls(SplittableWindow_cls* leaf);
    ~Timeline_cls() override;

    void InitSettings();
    // Row height of the channel list: the text height of "FontSize=".
    int GetRowHeight() const;
    // "FontSize=" 0..6 whatever the settings text says.
    int GetFontIndex() const;
    void ChangeFontSize(int step);
    void OnRefresh(const wxString& request);
    // Lays the panel out; the play controls keep their full width on a
    // narrow panel, cut off by its right edge instead of squeezed.
    bool Layout() override;

    // Event handlers.
    void OnTicModeButton(wxCommandEvent& event);
    void OnKilroyButton(wxCommandEvent& event);
    void OnTimeDependButton(wxCommandEvent& event);
    void OnSelectOnlyButton(wxCommandEvent& event);
    void OnViewMenu(wxCommandEvent& event);
    void OnSelectMenu(wxCommandEvent& event);
    void OnTimelineMenu(wxCommandEvent& event);
    void OnChannelMenu(wxCommandEvent& event);
    void OnKeyMenu(wxCommandEvent& event);
    void OnDeselectAll(wxCommandEvent& event);
    void OnExtrapolate(wxCommandEvent& event);
    void OnZoom(wxCommandEvent& event);
    void OnToggleTimeDepend(wxCommandEvent& event);
    void OnToggleKilroy(wxCommandEvent& event);
    void OnSetWorkAreaIn(wxCommandEvent& event);
    void OnSetWorkAreaOut(wxCommandEvent& event);
    void OnDeleteKeys(wxCommandEvent& event);
    void OnCopyKeys(wxCommandEvent& event);
    void OnPasteKeys(wxCommandEvent& event);
    void OnPasteCVS(wxCommandEvent& event);
    void OnFrameEntered(wxCommandEvent& event);
    void OnSize(wxSizeEvent& event);

    // Pastes a key clipboard text at the current time: false when the text
    // holds no "CopySelectedKeys" header.
    static bool PasteKeyText(const wxString& text);
    // Name of a tick mode: "Sequence Index", "Scene Frame", "Normalized Time".
    static wxString TicModeName(long long mode);

    ConfItem mSashX{ConfItemKind_Int};
    ConfItem mFontSize{ConfItemKind_Int};
    ConfItem mKilroy{ConfItemKind_Bool};
    ConfItem mTimeDepend{ConfItemKind_Bool};
    ConfItem mSelectOnly{ConfItemKind_Bool};

    TimelineAA_cls* mRangeStrip = nullptr; // child windows, owned by the panel
    TimelineTics_cls* mRuler = nullptr;
    TimelineWA_cls* mWorkArea = nullptr;
    TimelineParam_cls* mChannels = nullptr;
    PlayCtrl_cls* mPlay = nullptr;
    wxSizerItem* mPlaySlot = nullptr; // the column's place for the play controls
    TextButton_cls* mMenuButtons[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    BitmapPanel_cls* mTicModeButton = nullptr;
    BitmapPanel_cls* mKilroyButton = nullptr;
    BitmapPanel_cls* mTimeDependButton = nullptr;
    BitmapPanel_cls* mSelectOnlyButton = nullptr;
    wxStaticText* mTicModeLabel = nullptr;
    AtoSTextCtrl_cls* mFrameField = nullptr;
    AtoSTextCtrl_cls* mSubFrameField = nullptr;
    wxBoxSizer* mStripRows[3] = {nullptr, nullptr, nullptr};
    wxSizerItem* mSashSpacers[3] = {nullptr, nullptr, nullptr};
    int mAppliedSash = 136;
    // The channel list's row bitmap and its text measuring context.
    wxBitmap mOffscreen{240, 36};
    wxBitmap mMeasureBitmap{8, 8};
    wxMemoryDC mMeasureDC;

protected:
    void OnRefreshWord(const wxString& word) override;
    void OnNotify(const wxString& message, const wxString& arg) override;
    ConfListContainer_cls* SettingsList() override { return this; }
    void OnChangeFontSize(int step) override { ChangeFontSize(step); }

private:
    void Build();
    void ToggleSetting(ConfItem& item, BitmapPanel_cls* button, bool invert, int state);
    void ShowMenu(int buttonId, wxMenu* menu);
    bool CopyOrDeleteKeys(bool copy);
    wxDECLARE_EVENT_TABLE();
};
