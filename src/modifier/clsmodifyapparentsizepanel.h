#pragma once
// The property page's copy of an apparent-size entry: its settings, and the
// minimum and maximum at the current time as plain numbers.
#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"

class ModifyApparentSize_cls;
class SceneObj_cls;

class ModifyApparentSizePanel_cls : public ModifierBase_cls {
public:
    explicit ModifyApparentSizePanel_cls(ModifyApparentSize_cls& entry);
    ~ModifyApparentSizePanel_cls() override;

    void RefreshValues();
    void RefreshPanelCopy() override { RefreshValues(); }
    void ApplyPanelCopy(SceneObj_cls& object) override;

    ConfItem mLimitApparentMin{ConfItemKind_Bool};
    ConfItem mModifyAlphaMin{ConfItemKind_Bool};
    ConfItem mPowerAlphaMin{ConfItemKind_Choice};
    ConfItem mLimitApparentMax{ConfItemKind_Bool};
    ConfItem mModifyAlphaMax{ConfItemKind_Bool};
    ConfItem mPowerAlphaMax{ConfItemKind_Choice};
    ConfItem mTargetType{ConfItemKind_Choice};
    ConfItem mMinApparent{ConfItemKind_Real};
    ConfItem mMaxApparent{ConfItemKind_Real};

private:
    ModifyApparentSize_cls& mEntry;
};
