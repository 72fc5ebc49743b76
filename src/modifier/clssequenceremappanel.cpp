/*
 * Mirrors the remap's switches and shows its animated value at the current time as one editable
 * number, which goes back through the entry's ApplyPanelValues. The group is read directly, not
 * through the step mapping, so the page shows 3.25 rather than step 3.
 */
#include "modifier/clssequenceremappanel.h"

#include <vector>

#include <wx/string.h>

#include "core/clsrequire.h"
#include "modifier/clssequenceremap.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"

SequenceRemapPanel_cls::SequenceRemapPanel_cls(SequenceRemap_cls& entry)
    : ModifierBase_cls(entry), mEntry(entry) {
    AddItem(&mClamp, "Clamp=", "1", entry.mClamp.mRefreshTag);
    AddItem(&mRepeat, "Repeat=", "0", entry.mRepeat.mRefreshTag);
    AddItem(&mRemap, "Remap=", "0", "");
    RefreshValues();
}

SequenceRemapPanel_cls::~SequenceRemapPanel_cls() = default;

void SequenceRemapPanel_cls::RefreshValues() {
    CopyValuesFrom(mEntry);
    // Stays 0 when the group is missing or yields nothing, as in the mapping.
    double v = 0.0;
    if (ParamGroup* group = mEntry.FindParamGroup("Remap")) {
        const std::vector<double> values =
            group->Evaluate(REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false), true);
        if (!values.empty()) v = values[0];
    }
    mRemap.SetValue(wxString::FromCDouble(v, 6));
}

void SequenceRemapPanel_cls::ApplyPanelCopy(SceneObj_cls& object) {
    mEntry.ApplyPanelValues(*this, object);
}
