/*
 * Sets up the two settings of a streamline filter and the page copy that edits them. Neither
 * setting has a key-framed group, so refreshing and applying come down to copying items.
 */
#include "modifier/clsstreamfiltering.h"

StreamFiltering_cls::StreamFiltering_cls(const wxString& name, const wxString& objectName)
    : ModifierBase_cls("StreamFiltering_cls", name) {
    AddItem(&mFilteringType, "FilteringType=", "0", "VIEW3D::PROPERTY_DATAPROC");
    AddItem(&mFilteringString, "FilteringString=", "0", "VIEW3D");
    SetPropPath(name, objectName);
}

StreamFiltering_cls::~StreamFiltering_cls() = default;

StreamFilteringPanel_cls::StreamFilteringPanel_cls(StreamFiltering_cls& entry)
    : ModifierBase_cls(entry), mEntry(entry) {
    AddItem(&mFilteringType, "FilteringType=", "0", "");
    AddItem(&mFilteringString, "FilteringString=", "0", "");
    RefreshPanelCopy();
}

StreamFilteringPanel_cls::~StreamFilteringPanel_cls() = default;

void StreamFilteringPanel_cls::RefreshPanelCopy() {
    CopyValuesFrom(mEntry);
}

void StreamFilteringPanel_cls::ApplyPanelCopy(SceneObj_cls&) {
    // Named so that it lives until the function ends; an unnamed temporary would be gone before
    // the changes are applied.
    const ModifierUndoStep step("ApplyModifierPanel");
    mEntry.ApplyChangesFrom(*this);
}
