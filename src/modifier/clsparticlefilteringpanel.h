#pragma once
// The property page's copy of a particle filter: its settings, with
// "CritDistance=" showing "Distance" at the current time.
#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"

class ParticleFiltering_cls;
class SceneObj_cls;

class ParticleFilteringPanel_cls : public ModifierBase_cls {
public:
    explicit ParticleFilteringPanel_cls(ParticleFiltering_cls& entry);
    ~ParticleFilteringPanel_cls() override;

    void RefreshValues();
    void RefreshPanelCopy() override { RefreshValues(); }
    void ApplyPanelCopy(SceneObj_cls& object) override;

    ConfItem mFilteringType{ConfItemKind_Choice};
    ConfItem mDistanceType{ConfItemKind_Choice};
    ConfItem mIndexType{ConfItemKind_Choice};
    ConfItem mFilteringString{ConfItemKind_Text};
    ConfItem mCritDistance{ConfItemKind_Real};

private:
    ParticleFiltering_cls& mEntry;
};
