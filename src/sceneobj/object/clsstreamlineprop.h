#pragma once
#include <wx/string.h>

#include "param/clsattribute.h"

// Settings of the streamline viewer's line width, animated.
class StreamlineProp_cls : public Attribute_cls {
public:
    StreamlineProp_cls(const wxString& ownerName, const wxString& className);
    ~StreamlineProp_cls() override;

    AttributeFamily GetFamily() const override { return AttributeFamily::ParamSet; }
    // The streamline object makes it and writes it in its class block.
    bool IsWrittenByObject() const override { return true; }

    // Refreshes "LineWidth=" from its group at t.
    void UpdateParamTexts(double t);
    // The keyed value of the group at t, with expression.
    double GetValue(double t);

    ConfItem mLineWidth{ConfItemKind_Real};
};
