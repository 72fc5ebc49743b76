/*
 * Provides a value threshold for streamline vertices: the registration flags, the settings entry
 * and its page copy. The flags hand out MakeAlphaPass, which reads a snapshot of the settings and
 * not the live entry. The key strings link the two, so the constructor and MakeAlphaPass must
 * spell them alike.
 */
#include "modifier/clsstreamsetalpha.h"

#include "param/clsattributesnapshot.h"
#include "simdata/clsobjectstatecopy.h"
#include "simdata/clsstreamlineforrender.h"

namespace {

// Hides the vertices above ("SetAlphaType=" 0) or below (1) "Crit=".
bool MakeAlphaPass(const AttributeSnapshot& entry, StreamlineVertexPass& pass, std::set<wxString>*) {
    if (!IsEntryOn(entry)) return false;
    // Tells this pass from a line filter's, whose types 0 and 1 have another meaning.
    pass.isFilter = false;
    pass.type = static_cast<int32_t>(SnapInt(entry, "SetAlphaType="));
    // Unknown types are turned away before the threshold is read, so a successful pass carries 0
    // or 1.
    if (pass.type != 0 && pass.type != 1) return false;
    pass.crit = static_cast<float>(SnapDouble(entry, "Crit="));
    return true;
}

} // namespace

ModifierFlags StreamSetAlpha_cls::Flags() {
    ModifierFlags f;
    f.dataProc = true;
    f.streamlineRole = StreamlineRole::Alpha;
    f.streamlinePass = MakeAlphaPass;
    return f;
}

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
    // Must stay in scope while the changed items are written, hence the named local.
    const ModifierUndoStep step("ApplyModifierPanel");
    mEntry.ApplyChangesFrom(*this);
}
