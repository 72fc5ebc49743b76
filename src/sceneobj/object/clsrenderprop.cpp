/*
 * Holds the ensemble sample factor as a setting whose text UpdateParamTexts replaces by the value
 * of the "Ensemble" group at the current time.
 */
#include "sceneobj/object/clsrenderprop.h"

#include "core/clsrequire.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"

RenderProp_cls::RenderProp_cls(const wxString&, const wxString&)
    : Attribute_cls("RenderProp_cls", "RenderProp") {
    ClearItems();
    SetListName("RenderProp");
    AddItem(&mEnsembleFactor, "EnsembleSampleFactor=", "1", "VIEW3D::PROPERTY_OBJECT");
    AddScalarParamGroup("Ensemble", "fac", 1.0);
}

RenderProp_cls::~RenderProp_cls() {
    ClearItems();
}

void RenderProp_cls::UpdateParamTexts() {
    // Without the group the setting keeps its previous text.
    if (ParamGroup* g = FindParamGroup("Ensemble"))
        mEnsembleFactor.SetValue(g->EvaluateText(REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false), false));
}
