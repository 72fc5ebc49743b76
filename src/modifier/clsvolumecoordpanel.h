#pragma once
// The property page's copy of a volume-coordinate entry: its type, the radii
// and the three custom numbers at the current time.
#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"

class MultiInputPanel_cls;
class SceneObj_cls;
class VolumeCoord_cls;
class wxWindow;

class VolumeCoordPanel_cls : public ModifierBase_cls {
public:
    explicit VolumeCoordPanel_cls(VolumeCoord_cls& entry);
    ~VolumeCoordPanel_cls() override;

    // The rows, built by the panel layer.
    MultiInputPanel_cls* CreateControls(wxWindow* parent);
    // The custom rows show for custom code, the radii for the sphere; true
    // when a row changed.
    bool UpdateRowVisibility(MultiInputPanel_cls& panel);
    void RefreshValues();
    void RefreshPanelCopy() override { RefreshValues(); }
    void ApplyPanelCopy(SceneObj_cls& object) override;

    ConfItem mCoordType{ConfItemKind_Choice};
    ConfItem mRMin{ConfItemKind_Real};
    ConfItem mRMax{ConfItemKind_Real};
    ConfItem mCustomParam{ConfItemKind_RealVector};
    int mEditRow = -1, mRadiusRow = -1, mParamRow = -1;

private:
    VolumeCoord_cls& mEntry;
};
