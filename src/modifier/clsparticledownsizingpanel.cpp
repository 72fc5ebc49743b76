/*
 * Fills an editable copy of the two settings from the entry, on construction and on refresh, and
 * sends changes back on apply.
 */
#include "modifier/clsparticledownsizingpanel.h"

#include "modifier/clsparticledownsizing.h"

ParticleDownsizingPanel_cls::ParticleDownsizingPanel_cls(ParticleDownsizing_cls& entry)
    : ModifierBase_cls(entry), mEntry(entry) {
    AddItem(&mDownsizeType, "DownsizeType=", "0", "");
    AddItem(&mDownsize, "Downsize=", "1", "");
    // Follows both AddItem calls, so the copy ends with the entry's values, not the defaults.
    CopyValuesFrom(mEntry);
}

ParticleDownsizingPanel_cls::~ParticleDownsizingPanel_cls() = default;

void ParticleDownsizingPanel_cls::ApplyPanelCopy(SceneObj_cls&) {
    mEntry.ApplyChangesFrom(*this);
}

void ParticleDownsizingPanel_cls::RefreshPanelCopy() {
    CopyValuesFrom(mEntry);
}
