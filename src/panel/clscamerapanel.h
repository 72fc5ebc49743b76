/*
 * Ties one camera to its property page, pairing the builder of each section with a function that
 * updates that section's panel. The overrides are the entry points for code that knows only
 * ObjectPage: create the sections, pull values for a time, refresh rows and apply values.
 */
#pragma once
// The camera's page: its "Camera", "Focal Blur" and "Stereogram" sections and
// the rules that show and hide their rows.
#include "panel/clsobjectpage.h"

class Camera_cls;

class CameraPage : public ObjectPage {
public:
    explicit CameraPage(Camera_cls& camera);

    MultiInputPanel_cls* CreateCameraPanel(wxWindow* parent);
    MultiInputPanel_cls* CreateFocalBlurPanel(wxWindow* parent);
    MultiInputPanel_cls* CreateStereoPanel(wxWindow* parent);
    bool UpdateCameraPanelState(MultiInputPanel_cls* panel);
    bool UpdateFocalBlurPanelState(MultiInputPanel_cls* panel);
    bool UpdateStereoPanelState(MultiInputPanel_cls* panel);
    void CreatePageSections(wxWindow* parent, std::vector<ObjectPageSection>& out) override;
    void PullPageValues(double t) override;
    bool UpdatePageRows(MNumPainBase_cls& sections) override;
    void ApplyPageValues() override;
    ConfItem* PickTargetItem(const wxString& requester) override;

private:
    Camera_cls& mObj;
    // Each number starts at -1, which is no row index, so it needs a check before use.
    int mRowAngleLine = -1, mRowOrthoLine = -1, mRowTilt = -1, mRowClipLine = -1, mRowBuffer = -1;
    int mRowParallaxLine = -1, mRowEyeType = -1, mRowBlurType = -1, mRowSizeLine = -1, mRowTargetLine = -1;
};
