#pragma once
// The property page's copy of a texture-space entry: its switch, and the
// three groups at the current time as vectors.
#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"

class SceneObj_cls;
class TexSpaceMod_cls;

class TexSpaceModPanel_cls : public ModifierBase_cls {
public:
    explicit TexSpaceModPanel_cls(TexSpaceMod_cls& entry);
    ~TexSpaceModPanel_cls() override;

    void RefreshValues();
    void RefreshPanelCopy() override { RefreshValues(); }
    void ApplyPanelCopy(SceneObj_cls& object) override;

    ConfItem mAdjustScale{ConfItemKind_Bool};
    ConfItem mTranslate{ConfItemKind_RealVector};
    ConfItem mRotate{ConfItemKind_RealVector};
    ConfItem mScale{ConfItemKind_RealVector};

private:
    TexSpaceMod_cls& mEntry;
};
