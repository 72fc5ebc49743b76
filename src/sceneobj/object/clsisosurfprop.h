#pragma once
#include <wx/string.h>

#include "param/clsattribute.h"

// Settings of the isosurface viewer's iso-value, animated.
class IsosurfProp_cls : public Attribute_cls {
public:
    IsosurfProp_cls(const wxString& ownerName, const wxString& className);
    ~IsosurfProp_cls() override;

    AttributeFamily GetFamily() const override { return AttributeFamily::ParamSet; }
    // Made by the isosurface itself: written in its block, read in place.
    bool IsWrittenByObject() const override { return true; }

    // Refreshes "Threshold=" from its group at t.
    void UpdateParamTexts(double t);
    // The keyed value of the group at t, with expression.
    double GetValue(double t);

    ConfItem mThreshold{ConfItemKind_Real};
};
