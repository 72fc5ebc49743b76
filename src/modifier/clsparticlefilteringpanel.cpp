/*
 * Fills the page copy from the filter entry and hands edits back through the entry's
 * ApplyPanelValues, which needs the whole page because the distance goes into a parameter group
 * and not just an item.
 */
#include "modifier/clsparticlefilteringpanel.h"

#include <vector>

#include <wx/string.h>

#include "core/clsrequire.h"
#include "modifier/clsparticlefiltering.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"

ParticleFilteringPanel_cls::ParticleFilteringPanel_cls(ParticleFiltering_cls& entry)
    : ModifierBase_cls(entry), mEntry(entry) {
    AddItem(&mFilteringType, "FilteringType=", "0", "");
    AddItem(&mDistanceType, "DistanceType=", "0", "");
    AddItem(&mIndexType, "IndexType=", "0", "");
    AddItem(&mFilteringString, "FilteringString=", "0", "");
    AddItem(&mCritDistance, "CritDistance=", "30", "");
    RefreshValues();
}

ParticleFilteringPanel_cls::~ParticleFilteringPanel_cls() = default;

void ParticleFilteringPanel_cls::RefreshValues() {
    CopyValuesFrom(mEntry);
    const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    if (ParamGroup* g = mEntry.FindParamGroup("Distance")) {
        const std::vector<double> v = g->Evaluate(t, true);
        // Must follow CopyValuesFrom, which would overwrite it with the stored item. FromCDouble
        // writes a decimal point in any locale, here with six decimals.
        if (!v.empty()) mCritDistance.SetValue(wxString::FromCDouble(v[0], 6));
    }
}

void ParticleFilteringPanel_cls::ApplyPanelCopy(SceneObj_cls& object) {
    mEntry.ApplyPanelValues(*this, object);
}
