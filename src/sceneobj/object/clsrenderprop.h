#pragma once
#include <wx/string.h>

#include "param/clsattribute.h"

// The world's render settings: the animated ensemble sample factor.
class RenderProp_cls : public Attribute_cls {
public:
    RenderProp_cls(const wxString& ownerName, const wxString& className);
    ~RenderProp_cls() override;

    AttributeFamily GetFamily() const override { return AttributeFamily::ParamSet; }
    bool IsWrittenByObject() const override { return true; }

    // Refreshes "EnsembleSampleFactor=" from "Ensemble" at the current time.
    void UpdateParamTexts();

    ConfItem mEnsembleFactor{ConfItemKind_Real};
};
