/*
 * Keeps the property page's own copy of an apparent-size entry in step with that entry. The
 * constructor registers the items and fills them through RefreshValues, and ApplyPanelCopy hands
 * the edited copy back to the entry along with the scene object.
 */
#include "modifier/clsmodifyapparentsizepanel.h"

#include <vector>

#include <wx/string.h>

#include "core/clsrequire.h"
#include "modifier/clsmodifyapparentsize.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"

ModifyApparentSizePanel_cls::ModifyApparentSizePanel_cls(ModifyApparentSize_cls& entry)
    : ModifierBase_cls(entry), mEntry(entry) {
    AddItem(&mLimitApparentMin, "LimitApparentMin=", "1", "");
    AddItem(&mModifyAlphaMin, "ModifyAlphaMin=", "1", "");
    AddItem(&mPowerAlphaMin, "PowerAlphaMin=", "2", "");
    AddItem(&mLimitApparentMax, "LimitApparentMax=", "0", "");
    AddItem(&mModifyAlphaMax, "ModifyAlphaMax=", "0", "");
    AddItem(&mPowerAlphaMax, "PowerAlphaMax=", "3", "");
    AddItem(&mTargetType, "TargetType=", "0", "");
    AddItem(&mMinApparent, "MinApparent=", "0.001", "");
    AddItem(&mMaxApparent, "MaxApparent=", "0.01", "");
    RefreshValues();
}

ModifyApparentSizePanel_cls::~ModifyApparentSizePanel_cls() = default;

void ModifyApparentSizePanel_cls::RefreshValues() {
    // The copy comes first and the two limits are set after it, so the numbers evaluated at the
    // current time are what remains. Without a "Parameters" group they stay as copied.
    CopyValuesFrom(mEntry);
    const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    if (ParamGroup* g = mEntry.FindParamGroup("Parameters")) {
        std::vector<double> v = g->Evaluate(t, true);
        // A result with fewer than two values is padded with 0, so v[1] exists.
        v.resize(2, 0.0);
        mMinApparent.SetValue(wxString::FromCDouble(v[0], 6));
        mMaxApparent.SetValue(wxString::FromCDouble(v[1], 6));
    }
}

void ModifyApparentSizePanel_cls::ApplyPanelCopy(SceneObj_cls& object) {
    mEntry.ApplyPanelValues(*this, object);
}
