#pragma once
// The property page's copy of a particle filter: its settings, with
// "CritDistance=" showing "Distance" at the current time.
#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"

class MultiInputPanel_cls;
class ParticleFiltering_cls;
class SceneObj_cls;
class wxWindow;

class ParticleFilteringPanel_cls : public ModifierBase_cls {
public:
    explicit ParticleFilteringPanel_cls(ParticleFiltering_cls& entry);
    ~ParticleFilteringPanel_cls() override;

    // The rows, built by the panel layer.
    MultiInputPanel_cls* CreateControls(wxWindow* parent);
    // Shows the warning while distance mode meets an object that does not
    // sort, the distance line only in distance mode and the list otherwise;
    // true when a row changed.
    bool UpdateRowVisibility(MultiInputPanel_cls& panel, const SceneObj_cls& object);
    void RefreshValues();
    void RefreshPanelCopy() override { RefreshValues(); }
    void ApplyPanelCopy(SceneObj_cls& object) override;

    ConfItem mFilteringType{ConfItemKind_Choice};
    ConfItem mDistanceType{ConfItemKind_Choice};
    ConfItem mIndexType{ConfItemKind_Choice};
    ConfItem mFilteringString{ConfItemKind_Text};
    ConfItem mCritDistance{ConfItemKind_Real};

    // Rows of the panel CreateControls built, -1 before.
    int mWarningRow = -1;
    int mDistanceRow = -1;
    int mListRow = -1;

private:
    ParticleFiltering_cls& mEntry;
};
