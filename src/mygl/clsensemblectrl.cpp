/*
 * Combines several jittered renderings of a frame into one image. AccumulateSample adds a source
 * image to accumulationTarget through AddToAccumulation; Resolve draws the sum into the output
 * through ResolveAccumulation and resets sampleIndex for the next frame. The gamma applied before
 * adding is undone on resolving, and both steps read mUseGamma, so it has to stay the same within
 * a frame. The factor that scales the sample count is shared by all instances.
 */
#include "mygl/clsensemblectrl.h"

#include <climits>
#include <utility>

#include "core/clsgamma.h"
#include "core/clsnumclamp.h"
#include "core/clsprogramstate.h"
#include "core/clsrequire.h"
#include "glsl/clsshaderlibrary.h"
#include "mygl/clsglextention.h"
#include "mygl/clsglframebuffer.h"

namespace {
// A function-local static exists from its first use, so a source can be installed before any
// EnsembleCtrl is built.
EnsembleCtrl::FactorSource& Factor() {
    static EnsembleCtrl::FactorSource source;
    return source;
}

// The exposure program with neutral levels: only the gamma acts.
void UseGammaProgram(float gamma) {
    const ExposureParams neutral{0.0f, 1.0f, gamma, 0, 0};
    REQUIRE_GLOBAL(gShaderLibrary).UseExposure(&neutral);
}

void UnbindProgram() {
    ShaderLibrary& library = REQUIRE_GLOBAL(gShaderLibrary);
    if (library.GetCurrentProgram() != 0) library.Unbind();
}
} // namespace

EnsembleCtrl::EnsembleCtrl() {
    SetListName("EnsembleCtrl");
    const wxString tag = "VIEW3D::PROPERTY_RENDER";
    AddItem(&mUseEnsemble, "UseEnsemble=", "0", tag);
    AddItem(&mEnsembleHalf, "EnsembleHalf=", "0", tag);
    AddItem(&mSampleNum, "EnsembleSampleNum=", "4", tag);
    AddItem(&mUseGamma, "UseGammaForEnsemble=", "1", tag);
}

// Defined here because deleting accumulationTarget needs the complete GLFrameBuffer type, which
// the header only declares.
EnsembleCtrl::~EnsembleCtrl() = default;

void EnsembleCtrl::SetFactorSource(FactorSource source) {
    Factor() = std::move(source);
}

bool EnsembleCtrl::HasFactorSource() {
    return static_cast<bool>(Factor());
}

int EnsembleCtrl::GetSampleCount() const {
    if (mUseEnsemble.GetInt() == 0) return 1;
    // Tools and tests without a scene have no world: the factor is 1.
    const float f = Factor() ? Factor()() : 1.0f;
    // A huge setting times the factor leaves the int range: clamped.
    const int n = NumClamp::ToInt(static_cast<float>(mSampleNum.GetInt()) * f, INT_MIN, INT_MAX, 0);
    // For example, 4 samples with a factor of 0 give 0, which becomes 1.
    return n < 1 ? 1 : n;
}

void AddToAccumulation(GLFrameBuffer& accumulation, GLFrameBuffer& source, bool clearFirst,
                       const AccumulationStep& step) {
    const int d = accumulation.GetWidth();
    accumulation.Begin(clearFirst);
    ::glPushAttrib(GL_ALL_ATTRIB_BITS);
    // Sums above 1 must survive in half-float targets.
    SetColourClamping(false);
    ::glColor4f(1.0f, 1.0f, 1.0f, step.weight);
    ::glEnable(GL_TEXTURE_2D);
    UseGammaProgram(step.gamma);
    ::glEnable(GL_BLEND);
    // All three modes add to the target's colour. With separateAlpha, alpha builds up as coverage:
    // 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75. Where glBlendFuncSeparate is not available, alpha
    // uses the same factors as colour.
    if (!step.byAlpha)
        ::glBlendFunc(GL_ONE, GL_ONE);
    else if (step.separateAlpha && glBlendFuncSeparate)
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else
        ::glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    ::glDisable(GL_LIGHTING);
    source.DrawQuad(d, d, d, d, 0, 0, true, step.u, step.v, GL_DECAL);
    // glPopAttrib does not restore the program, so it is unbound explicitly.
    UnbindProgram();
    ::glPopAttrib();
    accumulation.End();
}

void EnsembleCtrl::AccumulateSample(GLFrameBuffer& source, int n, int i) {
    if (!accumulationTarget) return;
    if (n < 1) n = 1;
    const int c = source.GetWidth() > 0 ? source.GetWidth() : 1;
    float jx = 0.0f, jy = 0.0f;
    JitterOffset(GetSampleCount(), i, jx, jy);
    AccumulationStep step;
    step.weight = 1.0f / static_cast<float>(n);
    step.gamma = mUseGamma.GetInt() != 0 ? kLinearGamma : 1.0f;
    // A jitter of 1 on a source 1000 pixels wide gives -0.0005, half a pixel.
    step.u = -0.5f * jx / static_cast<float>(c);
    step.v = -0.5f * jy / static_cast<float>(c);
    // The clear goes by the member sampleIndex, not by i, and the member is not advanced here.
    AddToAccumulation(*accumulationTarget, source, sampleIndex == 0, step);
}

void ResolveAccumulation(GLFrameBuffer& accumulation, GLFrameBuffer& output, float gamma) {
    const int a = output.GetWidth();
    output.Begin(true);
    ::glPushAttrib(GL_ALL_ATTRIB_BITS);
    ::glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    ::glEnable(GL_TEXTURE_2D);
    // Blending with ONE / ZERO makes the drawn image replace the output's content, alpha included.
    UseGammaProgram(gamma);
    ::glEnable(GL_BLEND);
    ::glBlendFunc(GL_ONE, GL_ZERO);
    ::glDisable(GL_LIGHTING);
    accumulation.DrawQuad(a, a, a, a, 0, 0, true, 0.0f, 0.0f, GL_DECAL);
    UnbindProgram();
    ::glPopAttrib();
    output.End();
}

void EnsembleCtrl::Resolve(GLFrameBuffer& output) {
    if (!AbortRequested.load() && accumulationTarget)
        ResolveAccumulation(*accumulationTarget, output, mUseGamma.GetInt() != 0 ? kRestoreGamma : 1.0f);
    // Reset after an abort too, so that the next frame's first sample clears the partial sum.
    sampleIndex = 0;
}
