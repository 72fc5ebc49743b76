#pragma once
// The property page's copy of a particle tweak: its settings, the focus
// angles and the shadow clip at the current time as plain numbers.
#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"

class ParticleTweak_cls;
class SceneObj_cls;

class ParticleTweakPanel_cls : public ModifierBase_cls {
public:
    explicit ParticleTweakPanel_cls(ParticleTweak_cls& entry);
    ~ParticleTweakPanel_cls() override;

    void RefreshValues();
    void RefreshPanelCopy() override { RefreshValues(); }
    void ApplyPanelCopy(SceneObj_cls& object) override;
    ParticleTweak_cls& GetEntry() const { return mEntry; }

    ConfItem mBillboardRotOrder{ConfItemKind_Choice};
    ConfItem mStoreValue{ConfItemKind_Bool};
    ConfItem mStoreIDLongLong{ConfItemKind_Bool};
    ConfItem mTexAtrasX{ConfItemKind_Int};
    ConfItem mTexAtrasY{ConfItemKind_Int};
    // Panel only: Y, P and R without keys, and the shadow clip.
    ConfItem mFocus[3]{ConfItem(ConfItemKind_Real), ConfItem(ConfItemKind_Real), ConfItem(ConfItemKind_Real)};
    ConfItem mShadowClipMax{ConfItemKind_Real};

private:
    ParticleTweak_cls& mEntry;
};
