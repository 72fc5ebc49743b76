/*
 * Lets the page edit the downsizing settings apart from the live entry, which changes only when
 * ApplyPanelCopy runs.
 */
#pragma once
// The property page's copy of a particle downsizing entry.
#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"

class ParticleDownsizing_cls;
class SceneObj_cls;

class ParticleDownsizingPanel_cls : public ModifierBase_cls {
public:
    explicit ParticleDownsizingPanel_cls(ParticleDownsizing_cls& entry);
    ~ParticleDownsizingPanel_cls() override;

    void RefreshPanelCopy() override;
    void ApplyPanelCopy(SceneObj_cls& object) override;

    ConfItem mDownsizeType{ConfItemKind_Choice};
    ConfItem mDownsize{ConfItemKind_Int};

private:
    // Held by reference, so the entry must outlive this copy.
    ParticleDownsizing_cls& mEntry;
};
