/*
 * Keeps the streamline line width in a key-framed "Width" group and mirrors the group's value at a
 * given time into the "LineWidth=" settings item.
 */
#include "sceneobj/object/clsstreamlineprop.h"

#include <vector>

#include "param/clsparamgroup.h"

StreamlineProp_cls::StreamlineProp_cls(const wxString& ownerName, const wxString&)
    : Attribute_cls("StreamlineProp_cls", "StreamlineProp") {
    SetPropPath("StreamlineProp", ownerName);
    AddItem(&mLineWidth, "LineWidth=", "2", "VIEW3D::PROPERTY_OBJECT");
    AddScalarParamGroup("Width", "W", 2.0);
}

StreamlineProp_cls::~StreamlineProp_cls() {
    ClearItems();
}

void StreamlineProp_cls::UpdateParamTexts(double t) {
    StoreGroupText(t, "Width", mLineWidth);
}

double StreamlineProp_cls::GetValue(double t) {
    ParamGroup* g = FindParamGroup("Width");
    // A missing group or an empty result gives 2.0, the same number the constructor passes for the
    // group.
    const std::vector<double> v = g ? g->Evaluate(t, true) : std::vector<double>();
    return v.empty() ? 2.0 : v[0];
}
