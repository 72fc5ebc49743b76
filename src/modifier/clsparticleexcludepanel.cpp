/*
 * Copies the single target setting to and from the entry, held as the merge base class so that the
 * exclusion derived from it is served as well.
 */
#include "modifier/clsparticleexcludepanel.h"

#include "modifier/clsparticlemerge.h"

ParticleExcludePanel_cls::ParticleExcludePanel_cls(ParticleMerge_cls& entry)
    : ModifierBase_cls(entry), mEntry(entry) {
    AddItem(&mTarget, "Target=", "None", "");
    CopyValuesFrom(mEntry);
}

ParticleExcludePanel_cls::~ParticleExcludePanel_cls() = default;

void ParticleExcludePanel_cls::ApplyPanelCopy(SceneObj_cls&) {
    mEntry.ApplyChangesFrom(*this);
}

void ParticleExcludePanel_cls::RefreshPanelCopy() {
    CopyValuesFrom(mEntry);
}
