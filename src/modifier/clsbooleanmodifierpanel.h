#pragma once
// The property page's copy of a particle or volume boolean: its settings,
// and the box ranges and the radius at the current time as plain numbers.
#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"

class BooleanModifier_cls;
class MultiInputPanel_cls;
class SceneObj_cls;
class wxWindow;

class BooleanModifierPanel_cls : public ModifierBase_cls {
public:
    explicit BooleanModifierPanel_cls(BooleanModifier_cls& entry);
    ~BooleanModifierPanel_cls() override;

    MultiInputPanel_cls* CreateControls(wxWindow* parent);
    // The range lines only for a box, the radius only for a sphere, the
    // object line for a sphere and an object; true when a row changed.
    bool UpdateRowVisibility(MultiInputPanel_cls& panel);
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
    int mObjectRow = -1;
    int mRangeRow = -1;
    int mRadiusRow = -1;

private:
    BooleanModifier_cls& mEntry;
};
