/*
 * Gives every modifier its on/off switch, reads that switch from entry copies, and builds the
 * common signature from settings and group values. It also brackets page edits as one undo step,
 * opened and closed by the life of a ModifierUndoStep.
 */
#include "modifier/clsmodifierbase.h"

#include "core/clsrequire.h"
#include "core/clsundohistory.h"
#include "param/clsattributesnapshot.h"
#include "param/clsparamgroup.h"

ModifierBase_cls::ModifierBase_cls(const wxString& className, const wxString& name)
    : Attribute_cls(className, name) {
    AddItem(&mValidity, "Validity=", "1", "");
}

ModifierBase_cls::ModifierBase_cls(const ModifierBase_cls& entry) : Attribute_cls(entry) {
    AddItem(&mValidity, "Validity=", entry.mValidity.GetValue(), entry.mValidity.mRefreshTag);
    // Set after AddItem, so that the copy starts with the entry's counter.
    mValidity.mChangeCounter = entry.mValidity.mChangeCounter;
    SetListName(entry.GetListName());
}

ModifierBase_cls::~ModifierBase_cls() = default;

bool IsEntryOn(const AttributeSnapshot& entry) {
    const ConfItem* validity = entry.mSettings.FindItem("Validity=");
    return !validity || validity->GetInt() != 0;
}

wxString EntrySignatureAt(const AttributeSnapshot& entry, double t) {
    if (!IsEntryOn(entry)) return wxString();
    wxString s = entry.mSettings.GetChangeStamp();
    for (const auto& g : entry.mGroups)
        s << ":" << g->EvaluateText(t, true);
    return s;
}

// The name is kept because the destructor must close the block under the name it was opened with.
ModifierUndoStep::ModifierUndoStep(const wxString& name) : mName(name) {
    REQUIRE_GLOBAL(gUndoHistory).OpenBlock(mName);
}

ModifierUndoStep::~ModifierUndoStep() {
    REQUIRE_GLOBAL(gUndoHistory).CloseBlock(mName);
}
