#pragma once
// The property page's copy of a particle or volume boolean: its settings,
// and the box ranges and the radius at the current time as plain numbers.
#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"

class BooleanModifier_cls;
class SceneObj_cls;

class BooleanModifierPanel_cls : public ModifierBase_cls {
public:
    explicit BooleanModifierPanel_cls(BooleanModifier_cls& entry);
    ~BooleanModifierPanel_cls() override;

    void RefreshValues();
    void RefreshPanelCopy() override { RefreshValues(); }
    void ApplyPanelCopy(SceneObj_cls& object) override;
    BooleanModifier_cls& GetEntry() const { return mEntry; }

    ConfItem mBooleanShape{ConfItemKind_Choice};
    ConfItem mBooleanType{ConfItemKind_Choice};
    ConfItem mBooleanObject{ConfItemKind_Text};
    // X min, X max, Y min, Y max, Z min, Z max.
    ConfItem mRange[6] = {ConfItem(ConfItemKind_Real), ConfItem(ConfItemKind_Real),
                          ConfItem(ConfItemKind_Real), ConfItem(ConfItemKind_Real),
                          ConfItem(ConfItemKind_Real), ConfItem(ConfItemKind_Real)};
    ConfItem mRadius{ConfItemKind_Real};

private:
    BooleanModifier_cls& mEntry;
};
