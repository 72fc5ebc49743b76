/*
 * Holds one animated iso-value in a group and mirrors it into a text item, both starting at 0.5.
 */
#include "sceneobj/object/clsisosurfprop.h"

#include <vector>

#include "param/clsparamgroup.h"

IsosurfProp_cls::IsosurfProp_cls(const wxString& ownerName, const wxString&)
    : Attribute_cls("IsosurfProp_cls", "IsosurfProp") {
    SetPropPath("IsosurfProp", ownerName);
    AddItem(&mThreshold, "Threshold=", "0.5", "VIEW3D::PROPERTY_OBJECT");
    AddScalarParamGroup("Threshold", "T", 0.5);
}

IsosurfProp_cls::~IsosurfProp_cls() {
    ClearItems();
}

void IsosurfProp_cls::UpdateParamTexts(double t) {
    StoreGroupText(t, "Threshold", mThreshold);
}

double IsosurfProp_cls::GetValue(double t) {
    ParamGroup* g = FindParamGroup("Threshold");
    // A missing group or an empty result gives 0.5, the constructor's start value, so v[0] is read
    // only when it exists.
    const std::vector<double> v = g ? g->Evaluate(t, true) : std::vector<double>();
    return v.empty() ? 0.5 : v[0];
}
