/*
 * Implements two property-page copies that work alike, one for nested-volume entries and one for
 * volume-downsize entries. Each registers its items, copies the entry's values in, and later gives
 * its own values back through ApplyChangesFrom.
 */
#include "modifier/clsnestedvolumepanel.h"

#include "modifier/clsnestedvolume.h"
#include "modifier/clsvolumedownsize.h"

NestedVolumePanel_cls::NestedVolumePanel_cls(NestedVolume_cls& entry)
    : ModifierBase_cls(entry), mEntry(entry) {
    // The items are registered with their defaults before the entry's current values are copied
    // over them.
    AddItem(&mTarget, "Target=", "None", "");
    AddItem(&mNestSize, "NestSize=", "0.5", "");
    AddItem(&mNestRim, "NestRim=", "0.01", "");
    AddItem(&mNestType, "NestType=", "0", "");
    CopyValuesFrom(mEntry);
}

NestedVolumePanel_cls::~NestedVolumePanel_cls() = default;

void NestedVolumePanel_cls::ApplyPanelCopy(SceneObj_cls&) {
    mEntry.ApplyChangesFrom(*this);
}

void NestedVolumePanel_cls::RefreshPanelCopy() {
    CopyValuesFrom(mEntry);
}

VolumeDownsizePanel_cls::VolumeDownsizePanel_cls(VolumeDownsize_cls& entry)
    : ModifierBase_cls(entry), mEntry(entry) {
    // The order of the keys fixes the meaning of the array: mDownsize[0] is X, [1] is Y and [2] is
    // Z.
    const char* const keys[3] = {"DownsizeX=", "DownsizeY=", "DownsizeZ="};
    for (int k = 0; k < 3; ++k)
        AddItem(&mDownsize[k], keys[k], "2", "");
    CopyValuesFrom(mEntry);
}

VolumeDownsizePanel_cls::~VolumeDownsizePanel_cls() = default;

void VolumeDownsizePanel_cls::ApplyPanelCopy(SceneObj_cls&) {
    mEntry.ApplyChangesFrom(*this);
}

void VolumeDownsizePanel_cls::RefreshPanelCopy() {
    CopyValuesFrom(mEntry);
}
