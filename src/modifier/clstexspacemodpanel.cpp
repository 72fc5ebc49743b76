/*
 * Fills the page's values from the entry it refers to and hands them back to that entry on apply,
 * so the entry must outlive the panel.
 */
#include "modifier/clstexspacemodpanel.h"

#include <vector>

#include "core/clsrequire.h"
#include "modifier/clstexspacemod.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"

TexSpaceModPanel_cls::TexSpaceModPanel_cls(TexSpaceMod_cls& entry) : ModifierBase_cls(entry), mEntry(entry) {
    AddItem(&mAdjustScale, "AdjustScale=", "1", "");
    // The vectors are not registered as items because the entry keeps them as animated groups;
    // RefreshValues has to load them separately.
    mTranslate.SetRealVector("Translate=", "0 0 0");
    mRotate.SetRealVector("Rotate=", "0 0 0");
    mScale.SetRealVector("Scale=", "1 1 1");
    RefreshValues();
}

TexSpaceModPanel_cls::~TexSpaceModPanel_cls() = default;

void TexSpaceModPanel_cls::RefreshValues() {
    CopyValuesFrom(mEntry);
    const float t = static_cast<float>(REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false));
    // The lookups are used without a null test and rely on the entry's constructor having created
    // groups of exactly these names.
    mTranslate.SetFloatVector(mEntry.FindParamGroup("translate")->EvaluateFloat(t, true));
    mRotate.SetFloatVector(mEntry.FindParamGroup("rotate")->EvaluateFloat(t, true));
    mScale.SetFloatVector(mEntry.FindParamGroup("scale")->EvaluateFloat(t, true));
}

void TexSpaceModPanel_cls::ApplyPanelCopy(SceneObj_cls& object) {
    mEntry.ApplyPanelValues(*this, object);
}
