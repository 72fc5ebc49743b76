#pragma once
// The property page's copy of a tracking entry: its settings, and influence
// and roll at the current time as plain numbers.
#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"

class SceneObj_cls;
class Tracking_cls;

class TrackingPanel_cls : public ModifierBase_cls {
public:
    explicit TrackingPanel_cls(Tracking_cls& entry);
    ~TrackingPanel_cls() override;

    void RefreshValues();
    void RefreshPanelCopy() override { RefreshValues(); }
    void ApplyPanelCopy(SceneObj_cls& object) override;
    Tracking_cls& GetEntry() const { return mEntry; }

    ConfItem mTarget{ConfItemKind_Text};
    ConfItem mBaseDirection{ConfItemKind_Choice};
    ConfItem mBaseTopDirection{ConfItemKind_Choice};
    ConfItem mParticleTarget{ConfItemKind_Int};
    ConfItem mParticleTargetType{ConfItemKind_Choice};
    ConfItem mInfluence{ConfItemKind_Real};
    ConfItem mRotate{ConfItemKind_Real};

private:
    Tracking_cls& mEntry;
};
