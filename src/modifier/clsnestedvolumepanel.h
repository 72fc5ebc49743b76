/*
 * Declares two independent panel classes with one pattern: own items for editing, a reference to
 * the entry, and overrides that move values from the entry to the copy and back.
 */
#pragma once
// The property page's copies of a nested-volume and a volume-downsize entry.
#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"

class NestedVolume_cls;
class SceneObj_cls;
class VolumeDownsize_cls;

class NestedVolumePanel_cls : public ModifierBase_cls {
public:
    explicit NestedVolumePanel_cls(NestedVolume_cls& entry);
    ~NestedVolumePanel_cls() override;

    void RefreshPanelCopy() override;
    void ApplyPanelCopy(SceneObj_cls& object) override;

    ConfItem mTarget{ConfItemKind_Text};
    ConfItem mNestSize{ConfItemKind_Real};
    ConfItem mNestRim{ConfItemKind_Real};
    ConfItem mNestType{ConfItemKind_Choice};

private:
    // Not owned; both refresh and apply go through it, so the entry must outlive the panel.
    NestedVolume_cls& mEntry;
};

class VolumeDownsizePanel_cls : public ModifierBase_cls {
public:
    explicit VolumeDownsizePanel_cls(VolumeDownsize_cls& entry);
    ~VolumeDownsizePanel_cls() override;

    void RefreshPanelCopy() override;
    void ApplyPanelCopy(SceneObj_cls& object) override;

    // One integer item per axis, in the order X, Y, Z set by the constructor's keys.
    ConfItem mDownsize[3]{ConfItem(ConfItemKind_Int), ConfItem(ConfItemKind_Int), ConfItem(ConfItemKind_Int)};

private:
    VolumeDownsize_cls& mEntry;
};
