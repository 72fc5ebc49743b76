#pragma once
// The property page's copy of a merge or an exclusion entry: its target.
#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"

class ParticleMerge_cls;
class SceneObj_cls;

class ParticleExcludePanel_cls : public ModifierBase_cls {
public:
    explicit ParticleExcludePanel_cls(ParticleMerge_cls& entry);
    ~ParticleExcludePanel_cls() override;

    void RefreshPanelCopy() override;
    void ApplyPanelCopy(SceneObj_cls& object) override;
    ParticleMerge_cls& GetEntry() const { return mEntry; }

    ConfItem mTarget{ConfItemKind_Text};

private:
    ParticleMerge_cls& mEntry;
};
