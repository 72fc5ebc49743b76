/*
 * Holds the property page's copy of a particle-size entry: values are copied in on construction
 * and on refresh, and handed back by ApplyPanelCopy.
 */
#include "modifier/clsmodifyparticlesizepanel.h"

#include "modifier/clsmodifyparticlesize.h"

ModifyParticleSizePanel_cls::ModifyParticleSizePanel_cls(ModifyParticleSize_cls& entry)
    : ModifierBase_cls(entry), mEntry(entry) {
    AddItem(&mTargetType, "TargetType=", "0", "");
    AddItem(&mTargetAttrib, "TargetAttrib=", "0", "");
    AddItem(&mDependType, "DependType=", "3", "");
    AddItem(&mColorCurveIndex, "ColorCurveIndex=", "0", "");
    AddItem(&mChannelType, "ChannelType=", "3", "");
    CopyValuesFrom(mEntry);
}

ModifyParticleSizePanel_cls::~ModifyParticleSizePanel_cls() = default;

// The scene object is not used, as these settings are applied through the entry alone.
void ModifyParticleSizePanel_cls::ApplyPanelCopy(SceneObj_cls&) {
    mEntry.ApplyChangesFrom(*this);
}

void ModifyParticleSizePanel_cls::RefreshPanelCopy() {
    CopyValuesFrom(mEntry);
}
