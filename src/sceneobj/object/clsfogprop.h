#pragma once
#include <wx/string.h>

#include "param/clsattribute.h"

// The world's fog settings; its list holds only the fog items.
class FogProp_cls : public Attribute_cls {
public:
    FogProp_cls(const wxString& ownerName, const wxString& className);
    ~FogProp_cls() override;

    AttributeFamily GetFamily() const override { return AttributeFamily::ParamSet; }
    bool IsWrittenByObject() const override { return true; }

    // Refreshes the fog mirrors from their groups at the current time.
    void UpdateParamTexts();
    // FogType + 10 x FogDistance + 100 x FogOverwriteObj.
    int GetFogModeCode() const;

    ConfItem mFogType{ConfItemKind_Choice};
    ConfItem mFogDistance{ConfItemKind_Choice};
    ConfItem mFogDensity{ConfItemKind_Real};
    ConfItem mFogStart{ConfItemKind_Real};
    ConfItem mFogEnd{ConfItemKind_Real};
    ConfItem mFogColor{ConfItemKind_RealVector};
    ConfItem mObjColor{ConfItemKind_RealVector};
    ConfItem mFogOverwrite{ConfItemKind_Bool};
    ConfItem mFogOverwriteObj{ConfItemKind_Bool};
};
