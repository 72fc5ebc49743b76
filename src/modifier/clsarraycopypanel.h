#pragma once
// The property page's copy of an array copy: its settings, the three ranges
// as whole numbers and the three axis vectors at the current time.
#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"

class ArrayCopy_cls;
class SceneObj_cls;

class ArrayCopyPanel_cls : public ModifierBase_cls {
public:
    explicit ArrayCopyPanel_cls(ArrayCopy_cls& entry);
    ~ArrayCopyPanel_cls() override;

    void RefreshValues();
    void RefreshPanelCopy() override { RefreshValues(); }
    void ApplyPanelCopy(SceneObj_cls& object) override;

    ConfItem mTarget{ConfItemKind_Text};
    ConfItem mCoord{ConfItemKind_Choice};
    ConfItem mAxisX{ConfItemKind_RealVector};
    ConfItem mAxisY{ConfItemKind_RealVector};
    ConfItem mAxisZ{ConfItemKind_RealVector};
    // Minimum and maximum of X, Y and Z; no keys.
    ConfItem mRange[3][2]{{ConfItem(ConfItemKind_Int), ConfItem(ConfItemKind_Int)},
                          {ConfItem(ConfItemKind_Int), ConfItem(ConfItemKind_Int)},
                          {ConfItem(ConfItemKind_Int), ConfItem(ConfItemKind_Int)}};

private:
    ArrayCopy_cls& mEntry;
};
