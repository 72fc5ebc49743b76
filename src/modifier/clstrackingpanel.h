#pragma once
// The property page's copy of a tracking entry: its settings, and influence
// and roll at the current time as plain numbers.
#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"

class MultiInputPanel_cls;
class SceneObj_cls;
class Tracking_cls;
class wxWindow;

class TrackingPanel_cls : public ModifierBase_cls {
public:
    explicit TrackingPanel_cls(Tracking_cls& entry);
    ~TrackingPanel_cls() override;

    MultiInputPanel_cls* CreateControls(wxWindow* parent);
    // Shows the "Particle" line only while the target is a particle object;
    // true when it changed.
    bool UpdateRowVisibility(MultiInputPanel_cls& panel, bool targetIsParticle);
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
    int mParticleRow = -1;

private:
    Tracking_cls& mEntry;
};
