/*
 * Holds an editable snapshot of an exposure filter for the property page. Construction and
 * SyncFromFilter() fill four plain items from the source's parameter groups at the current time,
 * the rows of CreatePanel() edit those items, and ApplyPanelValues() sends them back to the same
 * groups. The source is held by reference, so it must be alive whenever values are read or
 * written.
 */
#include "panel/clsexposurebuffer.h"

#include <wx/intl.h>

#include "filter/clsexposure.h"
#include "panel/clsfilterpanelrows.h"
#include "panel/clsmultiinputpanel.h"

ExposureBuffer_cls::ExposureBuffer_cls(Exposure_cls& source) : FilterBase_cls(source), mSource(source) {
    // These starting values remain in place for a group the source does not have, since
    // StoreGroupNow() then leaves the item untouched.
    mLevel.SetRealVector("", "0 1");
    mGamma.SetKeyAndValue("", "1");
    mHue.SetKeyAndValue("", "0");
    mSaturation.SetKeyAndValue("", "0");
    SyncFromFilter();
}

ExposureBuffer_cls::~ExposureBuffer_cls() = default;

// Overwrites the four items with the source's values for each group found, so edits not yet
// applied are lost.
void ExposureBuffer_cls::SyncFromFilter() {
    CopyValuesFrom(mSource);
    FilterPanelRows::StoreGroupNow(mSource, kLevelGroup, mLevel);
    FilterPanelRows::StoreGroupNow(mSource, kGammaGroup, mGamma);
    FilterPanelRows::StoreGroupNow(mSource, kHueGroup, mHue);
    FilterPanelRows::StoreGroupNow(mSource, kSaturationGroup, mSaturation);
}

void ExposureBuffer_cls::ApplyPanelValues() {
    FilterPanelRows::ApplyGroupValues(mSource, kLevelGroup, mLevel);
    FilterPanelRows::ApplyGroupValues(mSource, kGammaGroup, mGamma);
    FilterPanelRows::ApplyGroupValues(mSource, kHueGroup, mHue);
    FilterPanelRows::ApplyGroupValues(mSource, kSaturationGroup, mSaturation);
}

MultiInputPanel_cls* ExposureBuffer_cls::CreatePanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, mSource.GetName(), 0);
    panel->Hide();
    FilterPanelRows::AddNumber(*panel, mLevel, _("Level"), 0.0, 16.0, 0.3);
    // A minimum of 1 above a maximum of -1 makes AddNumber() set no clamp, so gamma, hue and
    // saturation are unbounded, while the level is limited to 0 to 16.
    FilterPanelRows::AddNumber(*panel, mGamma, _("Gamma"), 1.0, -1.0, 0.1);
    panel->AddLineLabel(2, _("Hue/Saturation"));
    FilterPanelRows::AddNumber(*panel, mHue, "", 1.0, -1.0, 10.0);
    FilterPanelRows::AddNumber(*panel, mSaturation, "", 1.0, -1.0, 10.0);
    panel->BuildLayout();
    panel->Show();
    return panel;
}
