#pragma once
// How the lines of a streamline viewer are drawn: emission colour and alpha
// factor (animated groups), blend type, texture and its mapping along the
// lines, and the depth-mask option. The streamline drawing uses the first
// one of its object.
#include <wx/string.h>

#include "core/clsconfitem.h"
#include "param/clsattribute.h"
#include "sceneobj/object/clsmaterialoption.h"
#include "sceneobj/object/clsmaterialtexture.h"

class MaterialStreamline_cls : public Attribute_cls, public MaterialOption_cls, public MaterialTexture_cls {
public:
    MaterialStreamline_cls(const wxString& name, const wxString& ownerName);
    ~MaterialStreamline_cls() override;

    AttributeFamily GetFamily() const override { return AttributeFamily::Material; }
    MaterialKind GetMaterialKind() const override { return MaterialKind::Streamline; }

    // The blend function of the lines from the material's own "BlendType=";
    // the caller enables GL_BLEND.
    virtual void SetBlendFunc() const;
    // "Emit=" and "AlphaFactor=" take the groups' values at the current time,
    // or at time t.
    void UpdateParamTexts();
    void UpdateParamTexts(double t);

    ConfItem mCustomName{ConfItemKind_Text};
    ConfItem mColorCurveDepend{ConfItemKind_Choice};
    // The material's own blend type; the option part registers a "BlendType="
    // of its own first, and a project line sets both.
    ConfItem mOwnBlendType{ConfItemKind_Choice};
    ConfItem mMappingType{ConfItemKind_Choice};

    // Panel mirrors of the groups: never registered, so never written or copied.
    ConfItem mEmit{ConfItemKind_RealVector};
    ConfItem mAlphaFactor{ConfItemKind_Real};
};
