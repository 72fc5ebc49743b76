#pragma once
// How one class of particles of a particle viewer is drawn: kind (points,
// billboards, spheres) and shader, constant colour or a colour curve over a
// chosen quantity, alpha and size treatment, blend type and texture. It holds
// settings and groups only; the frame preparation reads them from copies.
#include <wx/string.h>

#include "core/clsconfitem.h"
#include "param/clsattribute.h"

class MaterialParticle_cls : public Attribute_cls {
public:
    MaterialParticle_cls(const wxString& name, const wxString& ownerName);
    ~MaterialParticle_cls() override;

    AttributeFamily GetFamily() const override { return AttributeFamily::Material; }
    MaterialKind GetMaterialKind() const override { return MaterialKind::Particle; }

    // Mirror items take the groups' values at the current time (the panel
    // and the particle object before it copies its state), or at time t.
    void UpdateParamTexts();
    void UpdateParamTexts(double t);
    // Writes mirror items the panel changed back into their groups as keys
    // at the current time, addressed through the object path.
    void LinkParamFields(const wxString& objectPath);

    // Settings.
    ConfItem mCustomName{ConfItemKind_Text};
    ConfItem mColorCurveType{ConfItemKind_Choice};
    ConfItem mColorCurveIndex{ConfItemKind_Int};
    ConfItem mAlphaType{ConfItemKind_Choice};
    ConfItem mSizeType{ConfItemKind_Choice};
    ConfItem mBaseType{ConfItemKind_Choice};
    ConfItem mShaderTypePoint{ConfItemKind_Choice};
    ConfItem mShaderTypeSphere{ConfItemKind_Choice};
    ConfItem mShaderTypeBillboard{ConfItemKind_Choice};
    ConfItem mLODThreshold{ConfItemKind_Real};
    ConfItem mLODCritRadius{ConfItemKind_Real};
    ConfItem mShaderFlat{ConfItemKind_Bool};
    ConfItem mToonThreshold{ConfItemKind_Real};
    ConfItem mToonBoldness{ConfItemKind_Real};
    ConfItem mColorCurveDepend{ConfItemKind_Choice};
    ConfItem mCustomDependScript{ConfItemKind_Text};
    ConfItem mBlendType{ConfItemKind_Choice};
    ConfItem mTextureType{ConfItemKind_Choice};
    ConfItem mTextureIndex{ConfItemKind_Int};

    // Panel mirrors of the groups: never registered, so never written or copied.
    ConfItem mEmit{ConfItemKind_RealVector};
    ConfItem mAmbient{ConfItemKind_RealVector};
    ConfItem mDiffuse{ConfItemKind_RealVector};
    ConfItem mSpecular{ConfItemKind_RealVector};
    ConfItem mSizeFactorPoint{ConfItemKind_Real};
    ConfItem mSizeFactorSphere{ConfItemKind_Real};
    ConfItem mAlphaFactor{ConfItemKind_Real};
    ConfItem mAlphaModBase{ConfItemKind_Real};
    ConfItem mAlphaModMax{ConfItemKind_Real};

private:
    // Mirror values last taken from or written to the groups, to tell panel
    // edits from refreshes (the object refreshes them too, before it copies
    // its state).
    wxString mShown[9];
};
