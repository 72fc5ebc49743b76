#pragma once
// The property page's copy of a volume-mask entry: its type and the three
// ranges at the current time.
#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"

class SceneObj_cls;
class VolumeMask_cls;

class VolumeMaskPanel_cls : public ModifierBase_cls {
public:
    explicit VolumeMaskPanel_cls(VolumeMask_cls& entry);
    ~VolumeMaskPanel_cls() override;

    void RefreshValues();
    void RefreshPanelCopy() override { RefreshValues(); }
    void ApplyPanelCopy(SceneObj_cls& object) override;

    ConfItem mMaskType{ConfItemKind_Choice};
    ConfItem mMinimum[3]{ConfItem(ConfItemKind_Real), ConfItem(ConfItemKind_Real),
                         ConfItem(ConfItemKind_Real)};
    ConfItem mMaximum[3]{ConfItem(ConfItemKind_Real), ConfItem(ConfItemKind_Real),
                         ConfItem(ConfItemKind_Real)};

private:
    VolumeMask_cls& mEntry;
};
