#pragma once
// The colour-curve editor panel: one colour curve of a data object edited as
// curves over the curve's input, beside a colour strip, a swatch of the
// colour at the navigator, templates, mirroring, channel rotation, whole
// curve and key copy and paste, and the curve's data range.
#include <wx/timer.h>

#include "panel/clsobjectpickermenu.h"
#include "timeline/clsdefaultkey.h"
#include "timeline/clseditorbase.h"

class GraphColorCurve_cls;
class IconSelector_cls;
class SplittableWindow_cls;
class wxButton;

// Reads a single-colour clipboard text ("COLOR=" and at least three numbers):
// the first three numbers clamped to 0..1. False, with the reason in `why`,
// when the header is missing, fewer than three numbers follow or one of the
// three is not a finite number.
bool ParsePastedColour(const wxString& text, double rgb[3], wxString* why = nullptr);

class ColorCurveEditor_cls : public DefaultKey_cls, public EditorBase_cls {
public:
    // Full refreshes come at most this often; one asked for sooner is run at
    // the end of the interval.
    static constexpr long kRefreshIntervalMs = 30;

    explicit ColorCurveEditor_cls(wxWindow* parent);
    explicit ColorCurveEditor_cls(SplittableWindow_cls* leaf);
    ~ColorCurveEditor_cls() override;

    ColorCurve_cls* GetLinkedCurve() const override;
    void ApplyRangeValues() override;
    bool GetDataRange(double& lo, double& hi) const override;

    // Links the curve path, also while pinned when forced.
    void SelectColorCurve(const wxString& path, bool forced);
    void ApplyNumPanelShown();
    void UpdateSwatch();
    // The full refresh: strips, channel rows, fields, colour strip, swatch.
    void FullRefresh();
    // Full refreshes run so far (for the views that follow them).
    long GetFullRefreshCount() const { return mFullRefreshCount; }
    // Tests lengthen the interval so that a burst surely falls within it.
    void SetRefreshInterval(long ms) { mRefreshInterval = ms; }
    bool IsRefreshDeferred() const { return mDeferred.IsRunning(); }

    void OnToggleNumPanel(wxCommandEvent& event);
    void OnEditMenu(wxCommandEvent& event);
    void OnCopyColorCurve(wxCommandEvent& event);
    void OnPasteColorCurve(wxCommandEvent& event);
    void OnCopyColor(wxCommandEvent& event);
    void OnPasteColor(wxCommandEvent& event);
    void OnPickCurveMenu(wxCommandEvent& event);
    void OnPickCurve(wxCommandEvent& event);
    void OnToggleTicMode(wxCommandEvent& event);
    void OnRescale(wxCommandEvent& event);
    void OnZoom(wxCommandEvent& event);
    void OnCopyKeys(wxCommandEvent& event);
    void OnPasteKeys(wxCommandEvent& event);
    void OnSwatch(wxCommandEvent& event);
    void OnSwatchRightDown(wxMouseEvent& event);
    void OnFlipColor(wxCommandEvent& event);
    void OnSwapRGB(wxCommandEvent& event);
    void OnModeSelected(wxCommandEvent& event);
    void OnApplyDefaultKey(wxCommandEvent& event);
    void OnSelectDefaultKey(wxCommandEvent& event);
    void OnDeferredRefresh(wxTimerEvent& event);

    // Whole-curve clipboard text; false (nothing changed) for a text that is
    // no colour-curve block.
    bool PasteCurveText(const wxString& text);
    // Single-colour clipboard text; false (nothing changed) when refused.
    bool PasteColourText(const wxString& text);

    ConfItem mColorCurveMode{ConfItemKind_Int};
    ConfItem mTemplateAlpha{ConfItemKind_Bool};
    ConfItem mXRangeMin{ConfItemKind_Real};
    ConfItem mXRangeMax{ConfItemKind_Real};

    ObjectPickerMenu mPicker;
    GraphColorCurve_cls* mStrip = nullptr; // child windows, owned by the panel
    IconSelector_cls* mModeSelector = nullptr;
    wxButton* mSwatch = nullptr;
    wxStaticText* mTicModeText = nullptr;

protected:
    void OnRefreshWord(const wxString& word) override;
    void OnNotify(const wxString& message, const wxString& arg) override;
    void OnSettingsRead() override;

private:
    void Build();
    void RegisterColourSettings();
    void RefreshLinkState();
    // The linked path without its last field: the owning object's path.
    wxString OwnerPath() const;
    // Flip (mirror every channel) or rotate R, G, B of the linked curve as
    // one undoable step.
    void TransformCurve(bool mirror);

    wxTimer mDeferred;
    long mRefreshInterval = kRefreshIntervalMs;
    long mFullRefreshCount = 0;
    bool mRefreshedOnce = false;
    wxDECLARE_EVENT_TABLE();
};
