/*
 * Builds the settings and animated groups of a line material, and derives its blend function and
 * panel texts from them. UpdateParamTexts evaluates the groups into mEmit and mAlphaFactor, which
 * are copies for display and not the source of the values.
 */
#include "sceneobj/object/clsmaterialstreamline.h"

#include "core/clsrequire.h"
#include "mygl/clsglextention.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"

namespace {
const char* const kViewTag = "VIEW3D";
} // namespace

MaterialStreamline_cls::MaterialStreamline_cls(const wxString& name, const wxString& ownerName)
    : Attribute_cls("MaterialStreamline_cls", name) {
    SetListName("SceneObj::" + ownerName + "::" + name);
    MaterialOption_cls::AddKeys(*this, kViewTag);
    MaterialTexture_cls::AddKeys(*this, kViewTag);
    AddItem(&mCustomName, "CustomName=", "MaterialName", "");
    AddItem(&mColorCurveDepend, "ColorCurveDepend=", "0", kViewTag);
    AddItem(&mOwnBlendType, "BlendType=", "0", kViewTag);
    AddItem(&mMappingType, "MappingType=", "0", kViewTag);
    mEmit.SetKeyAndValue("Emit=", "1 1 1");
    mAlphaFactor.SetKeyAndValue("AlphaFactor=", "1");
    AddParamGroup(CreateParamGroup("Emission", "R", "G", "B"), 1.0, 1.0, 1.0);
    AddScalarParamGroup("AlphaFactor", "A", 1.0);
}

MaterialStreamline_cls::~MaterialStreamline_cls() = default;

void MaterialStreamline_cls::SetBlendFunc() const {
    // Only the value 1 adds the lines to the background; any other value blends by source alpha.
    // The option part's "Additive=" and mPremultiplied are not consulted.
    const bool additive = mOwnBlendType.GetInt() == 1;
    const GLenum dst = additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA;
    if (glBlendFuncSeparate)
        glBlendFuncSeparate(GL_SRC_ALPHA, dst, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else
        glBlendFunc(GL_SRC_ALPHA, dst);
}

void MaterialStreamline_cls::UpdateParamTexts() {
    UpdateParamTexts(REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false));
}

void MaterialStreamline_cls::UpdateParamTexts(double t) {
    StoreGroupText(t, "Emission", mEmit);
    StoreGroupText(t, "AlphaFactor", mAlphaFactor);
}
