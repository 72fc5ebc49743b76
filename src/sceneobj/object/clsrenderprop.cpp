#include "sceneobj/object/clsrenderprop.h"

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
    if (!gTimeCtrl) return;
    if (ParamGroup* g = FindParamGroup("Ensemble"))
        mEnsembleFactor.SetValue(g->EvaluateText(gTimeCtrl->GetCurrentTime(false), false));
}
