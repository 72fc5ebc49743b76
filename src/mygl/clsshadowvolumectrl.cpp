/*
 * Registers the shadow-volume settings, draws extruded volumes into the stencil buffer and decides
 * in which samples a transparent object casts a shadow. DrawVolumes relies on UseProgram to bind
 * the program and set the shared uniforms, and draws nothing when that fails.
 */
#include "mygl/clsshadowvolumectrl.h"

#include "core/clsrequire.h"
#include "glsl/clsshaderlibrary.h"
#include "mygl/clsjittertable.h"

namespace {
// Position of the silhouette-extrusion program in the shader library.
constexpr int kShadowVolumeProgram = 28;
} // namespace

ShadowVolumeCtrl::ShadowVolumeCtrl() {
    SetListName("ShadowVolumeCtrl");
    const wxString tag = "VIEW3D::PROPERTY_RENDER";
    AddItem(&mUseShadowVolume, "UseShadowVolume=", "0", tag);
    AddItem(&mShadowVolumeLength, "ShadowVolumeLength=", "20", tag);
    AddItem(&mShadowVolumeOffset, "ShadowVolumeOffset=", "0.0003", tag);
    AddItem(&mUseGamma, "UseGammaForShadowVolume=", "0", tag);
    AddItem(&mForClosed, "ForClosed=", "0", tag);
    AddItem(&mClipCheck, "ShadowVolumeClipCheck=", "1", tag);
    AddItem(&mUseTransparentShadow, "UseTransparentShadow=", "0", tag);
}

bool ShadowVolumeCtrl::UseProgram(int programIndex) {
    const double length = mShadowVolumeLength.GetDouble();
    const double offset = mShadowVolumeOffset.GetDouble();
    const long long forClosed = mForClosed.GetInt();
    ShaderLibrary& library = REQUIRE_GLOBAL(gShaderLibrary);
    ShaderItem_cls& program = library.GetProgram(programIndex < 0 ? kShadowVolumeProgram : programIndex);
    // glUniform calls act on the current program, so they may follow only a successful bind.
    if (!library.Bind(program)) return false;
    glUniform1f(program.Location("shadowLength"), static_cast<float>(length));
    glUniform1f(program.Location("offsetFactor"), static_cast<float>(offset));
    glUniform1i(program.Location("forClosed"), forClosed != 0 ? 1 : -1);
    return true;
}

void ShadowVolumeCtrl::DrawVolumes(const std::function<void()>& drawAdjacency) {
    DrawVolumes(drawAdjacency, -1, {});
}

void ShadowVolumeCtrl::DrawVolumes(const std::function<void()>& drawAdjacency, int programIndex,
                                   const std::function<void(ShaderItem_cls&)>& setUniforms) {
    if (!UseProgram(programIndex)) return;
    ShaderLibrary& library = REQUIRE_GLOBAL(gShaderLibrary);
    ShaderItem_cls& program = library.GetProgram(programIndex < 0 ? kShadowVolumeProgram : programIndex);
    glUniform1i(program.Location("cullingSide"), 1);
    // Runs after the shared uniforms, so it can replace them, cullingSide included.
    if (setUniforms) setUniforms(program);
    ::glPushAttrib(GL_STENCIL_BUFFER_BIT | GL_ENABLE_BIT | GL_POLYGON_BIT);
    ::glDisable(GL_CULL_FACE);
    // A front face that passes the depth test adds one, a back face subtracts one. Wrapping makes
    // their order irrelevant: in an 8-bit stencil a back face drawn first takes 0 to 255 and the
    // front face brings it back to 0, where a clamped decrement would end at 1.
    glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_INCR_WRAP);
    glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_DECR_WRAP);
    drawAdjacency();
    ::glPopAttrib();
    library.Unbind();
}

bool ShadowVolumeCtrl::TestTransparentShadow(float alpha, int i, uintptr_t identity, int extra) const {
    if (mUseTransparentShadow.GetInt() == 0) return false;
    const int64_t h = (static_cast<int64_t>(identity / 8) + extra) % JitterTable::kSize;
    // A negative extra or sample index leaves a negative rest: folded into the table.
    int index = static_cast<int>((static_cast<int64_t>(i) + h) % JitterTable::kSize);
    // The rest is greater than -kSize, so one addition is enough.
    if (index < 0) index += JitterTable::kSize;
    return REQUIRE_GLOBAL(gJitterTable).x[index] > alpha;
}
