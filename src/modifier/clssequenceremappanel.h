#pragma once
// The property page's copy of a sequence remap: its switches, and the value
// of "Remap" at the current time as a plain number.
#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"

class SceneObj_cls;
class SequenceRemap_cls;

class SequenceRemapPanel_cls : public ModifierBase_cls {
public:
    explicit SequenceRemapPanel_cls(SequenceRemap_cls& entry);
    ~SequenceRemapPanel_cls() override;

    // The entry's items, and "Remap" at the current time.
    void RefreshValues();
    void RefreshPanelCopy() override { RefreshValues(); }
    void ApplyPanelCopy(SceneObj_cls& object) override;
    SequenceRemap_cls& GetEntry() const { return mEntry; }

    ConfItem mClamp{ConfItemKind_Bool};
    ConfItem mRepeat{ConfItemKind_Bool};
    ConfItem mRemap{ConfItemKind_Real}; // panel only

private:
    SequenceRemap_cls& mEntry;
};
