/*
 * Holds the drawing settings of one particle class and keeps its animated groups in step with
 * plain text items for the panel. UpdateParamTexts copies the groups into these mirror items and
 * remembers the text of each one in mShown. LinkParamFields later compares the items with that
 * memory and writes back only what differs. A refresh therefore has to come before the first link,
 * and the nine mirrors must keep the same order in both methods.
 */
#include "sceneobj/object/clsmaterialparticle.h"

#include <vector>

#include "core/clsnumtext.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "core/clsrequire.h"

namespace {
const char* const kMaterialTag = "VIEW3D::PROPERTY_MATERIAL";
const char* const kViewTag = "VIEW3D";

// Formats one component of a group at time t. A missing group gives "0", and a component past the
// end counts as 0.0, so asking a two-value group for dim 2 is harmless.
wxString Dim(ParamGroup* g, double t, int dim) {
    if (!g) return "0";
    const std::vector<double> v = g->Evaluate(t, true);
    return NumText::FormatG(static_cast<size_t>(dim) < v.size() ? v[static_cast<size_t>(dim)] : 0.0);
}
} // namespace

MaterialParticle_cls::MaterialParticle_cls(const wxString& name, const wxString& ownerName)
    : Attribute_cls("MaterialParticle_cls", name) {
    SetListName("SceneObj::" + ownerName + "::" + name);
    // The empty refresh tag sets the name apart from the items below, which carry one of the two
    // view tags.
    AddItem(&mCustomName, "CustomName=", "MaterialName", "");
    AddItem(&mColorCurveType, "ColorCurveType=", "0", kMaterialTag);
    AddItem(&mColorCurveIndex, "ColorCurveIndex=", "0", kViewTag);
    AddItem(&mAlphaType, "AlphaType=", "0", kMaterialTag);
    AddItem(&mSizeType, "SizeType=", "0", kViewTag);
    AddItem(&mBaseType, "BaseType=", "0", kMaterialTag);
    AddItem(&mShaderTypePoint, "ShaderTypePoint=", "0", kMaterialTag);
    AddItem(&mShaderTypeSphere, "ShaderTypeSphere=", "1", kMaterialTag);
    AddItem(&mShaderTypeBillboard, "ShaderTypeBillboard=", "0", kMaterialTag);
    AddItem(&mLODThreshold, "LODThreshold=", "10", kMaterialTag);
    AddItem(&mLODCritRadius, "LODCritRadius=", "0.1", kMaterialTag);
    AddItem(&mShaderFlat, "ShaderFlat=", "0", kViewTag);
    AddItem(&mToonThreshold, "ToonThreshold=", "0.1", kViewTag);
    AddItem(&mToonBoldness, "ToonBoldness=", "0.1", kViewTag);
    AddItem(&mColorCurveDepend, "ColorCurveDepend=", "3", kMaterialTag);
    AddItem(&mCustomDependScript, "CustomDependScript=", "return x - nt", kViewTag);
    AddItem(&mBlendType, "BlendType=", "0", kViewTag);
    AddItem(&mTextureType, "TextureType=", "0", kViewTag);
    AddItem(&mTextureIndex, "TextureIndex=", "0", kViewTag);

    // The mirrors get their key and default text directly instead of through AddItem, which keeps
    // them out of the settings list. Their defaults repeat those of the groups created below, so a
    // change to one needs the same change in the other.
    mEmit.SetKeyAndValue("Emit=", "0.5 0.5 0.5");
    mAmbient.SetKeyAndValue("Ambient=", "0 0 0");
    mDiffuse.SetKeyAndValue("Diffuse=", "0.5 0.5 0.5");
    mSpecular.SetKeyAndValue("Specular=", "0.2 0.2 0.2");
    mSizeFactorPoint.SetKeyAndValue("SizeFactorPoint=", "1");
    mSizeFactorSphere.SetKeyAndValue("SizeFactorSphere=", "0.01");
    mAlphaFactor.SetKeyAndValue("AlphaFactor=", "1");
    mAlphaModBase.SetKeyAndValue("AlphaModBase=", "1");
    mAlphaModMax.SetKeyAndValue("AlphaModMax=", "1");

    AddParamGroup(CreateParamGroup("Emission", "R", "G", "B"), 0.5, 0.5, 0.5);
    AddParamGroup(CreateParamGroup("Ambient", "R", "G", "B"), 0.0, 0.0, 0.0);
    AddParamGroup(CreateParamGroup("Diffuse", "R", "G", "B"), 0.5, 0.5, 0.5);
    AddParamGroup(CreateParamGroup("Specular", "R", "G", "B"), 0.2, 0.2, 0.2);
    // The group has two components, point size first and sphere size second; the methods below
    // rely on this order as dim 0 and dim 1.
    AddParamGroup(CreateParamGroup("SizeFactor", "Pt", "Sp"), 1.0, 0.01, 0.0);
    AddScalarParamGroup("AlphaFactor", "A", 1.0);
    AddParamGroup(CreateParamGroup("Alpha Modifier", "Base", "Max"), 1.0, 1.0, 0.0);
    for (int i = 0; i < 9; ++i)
        mShown[i].clear();
}

MaterialParticle_cls::~MaterialParticle_cls() = default;

void MaterialParticle_cls::UpdateParamTexts() {
    UpdateParamTexts(REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false));
}

// Each group with two values feeds two separate mirror items, so these go through Dim instead of
// StoreGroupText.
void MaterialParticle_cls::UpdateParamTexts(double t) {
    StoreGroupText(t, "Emission", mEmit);
    StoreGroupText(t, "Ambient", mAmbient);
    StoreGroupText(t, "Diffuse", mDiffuse);
    StoreGroupText(t, "Specular", mSpecular);
    StoreGroupText(t, "AlphaFactor", mAlphaFactor);
    mSizeFactorPoint.SetValue(Dim(FindParamGroup("SizeFactor"), t, 0));
    mSizeFactorSphere.SetValue(Dim(FindParamGroup("SizeFactor"), t, 1));
    mAlphaModBase.SetValue(Dim(FindParamGroup("Alpha Modifier"), t, 0));
    mAlphaModMax.SetValue(Dim(FindParamGroup("Alpha Modifier"), t, 1));
    ConfItem* mirrors[9] = {&mEmit,        &mAmbient,         &mDiffuse,
                            &mSpecular,    &mSizeFactorPoint, &mSizeFactorSphere,
                            &mAlphaFactor, &mAlphaModBase,    &mAlphaModMax};
    for (int i = 0; i < 9; ++i) {
        // The counter goes up on every refresh, even when the text has stayed the same.
        ++mirrors[i]->mChangeCounter;
        mShown[i] = mirrors[i]->GetValue();
    }
}

void MaterialParticle_cls::LinkParamFields(const wxString& objectPath) {
    // An edit is recognised by text, not by number, so "1.0" typed over "1" counts as a change.
    // The index must be the item's position in the mirrors array.
    auto changed = [this](int i, const ConfItem& item) { return item.GetValue() != mShown[i]; };
    if (changed(0, mEmit)) SetVector3FromPanel(objectPath, "Emission", mEmit);
    if (changed(1, mAmbient)) SetVector3FromPanel(objectPath, "Ambient", mAmbient);
    if (changed(2, mDiffuse)) SetVector3FromPanel(objectPath, "Diffuse", mDiffuse);
    if (changed(3, mSpecular)) SetVector3FromPanel(objectPath, "Specular", mSpecular);
    // Both halves are written together when either one changed, because they are components of one
    // group.
    if (changed(4, mSizeFactorPoint) || changed(5, mSizeFactorSphere))
        SetPairFromPanel(objectPath, "SizeFactor", mSizeFactorPoint, mSizeFactorSphere);
    if (changed(6, mAlphaFactor)) SetScalarFromPanel(objectPath, "AlphaFactor", mAlphaFactor);
    if (changed(7, mAlphaModBase) || changed(8, mAlphaModMax))
        SetPairFromPanel(objectPath, "Alpha Modifier", mAlphaModBase, mAlphaModMax);
    const ConfItem* mirrors[9] = {&mEmit,        &mAmbient,         &mDiffuse,
                                  &mSpecular,    &mSizeFactorPoint, &mSizeFactorSphere,
                                  &mAlphaFactor, &mAlphaModBase,    &mAlphaModMax};
    // The texts just handled become the new reference, so a second call without a further edit
    // writes nothing.
    for (int i = 0; i < 9; ++i)
        mShown[i] = mirrors[i]->GetValue();
}
