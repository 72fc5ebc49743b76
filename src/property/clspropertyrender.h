#pragma once
// The "render" page of the property panel: the program-wide render settings
// (background, output file, size and format, shadow maps and volumes, motion
// blur, ensemble) and the buttons that render a still or an animation.
#include "core/clsconfitem.h"
#include "panel/clshookitem.h"
#include "panel/clswxpanelex.h"
#include "property/clspropertybase.h"

class MultiInputPanel_cls;
class wxButton;

class PropertyRender_cls : public wxPanelEX, public PropertyBase_cls, public HookItem_cls {
public:
    explicit PropertyRender_cls(Property_cls* host);
    ~PropertyRender_cls() override;

    void BuildForObject() override {}
    void RefreshPage(const wxString& request) override;
    wxWindow* PageWindow() override { return this; }
    void OnHook1(wxCommandEvent&) override { OnOutputChanged(); }

    void UpdateRowVisibility();
    void UpdateStatusColours();
    void OnOutputChanged();
    // True when the rendered background is transparent.
    static bool IsBackgroundTransparent();

    void OnPickBackgroundColour(wxCommandEvent& event);
    void OnPickMaskColour(wxCommandEvent& event);
    void OnSelectOutputPath(wxCommandEvent& event);
    void OnRenderSnap(wxCommandEvent& event);
    void OnRenderAnim(wxCommandEvent& event);
    void OnCopyColour(wxCommandEvent& event);
    void OnPasteColour(wxCommandEvent& event);
    // Stores a pasted clipboard text in the swatch's theme colour; false,
    // with a log record, when the text is refused.
    bool PasteColourText(int buttonId, const wxString& text);

    MultiInputPanel_cls* GetOutputSection() const { return mOutput; }
    MultiInputPanel_cls* GetButtonPanel() const { return mButtons; }
    int GetPathRow() const { return mPathRow; }

    // The size of the chosen preset, shown in two disabled rows.
    ConfItem mPresetWidth{ConfItemKind_Int};
    ConfItem mPresetHeight{ConfItemKind_Int};

private:
    void BuildBackgroundSection();
    void BuildOutputSection();
    void BuildShadowMapSection();
    void BuildShadowVolumeSection();
    void BuildMotionBlurSection();
    void BuildEnsembleSection();
    void BuildRenderButtons();
    void PickThemeColour(const wxString& name);
    // The checks both render buttons share; false when the user stopped.
    bool ConfirmTransparency();
    // The active 3D view, whose output size must be one it can render; false
    // (the user told why) when there is none or the size is out of range.
    bool FindActiveView(bool& stereo);
    void AskStereo(bool stereo);
    // Starts an output run; a running playback is stopped first so that the
    // run is not taken for a second press of the play button.
    void StartOutput(bool singleImage);

    MultiInputPanel_cls* mBackground = nullptr;
    MultiInputPanel_cls* mOutput = nullptr;
    MultiInputPanel_cls* mShadowMap = nullptr;
    MultiInputPanel_cls* mShadowVolume = nullptr;
    MultiInputPanel_cls* mMotionBlur = nullptr;
    MultiInputPanel_cls* mEnsemble = nullptr;
    MultiInputPanel_cls* mButtons = nullptr;
    int mSwatchRows[2] = {-1, -1};
    int mPresetRows[4] = {-1, -1, -1, -1};
    int mOwnSizeRows[2] = {-1, -1};
    int mOutputSizeRows[2] = {-1, -1};
    int mPathRow = -1;
    int mSnapRow = -1, mAnimRow = -1;
    int mShadowMapRows[3] = {-1, -1, -1};
    int mShadowVolumeRows[3] = {-1, -1, -1};
    int mMotionBlurRows[2] = {-1, -1};
    int mEnsembleRows[2] = {-1, -1};
    wxDECLARE_EVENT_TABLE();
};
