/*
 * Carries values between a volume-coordinate entry and its property page. RefreshValues pulls them
 * from the entry, evaluating the parameter groups at the current time, and ApplyPanelCopy has the
 * entry read them back from this object. The entry is held by reference and must outlive the
 * panel.
 */
#include "modifier/clsvolumecoordpanel.h"

#include <vector>

#include "core/clsrequire.h"
#include "modifier/clsvolumecoord.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"

VolumeCoordPanel_cls::VolumeCoordPanel_cls(VolumeCoord_cls& entry) : ModifierBase_cls(entry), mEntry(entry) {
    AddItem(&mCoordType, "CoordType=", "0", "");
    AddItem(&mRMin, "RMin=", "0", "");
    AddItem(&mRMax, "RMax=", "1", "");
    mCustomParam.SetRealVector("CustomParam=", "0 0 0");
    // Runs after the items are registered, so the entry's values replace the defaults above.
    RefreshValues();
}

VolumeCoordPanel_cls::~VolumeCoordPanel_cls() = default;

void VolumeCoordPanel_cls::RefreshValues() {
    CopyValuesFrom(mEntry);
    const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    std::vector<double> r = mEntry.FindParamGroup("R Min/Max")->Evaluate(t, true);
    r.resize(2, 0.0);
    mRMin.SetValue(wxString::FromCDouble(r[0], 6));
    mRMax.SetValue(wxString::FromCDouble(r[1], 6));
    std::vector<double> p = mEntry.FindParamGroup("Custom")->Evaluate(t, true);
    p.resize(3, 0.0);
    // Gives space-separated text like the default, for example "0.250000 1.000000 0.000000", with
    // a decimal point in any locale.
    mCustomParam.SetValue(wxString::FromCDouble(p[0], 6) + " " + wxString::FromCDouble(p[1], 6) + " " +
                          wxString::FromCDouble(p[2], 6));
}

void VolumeCoordPanel_cls::ApplyPanelCopy(SceneObj_cls& object) {
    mEntry.ApplyPanelValues(*this, object);
}
