/*
 * Carries a mask entry's type and ranges to the property page and back. RefreshValues overwrites
 * the page's copy with the entry's values at the current time, so edits not yet applied are lost;
 * ApplyPanelCopy lets the entry read the copy.
 */
#include "modifier/clsvolumemaskpanel.h"

#include <vector>

#include "core/clsrequire.h"
#include "modifier/clsvolumemask.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"

namespace {
// Must equal the names under which the entry creates its groups, since RefreshValues looks them up
// by this text.
const char* const kRanges[3] = {"X Min/Max", "Y Min/Max", "Z Min/Max"};
} // namespace

VolumeMaskPanel_cls::VolumeMaskPanel_cls(VolumeMask_cls& entry) : ModifierBase_cls(entry), mEntry(entry) {
    AddItem(&mMaskType, "MaskType=", "0", "");
    const char* const keys[3][2] = {{"XMin=", "XMax="}, {"YMin=", "YMax="}, {"ZMin=", "ZMax="}};
    for (int a = 0; a < 3; ++a) {
        AddItem(&mMinimum[a], keys[a][0], "0", "");
        AddItem(&mMaximum[a], keys[a][1], "1", "");
    }
    RefreshValues();
}

VolumeMaskPanel_cls::~VolumeMaskPanel_cls() = default;

void VolumeMaskPanel_cls::RefreshValues() {
    CopyValuesFrom(mEntry);
    const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    for (int a = 0; a < 3; ++a) {
        std::vector<double> v = mEntry.FindParamGroup(kRanges[a])->Evaluate(t, true);
        // Guarantees a minimum and a maximum to index, with zero for a value the group does not
        // give.
        v.resize(2, 0.0);
        mMinimum[a].SetValue(wxString::FromCDouble(v[0], 6));
        mMaximum[a].SetValue(wxString::FromCDouble(v[1], 6));
    }
}

void VolumeMaskPanel_cls::ApplyPanelCopy(SceneObj_cls& object) {
    mEntry.ApplyPanelValues(*this, object);
}
