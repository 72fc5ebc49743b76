#pragma once
// The graph editor panel: one linked parameter group shown as curves over
// time, with rulers, the navigator, the side panel and the key, channel and
// view menus.
#include "panel/clsobjectpickermenu.h"
#include "timeline/clsdefaultkey.h"
#include "timeline/clseditorbase.h"

class SplittableWindow_cls;
class wxButton;
class wxCheckBox;

class GraphEditor_cls : public EditorBase_cls, public DefaultKey_cls {
public:
    explicit GraphEditor_cls(wxWindow* parent);
    explicit GraphEditor_cls(SplittableWindow_cls* leaf);
    ~GraphEditor_cls() override;

    // Links the group path, also while pinned when forced.
    void SelectParamGroup(const wxString& path, bool forced);
    void ApplyNumPanelShown();
    void FitValueRange(bool refresh);
    void RefreshEditor();

    void OnToggleNumPanel(wxCommandEvent& event);
    void OnChannelMenu(wxCommandEvent& event);
    void OnPickGroupMenu(wxCommandEvent& event);
    void OnPickGroup(wxCommandEvent& event);
    void OnCycleTicMode(wxCommandEvent& event);
    void OnRescale(wxCommandEvent& event);
    void OnExtrapolate(wxCommandEvent& event);
    void OnZoomTime(wxCommandEvent& event);
    void OnCopyKeys(wxCommandEvent& event);
    void OnPasteKeys(wxCommandEvent& event);
    void OnZoomValue(wxCommandEvent& event);
    void OnZoomAuto(wxCommandEvent& event);
    void OnApplyDefaultKey(wxCommandEvent& event);
    void OnSelectDefaultKey(wxCommandEvent& event);

    // Pastes a key clipboard text at the navigator into the linked group
    // only; false when the text holds no key header.
    bool PasteKeyText(const wxString& text);

    ConfItem mZoomAuto{ConfItemKind_Bool};
    ObjectPickerMenu mPicker;
    wxStaticText* mTicModeText = nullptr;
    wxWindow* mZoomButtons[3] = {nullptr, nullptr, nullptr};
    wxButton* mRescaleButton = nullptr;
    wxCheckBox* mSnapping = nullptr;

protected:
    void OnRefreshWord(const wxString& word) override;
    void OnNotify(const wxString& message, const wxString& arg) override;
    void OnBeforeWriteSettings() override;
    void OnSettingsRead() override;

private:
    void Build();
    void RegisterGraphSettings();
    wxDECLARE_EVENT_TABLE();
};
