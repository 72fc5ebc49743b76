#include "modifier/clsstreamsetalpha.h"

StreamSetAlpha_cls::StreamSetAlpha_cls(const wxString& name, const wxString& objectName)
    : ModifierBase_cls("StreamSetAlpha_cls", name) {
    AddItem(&mSetAlphaType, "SetAlphaType=", "0", "VIEW3D::PROPERTY_DATAPROC");
    AddItem(&mCrit, "Crit=", "0", "VIEW3D::PROPERTY_DATAPROC");
    SetPropPath(name, objectName);
}

StreamSetAlpha_cls::~StreamSetAlpha_cls() = default;

StreamSetAlphaPanel_cls::StreamSetAlphaPanel_cls(StreamSetAlpha_cls& entry)
    : ModifierBase_cls(entry), mEntry(entry) {
    AddItem(&mSetAlphaType, "SetAlphaType=", "0", "");
    AddItem(&mCrit, "Crit=", "0", "");
    RefreshPanelCopy();
}

StreamSetAlphaPanel_cls::~StreamSetAlphaPanel_cls() = default;

void StreamSetAlphaPanel_cls::RefreshPanelCopy() {
    CopyValuesFrom(mEntry);
}

void StreamSetAlphaPanel_cls::ApplyPanelCopy(SceneObj_cls&) {
    const ModifierUndoStep step("ApplyModifierPanel");
    mEntry.ApplyChangesFrom(*this);
}
