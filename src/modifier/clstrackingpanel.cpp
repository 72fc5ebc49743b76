/*
 * Mirrors a tracking entry for editing: the settings are copied as items, while influence and roll
 * are evaluated from the entry's groups at the current time. Applying passes the panel back to the
 * entry, which must outlive it.
 */
#include "modifier/clstrackingpanel.h"

#include <vector>

#include <wx/string.h>

#include "core/clsrequire.h"
#include "modifier/clstracking.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"

TrackingPanel_cls::TrackingPanel_cls(Tracking_cls& entry) : ModifierBase_cls(entry), mEntry(entry) {
    AddItem(&mTarget, "Target=", "None", "");
    AddItem(&mBaseDirection, "BaseDirection=", "4", "");
    AddItem(&mBaseTopDirection, "BaseTopDirection=", "1", "");
    AddItem(&mParticleTarget, "ParticleTarget=", "0", "");
    AddItem(&mParticleTargetType, "ParticleTargetType=", "0", "");
    // The entry has no items for these two, so RefreshValues fetches them from the groups of the
    // same names.
    AddItem(&mInfluence, "Influence=", "1", "");
    AddItem(&mRotate, "Rotate=", "0", "");
    RefreshValues();
}

TrackingPanel_cls::~TrackingPanel_cls() = default;

void TrackingPanel_cls::RefreshValues() {
    CopyValuesFrom(mEntry);
    const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    for (auto [group, item] :
         {std::pair<const char*, ConfItem*>{"Influence", &mInfluence}, {"Rotate", &mRotate}}) {
        const std::vector<double> v = mEntry.FindParamGroup(group)->Evaluate(t, true);
        // FromCDouble writes a decimal point whatever the locale, with six digits, so 0.5 is
        // stored as 0.500000. An empty result keeps the previous text.
        if (!v.empty()) item->SetValue(wxString::FromCDouble(v[0], 6));
    }
}

void TrackingPanel_cls::ApplyPanelCopy(SceneObj_cls& object) {
    mEntry.ApplyPanelValues(*this, object);
}
