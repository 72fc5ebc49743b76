/*
 * Sets up the size limits and alpha settings of an apparent-size entry and supplies its hooks for
 * the particle pass. The signature is built from an entry copy, while ApplyPanelValues works on
 * the live entry and writes its settings before the keys of "Parameters".
 */
#include "modifier/clsmodifyapparentsize.h"

#include <vector>

#include "modifier/clsmodifyapparentsizeexe.h"
#include "modifier/clsmodifyapparentsizepanel.h"
#include "param/clsattributesnapshot.h"
#include "param/clsparamgroup.h"
#include "simdata/clsobjectstatecopy.h"

namespace {
const char* const kApparentSizeData = "VIEW3D::PROPERTY_DATAPROC";
} // namespace

ModifyApparentSize_cls::ModifyApparentSize_cls(const wxString& name, const wxString& objectName)
    : ModifierBase_cls("ModifyApparentSize_cls", name) {
    AddItem(&mLimitApparentMin, "LimitApparentMin=", "1", kApparentSizeData);
    AddItem(&mModifyAlphaMin, "ModifyAlphaMin=", "1", kApparentSizeData);
    AddItem(&mPowerAlphaMin, "PowerAlphaMin=", "2", kApparentSizeData);
    AddItem(&mLimitApparentMax, "LimitApparentMax=", "0", kApparentSizeData);
    AddItem(&mModifyAlphaMax, "ModifyAlphaMax=", "0", kApparentSizeData);
    AddItem(&mPowerAlphaMax, "PowerAlphaMax=", "3", kApparentSizeData);
    AddItem(&mTargetType, "TargetType=", "0", kApparentSizeData);
    SetPropPath(name, objectName);
    // The apparent size limits start at 0.001 and 0.01.
    AddParamGroup(CreateParamGroup("Parameters", "Min", "Max"), 0.001, 0.01, 0.0);
}

ModifyApparentSize_cls::~ModifyApparentSize_cls() = default;

wxString ModifyApparentSize_cls::GetSignature(const AttributeSnapshot& entry, double t) {
    if (!IsEntryOn(entry)) return wxString();
    wxString s;
    if (ParamGroup* g = entry.FindParamGroup("Parameters")) s << g->EvaluateText(t, true);
    // Folds a switch to one digit, so every nonzero value gives the same text.
    auto on = [&](const char* key) { return SnapInt(entry, key) != 0 ? 1 : 0; };
    // Uses the values themselves and not change counters, so setting a value back brings the old
    // signature back. The default settings add "1120003" after the group's text.
    s << on("LimitApparentMin=") << on("ModifyAlphaMin=") << SnapInt(entry, "PowerAlphaMin=")
      << SnapInt(entry, "TargetType=") << on("LimitApparentMax=") << on("ModifyAlphaMax=")
      << SnapInt(entry, "PowerAlphaMax=");
    return s;
}

// Both hooks are static functions, so they work on what they are passed and need no live modifier.
ModifierFlags ModifyApparentSize_cls::Flags() {
    ModifierFlags f;
    f.particleSignature = GetSignature;
    f.particleWalk = ModifyApparentSizeExe_cls::RunWalk;
    f.particleSizeFactor = true;
    return f;
}

void ModifyApparentSize_cls::ApplyPanelValues(ModifyApparentSizePanel_cls& panel, SceneObj_cls& object) {
    // Groups the setting changes and the new keys into a single undo step that ends with the
    // method.
    const ModifierUndoStep step("ApplyModifierPanel");
    ApplyChangesFrom(panel);
    SetValuesFromObjectPanel("Parameters",
                             {static_cast<float>(panel.mMinApparent.GetDouble()),
                              static_cast<float>(panel.mMaxApparent.GetDouble())},
                             object);
}
