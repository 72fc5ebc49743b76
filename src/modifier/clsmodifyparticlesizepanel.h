/*
 * Declares a panel copy with the same five settings as the entry it edits, refreshed from that
 * entry and applied back to it.
 */
#pragma once
// The property page's copy of a particle-size entry (settings only).
#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"

class ModifyParticleSize_cls;
class SceneObj_cls;

class ModifyParticleSizePanel_cls : public ModifierBase_cls {
public:
    explicit ModifyParticleSizePanel_cls(ModifyParticleSize_cls& entry);
    ~ModifyParticleSizePanel_cls() override;

    void RefreshPanelCopy() override;
    void ApplyPanelCopy(SceneObj_cls& object) override;

    ConfItem mTargetType{ConfItemKind_Choice};
    ConfItem mTargetAttrib{ConfItemKind_Choice};
    ConfItem mDependType{ConfItemKind_Choice};
    ConfItem mColorCurveIndex{ConfItemKind_Int};
    ConfItem mChannelType{ConfItemKind_Choice};

private:
    // A reference to the live entry, not owned; the entry must outlive the panel.
    ModifyParticleSize_cls& mEntry;
};
