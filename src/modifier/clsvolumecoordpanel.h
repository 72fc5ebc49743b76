#pragma once
// The property page's copy of a volume-coordinate entry: its type, the radii
// and the three custom numbers at the current time.
#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"

class SceneObj_cls;
class VolumeCoord_cls;

class VolumeCoordPanel_cls : public ModifierBase_cls {
public:
    explicit VolumeCoordPanel_cls(VolumeCoord_cls& entry);
    ~VolumeCoordPanel_cls() override;

    void RefreshValues();
    void RefreshPanelCopy() override { RefreshValues(); }
    void ApplyPanelCopy(SceneObj_cls& object) override;

    ConfItem mCoordType{ConfItemKind_Choice};
    ConfItem mRMin{ConfItemKind_Real};
    ConfItem mRMax{ConfItemKind_Real};
    ConfItem mCustomParam{ConfItemKind_RealVector};

private:
    VolumeCoord_cls& mEntry;
};
