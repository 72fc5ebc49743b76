// Shader programs: building, the post-process programs on known images, the
// binders' uniform values read back from GL, rebuilding, the shared function
// files and the shadow-volume program.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/glfixture.h"
#include "glsl/clsshaderlibrary.h"
#include "mygl/clsensemblectrl.h"
#include "mygl/clsglframebuffer.h"
#include "mygl/clsmeshbuilders.h"
#include "mygl/clsprimitivemesh.h"
#include "mygl/clsshadowmapctrl.h"

namespace {
// Builds shader programs in a live GL context, feeds them known texels or parameters, and reads
// back pixels, uniforms, stencil counts and log lines. Every test gets its own library and its own
// ensemble and shadow-map settings, which the globals point to while it runs. In the pixel tests a
// texture is made first, a binder then builds the program if needed and makes it current, and the
// draw helper renders, unbinds and returns the floats. A binder call is therefore needed before
// each such draw. Uniforms belong to the program object, so they can be read whether or not it is
// current.
class ShaderTest : public glfixture::GLTest {
protected:
    // The binders read the program-wide ensemble and shadow-map settings.
    void SetUp() override {
        GLTest::SetUp();
        // The globals are about to point at members of this fixture, which die with it, so the
        // earlier pointers are kept for TearDown to put back.
        savedEnsemble = gEnsembleCtrl;
        savedShadowMap = gShadowMapCtrl;
        gEnsembleCtrl = &ensemble;
        gShadowMapCtrl = &shadowMap;
    }
    void TearDown() override {
        lib.ReleaseAll();
        // Leaves no program current for the next test, also when a failed ASSERT ended this one
        // before its own Unbind.
        glUseProgram(0);
        gEnsembleCtrl = savedEnsemble;
        gShadowMapCtrl = savedShadowMap;
    }
    EnsembleCtrl ensemble;
    ShadowMapCtrl_cls shadowMap;
    EnsembleCtrl* savedEnsemble = nullptr;
    ShadowMapCtrl_cls* savedShadowMap = nullptr;

    // A float texture of one row of RGBA texels.
    GLuint FloatTexture(const std::vector<float>& rgba) {
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        // Four floats make one texel, so 8 values give a 2 x 1 texture. The 32-bit float format
        // keeps values outside 0 to 1, such as 2.0 and -0.5, as they are. The caller owns the
        // returned name and deletes it.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, static_cast<GLsizei>(rgba.size() / 4), 1, 0, GL_RGBA,
                     GL_FLOAT, rgba.data());
        // Only level 0 exists, and GL's default minifying filter wants mipmaps, without which the
        // texture would be incomplete. Nearest filtering also keeps neighbouring texels from
        // mixing.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return t;
    }

    // Draws the texture 1:1 into a half-float target with the program
    // current and reads the row back as floats.
    std::vector<float> Run(GLuint tex, int n, float weight = 1.0f) {
        // The target lives only for this call, so the pixels are copied out before returning. For
        // a 1:1 draw, n must equal the texture's width.
        GLFrameBuffer target(n, 1, nullptr, "");
        EXPECT_TRUE(target.MakeFBO(true, false));
        target.Begin(true);
        // The exposure program already multiplies its output by the weight; blending would bring
        // alpha in a second time.
        glDisable(GL_BLEND);
        // Keeps results beyond 1 as computed, for example the red of 4/3 in the levels case of the
        // exposure test. The values set again after drawing, GL_TRUE and GL_FIXED_ONLY, are GL's
        // defaults.
        glClampColor(GL_CLAMP_VERTEX_COLOR, GL_FALSE);
        glClampColor(GL_CLAMP_FRAGMENT_COLOR, GL_FALSE);
        PushPixelOrtho(n, 1);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, tex);
        // The weight travels as the alpha of the current colour; the default of 1 leaves the
        // program's result unscaled.
        glColor4f(1, 1, 1, weight);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(0, 0);
        glTexCoord2f(1, 0);
        glVertex2f(static_cast<float>(n), 0);
        glTexCoord2f(1, 1);
        glVertex2f(static_cast<float>(n), 1);
        glTexCoord2f(0, 1);
        glVertex2f(0, 1);
        glEnd();
        // Undoes PushPixelOrtho on both stacks, first the one it left current, then projection,
        // and ends with the modelview stack current as other drawing code expects.
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        lib.Unbind();
        target.End();
        glClampColor(GL_CLAMP_VERTEX_COLOR, GL_TRUE);
        glClampColor(GL_CLAMP_FRAGMENT_COLOR, GL_FIXED_ONLY);
        // Value i belongs to texel i / 4 and channel i % 4, so index 5 is the green of the second
        // texel.
        std::vector<float> out(static_cast<size_t>(n) * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target.GetFramebuffer());
        glReadPixels(0, 0, n, 1, GL_RGBA, GL_FLOAT, out.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return out;
    }

    std::vector<float> UniformF(const ShaderItem_cls& r, const char* name, int count) {
        // The filler shows up in the result if GL writes nothing, as happens for a name that is no
        // active uniform. The count must match the uniform's own size, because GL writes all its
        // components whatever the vector holds. For an array, the plain name reads element 0 only.
        std::vector<float> v(static_cast<size_t>(count), -12345.0f);
        glGetUniformfv(r.mProgram, glGetUniformLocation(r.mProgram, name), v.data());
        return v;
    }
    GLint UniformI(const ShaderItem_cls& r, const char* name) {
        GLint v = -12345;
        glGetUniformiv(r.mProgram, glGetUniformLocation(r.mProgram, name), &v);
        return v;
    }

    // One library per test, so texts or flags changed in a program record do not carry over to the
    // next test.
    ShaderLibrary lib;
};
} // namespace

TEST_F(ShaderTest, ClampAlphaClampsEveryChannel) {
    glfixture::LogCapture log;
    // The first texel breaks the range on both sides: (2, -0.5, 0.5, 1.5) must become (1, 0, 0.5,
    // 1). The second lies within 0 to 1 and must come back unchanged.
    const GLuint tex = FloatTexture({2.0f, -0.5f, 0.5f, 1.5f, 0.25f, 0.75f, 1.0f, 0.0f});
    // The first use builds the program and leaves it current, which is why the record can be
    // checked right afterwards.
    lib.UseClampAlpha();
    const ShaderItem_cls& r = lib.GetProgram(0);
    ASSERT_TRUE(r.mBuilt) << (log.lines.empty() ? wxString() : log.lines.back());
    EXPECT_TRUE(log.Contains("ClampAlpha::FullSuccess"));
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), r.mProgram);
    EXPECT_EQ(lib.GetCurrentProgram(), r.mProgram);
    // The sampler must read unit 0, since the draw helper binds its texture without choosing
    // another unit.
    EXPECT_EQ(UniformI(r, "textureImage"), 0);
    const auto px = Run(tex, 2);
    const float expect[8] = {1.0f, 0.0f, 0.5f, 1.0f, 0.25f, 0.75f, 1.0f, 0.0f};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(px[static_cast<size_t>(i)], expect[i], 1e-3) << i;
    glDeleteTextures(1, &tex);
}

TEST_F(ShaderTest, ExposureLevelsGammaHueSaturationAndWeight) {
    const GLuint tex = FloatTexture({0.5f, 0.2f, 0.8f, 1.0f, 1.0f, 0.0f, 0.0f, 0.6f});
    struct Case {
        ExposureParams p;
        float weight;
        float expect[8];
    };
    // Parameters are low level, high level, gamma, hue offset and saturation. With levels 0.2 to
    // 0.8, 0.5 becomes 0.3 / 0.6 = 0.5 and 1.0 becomes 0.8 / 0.6 = 4/3, while 0 would fall below
    // zero and is held at 0: the low end is clamped, the high end is not. Gamma 2 squares the
    // colours, so 0.2 gives 0.04. A hue offset of 120 moves red to green, green to blue and blue
    // to red. Saturation -100 lifts every colour channel to the largest, 0.8 in the first texel.
    const Case cases[] = {
        {{0.0f, 1.0f, 1.0f, 0, 0}, 1.0f, {0.5f, 0.2f, 0.8f, 1.0f, 1.0f, 0.0f, 0.0f, 0.6f}},
        {{0.0f, 1.0f, 2.0f, 0, 0}, 1.0f, {0.25f, 0.04f, 0.64f, 1.0f, 1.0f, 0.0f, 0.0f, 0.6f}},
        {{0.2f, 0.8f, 1.0f, 0, 0}, 1.0f, {0.5f, 0.0f, 1.0f, 1.0f, 4.0f / 3.0f, 0.0f, 0.0f, 0.6f}},
        {{0.0f, 1.0f, 1.0f, 120, 0}, 1.0f, {0.8f, 0.5f, 0.2f, 1.0f, 0.0f, 1.0f, 0.0f, 0.6f}},
        {{0.0f, 1.0f, 1.0f, 0, -100}, 1.0f, {0.8f, 0.8f, 0.8f, 1.0f, 1.0f, 1.0f, 1.0f, 0.6f}},
        // The current colour's alpha weights the sample (accumulation passes).
        {{0.0f, 1.0f, 1.0f, 0, 0}, 0.25f, {0.125f, 0.05f, 0.2f, 0.25f, 0.25f, 0.0f, 0.0f, 0.15f}},
    };
    for (const Case& c : cases) {
        // Bound again for each case, because the draw helper unbinds the program when it is done.
        lib.UseExposure(&c.p);
        ASSERT_TRUE(lib.GetProgram(1).mBuilt);
        const auto px = Run(tex, 2, c.weight);
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(px[static_cast<size_t>(i)], c.expect[i], 2e-3)
                << "gamma " << c.p.gamma << " hue " << c.p.hueOffset << " sat " << c.p.saturation << " at "
                << i;
    }
    glDeleteTextures(1, &tex);
}

TEST_F(ShaderTest, BinderValuesReadBackAndRebuildsKeepOneLocationPerUniform) {
    // A reference into the library, so it shows the same record before the build, after Release
    // and after the rebuild.
    ShaderItem_cls& r = lib.GetProgram(1);
    const ExposureParams p{0.1f, 0.9f, 2.2f, 30, -20};
    lib.UseExposure(&p);
    ASSERT_TRUE(r.mBuilt);
    ASSERT_EQ(r.mUniformLocations.size(), r.mUniformNames.size());
    // The fourth component of the levels is 0 to 1 whatever the parameters say, so the level
    // stretch leaves alpha alone.
    EXPECT_EQ(UniformF(r, "levelMin", 4), (std::vector<float>{0.1f, 0.1f, 0.1f, 0.0f}));
    EXPECT_EQ(UniformF(r, "levelMax", 4), (std::vector<float>{0.9f, 0.9f, 0.9f, 1.0f}));
    EXPECT_EQ(UniformF(r, "gamma", 4), (std::vector<float>{2.2f, 2.2f, 2.2f, 2.2f}));
    EXPECT_EQ(UniformI(r, "hueOffset"), 30);
    EXPECT_EQ(UniformI(r, "saturation"), -20);
    EXPECT_EQ(UniformI(r, "blendMode"), 1);
    EXPECT_EQ(UniformF(r, "alpha", 1)[0], 1.0f);

    // The binder makes the program current only when it is not current yet.
    glUseProgram(0); // behind the library's back
    // The library goes by its own note of the current program, which still names this one, so it
    // makes no glUseProgram call and GL stays at 0.
    lib.UseExposure(&p);
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
    // Clears that note, so the next binder call really makes its program current again.
    lib.Unbind();

    // Released and rebuilt: one location per uniform, all of the new program.
    const GLuint old = r.mProgram;
    // Release empties the location list and clears the attempt flag, which lets the next binder
    // call build again. Were the list kept, the rebuild would append a second set and it would no
    // longer match the names one to one.
    r.Release();
    EXPECT_TRUE(r.mUniformLocations.empty());
    EXPECT_FALSE(r.mAttempted);
    const ExposureParams q{0.0f, 1.0f, 0.5f, 0, 0};
    lib.UseExposure(&q);
    ASSERT_TRUE(r.mBuilt);
    EXPECT_NE(glIsProgram(old), GL_TRUE);
    ASSERT_EQ(r.mUniformLocations.size(), r.mUniformNames.size());
    for (size_t i = 0; i < r.mUniformNames.size(); ++i)
        EXPECT_EQ(r.mUniformLocations[i], glGetUniformLocation(r.mProgram, r.mUniformNames[i].c_str()));
    EXPECT_EQ(UniformF(r, "gamma", 4), (std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f}));

    // A build with a replaced working text, and names the library leaves alone.
    r.Release();
    // Set while the record is released, so that the next build picks it up. The text declares only
    // the sampler, and the binder's other uniforms have nowhere to go.
    r.mWorkFragmentSource = "#version 150 compatibility\nuniform sampler2D textureImage;\nin vec2 texCoord;\n"
                            "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n";
    lib.UseExposure(&q);
    ASSERT_TRUE(r.mBuilt);
    EXPECT_EQ(r.Location("gamma"), -1); // not in this text: a harmless no-op
    // Names that the text lacks still take an entry, so index i means the same uniform in both
    // lists.
    EXPECT_EQ(r.mUniformLocations.size(), r.mUniformNames.size());
    lib.Unbind();
    // A program is not built before its binder first runs.
    const int scatter = lib.IndexOf("VolumeScatter");
    // Looking up a record by index does not build it; only binding does.
    EXPECT_FALSE(lib.GetProgram(scatter).mAttempted);
    EXPECT_EQ(lib.GetCurrentProgram(), 0u);
}

TEST_F(ShaderTest, MissingStagesAndCompileErrorsAreLogged) {
    glfixture::LogCapture log;
    // A record whose stage files are missing has no stage texts.
    ShaderItem_cls none("NoStages");
    // With no texts there is nothing to compile: Bind fails, the record does not count as
    // attempted, and no program becomes current.
    EXPECT_FALSE(lib.Bind(none));
    EXPECT_FALSE(none.mAttempted);
    EXPECT_TRUE(log.Contains("NoStages::Try"));
    EXPECT_EQ(lib.GetCurrentProgram(), 0u);

    ShaderItem_cls broken("Broken");
    // Borrowing the vertex text of program 0 leaves the fragment stage as the only one that can
    // fail.
    broken.mVertexSource = lib.GetProgram(0).mVertexSource;
    broken.mFragmentSource = "#version 150 compatibility\nvoid main() { gl_FragColor = undefinedThing; }\n";
    broken.MakeShader();
    // Attempted but not built is the state of a failed compile, unlike the record without texts
    // above, which was never attempted.
    EXPECT_TRUE(broken.mAttempted);
    EXPECT_FALSE(broken.mBuilt);
    EXPECT_TRUE(log.Contains("Broken::vertex::Success"));
    // The line break right after the stage name sets the failure entry apart from one that goes on
    // with ::Success.
    EXPECT_TRUE(log.Contains("Broken::fragment\n"));
    EXPECT_TRUE(log.Contains("undefinedThing"));
    broken.Release();
    EXPECT_FALSE(broken.mAttempted);
}

TEST_F(ShaderTest, FunctionFilesCompileAndTheFixedSettersWriteThem) {
    // A program that uses every function file, built through the markers.
    ShaderItem_cls r("Functions");
    r.mUsesEnsembleDither = r.mUsesFog = r.mUsesShadowMap = true;
    r.mVertexSource = "#version 150 compatibility\n//##COMMON_DEFINITIONS_SHADER##\n//##FUNC_SPOT_EFFECT##\n"
                      "out vec4 smEyePosition;\nout vec3 eyePos;\nout float spot;\n"
                      "void main() { vec4 e = EyePosition(gl_Vertex); smEyePosition = e; eyePos = e.xyz;\n"
                      "  spot = SpotEffect(0, e.xyz); gl_Position = ftransform(); }\n";
    // Every function's result flows into gl_FragColor, because a linker may drop unused uniforms
    // and their locations would then be -1. The factor 1e-9 keeps FogEyeDistance in use with
    // almost no effect on the value.
    r.mFragmentSource =
        "#version 150 compatibility\n//##FUNC_FOG_EFFECT##\n//##FUNC_NORMAL##\n"
        "//##FUNC_ENSEMBLE_DITHERING##\n//##FUNC_VOLUME_NEST##\n//##FUNC_SHADOW_MAP##\n"
        "in vec3 eyePos;\nin float spot;\n"
        "void main() {\n  float alpha = 0.5; float colorFactor = 1.0;\n"
        "  //##APPLY_ENSEMBLE_DITHERING##\n  //##APPLY_SHADOW_MAP##\n"
        "  vec3 n = ShadingNormal(vec3(0.0, 0.0, 1.0), eyePos, 0);\n"
        "  float nest = InsideNest(vec3(0.5), 1) ? 1.0 : 0.0;\n"
        "  vec3 c = ApplyFog(vec3(colorFactor) * n.z * spot * nest, eyePos);\n"
        "  gl_FragColor = vec4(c, alpha + FogEyeDistance(0.25) * 1e-9 + float(nestType));\n}\n";
    // Must come before the compile: a marker is just a GLSL comment, so if left unfilled,
    // functions such as EyePosition and ApplyFog would be undefined.
    lib.FillMarkers(r);
    glfixture::LogCapture log;
    r.MakeShader();
    ASSERT_TRUE(r.mBuilt) << (log.lines.empty() ? wxString() : log.lines.back());
    EXPECT_NE(r.mEnsembleParamALoc, -1);
    EXPECT_NE(r.mFogModeLoc, -1);
    EXPECT_NE(r.mSmPerspectiveLoc, -1);
    EXPECT_NE(r.mSmCubicMapLoc, -1);
    // The setters below write to the program that is current, and this record is not one of the
    // library's own, so it is made current by hand.
    glUseProgram(r.mProgram);

    EnsembleCtrl ens;
    ShadowMapCtrl_cls sm;
    EnsembleCtrl* savedE = gEnsembleCtrl;
    ShadowMapCtrl_cls* savedS = gShadowMapCtrl;
    gEnsembleCtrl = &ens;
    gShadowMapCtrl = &sm;
    SetEnsembleDitherUniforms(r, 0);
    EXPECT_EQ(UniformF(r, "ensembleParamA", 2), (std::vector<float>{0.0f, 0.0f}));
    // Exact comparison works here: floats of this size are 1/256 apart and 0.546875 is 140/256.
    EXPECT_EQ(UniformF(r, "ensembleParamB", 1)[0], 43758.546875f);
    const auto c = UniformF(r, "ensembleParamC", 2);
    // About 9.98 for the sine and 99.50 for the cosine.
    EXPECT_NEAR(c[0], 100 * std::sin(0.1), 1e-4);
    EXPECT_NEAR(c[1], 100 * std::cos(0.1), 1e-4);

    // No shadow light: unit 6, "no shadow map" values, the cube flag untouched.
    glUniform1i(r.mSmCubicMapLoc, 1);
    // The cube flag was set to 1 by hand just before, so reading 1 afterwards shows that this call
    // did not write it.
    SetShadowMapUniforms(r);
    EXPECT_EQ(UniformI(r, "SM_Texture"), 6);
    EXPECT_EQ(UniformI(r, "SM_Perspective"), -1);
    EXPECT_EQ(UniformI(r, "SM_CubicMap"), 1);
    // Light 2 in use.
    sm.currentLight = 2;
    // Each array is indexed by light, and the values differ so that mixed-up uniforms would show.
    // The cube flag of 0 replaces the 1 planted above, which proves it is written once a light is
    // in use.
    sm.perspective[2] = 1;
    sm.cubeMap[2] = 0;
    sm.projElement10[2] = -1.5f;
    sm.projElement14[2] = -3.0f;
    sm.lightMatrices[2][12] = 7.0f;
    sm.mOrthoMapSize.SetValue("20");
    SetShadowMapUniforms(r);
    EXPECT_EQ(UniformI(r, "SM_Perspective"), 1);
    EXPECT_EQ(UniformI(r, "SM_CubicMap"), 0);
    EXPECT_EQ(UniformF(r, "SM_ProjMatrix10", 1)[0], -1.5f);
    EXPECT_EQ(UniformF(r, "SM_OrthoSize", 1)[0], 20.0f);
    // Element 12 must come back as element 12; a transposed upload would move the 7 to element 3.
    EXPECT_EQ(UniformF(r, "SM_LightViewMatrix", 16)[12], 7.0f);

    const float fogColor[3] = {0.0f, 0.5f, 0.0f};
    lib.SetFog(112, fogColor);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, 1, 10);
    // Takes its values from the projection matrix at this moment, so it has to be called again
    // after each change.
    lib.CaptureProjection();
    // An orthographic matrix has the bottom row 0 0 0 1, and so has its inverse, hence 0 and 1.
    // With near 1 and far 10, element 10 is -2 / (10 - 1).
    EXPECT_FLOAT_EQ(lib.GetProjInv11(), 0.0f);
    EXPECT_FLOAT_EQ(lib.GetProjInv15(), 1.0f);
    EXPECT_NEAR(lib.GetProjMatrix10(), -2.0f / 9.0f, 1e-6);
    glLoadIdentity();
    glFrustum(-1, 1, -1, 1, 1, 10);
    lib.CaptureProjection();
    // For this frustum, element 10 is -11/9 and element 14 is -20/9. The inverse holds 1 / e14 =
    // -9/20 at 11 and e10 / e14 = 11/20 at 15.
    EXPECT_NEAR(lib.GetProjInv11(), -9.0f / 20.0f, 1e-6);
    EXPECT_NEAR(lib.GetProjInv15(), 11.0f / 20.0f, 1e-6);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    // GL's projection is the identity again by now, so the frustum value read below comes from the
    // last capture and not from the live matrix.
    lib.SetFogUniforms(r);
    EXPECT_EQ(UniformI(r, "fogMode"), 112);
    EXPECT_EQ(UniformF(r, "fogObjColor", 3), (std::vector<float>{0.0f, 0.5f, 0.0f}));
    EXPECT_NEAR(UniformF(r, "projInv11", 1)[0], -9.0f / 20.0f, 1e-6);
    // The globals point at locals of this test and must be put back before it returns.
    gEnsembleCtrl = savedE;
    gShadowMapCtrl = savedS;
    glUseProgram(0);
    r.Release();
}

TEST_F(ShaderTest, BindersOfProgramsWithoutStageFilesSetTheirRecords) {
    // Minimal stage texts for programs that have no stage files under GL/.
    const wxString vert = lib.GetProgram(0).mVertexSource;
    auto install = [&](const char* name, const char* frag) -> ShaderItem_cls& {
        // The texts must be in place before the binder first runs, since that run builds the
        // program. Each fragment text uses the uniforms under test in its output so that they stay
        // active.
        ShaderItem_cls& r = lib.GetProgram(lib.IndexOf(name));
        r.mVertexSource = vert;
        r.mFragmentSource = frag;
        return r;
    };
    ShaderItem_cls& sl = install("StreamlineBasic",
                                 "#version 150 compatibility\nuniform int useClip; uniform vec3 clipBoxMin;\n"
                                 "uniform mat4 matrix16;\nvoid main() { gl_FragColor = matrix16 * "
                                 "vec4(clipBoxMin, float(useClip)); }\n");
    // A box of -9999 to 9999 on all axes counts as no clipping. Moving a single bound to -9998 is
    // enough to switch it on, and useClip goes from 0 to 3.
    const double big[3] = {-9999, -9999, -9999}, bigMax[3] = {9999, 9999, 9999};
    const double near[3] = {-9998, -9999, -9999};
    const double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    StreamlineParams sp{0, 0, 0, big, bigMax, m, 1.0f, 1.0f, 2};
    lib.UseStreamlineBasic(&sp);
    ASSERT_TRUE(sl.mBuilt);
    EXPECT_EQ(UniformI(sl, "useClip"), 0);
    sp.clipMin = near;
    lib.UseStreamlineBasic(&sp);
    EXPECT_EQ(UniformI(sl, "useClip"), 3);
    EXPECT_EQ(UniformF(sl, "clipBoxMin", 3)[0], -9998.0f);

    ShaderItem_cls& vp = install("VolumePhong", "#version 150 compatibility\nuniform int shininess;\n"
                                                "uniform float nestSize[3];\nvoid main() { gl_FragColor = "
                                                "vec4(float(shininess) + nestSize[2]); }\n");
    // Empty braces zero all other parameters, so only the two set below carry a value.
    VolumePhongParams vpp{};
    vpp.nestSize[2] = 4.0f;
    vpp.shininess = 12.9f;
    lib.UseVolumePhong(&vpp);
    ASSERT_TRUE(vp.mBuilt);
    EXPECT_EQ(UniformI(vp, "shininess"), 12);
    // Conversion to int cuts towards zero: 12.9 gives 12 and -0.5 gives 0, where rounding down
    // would give -1.
    vpp.shininess = -0.5f;
    lib.UseVolumePhong(&vpp);
    EXPECT_EQ(UniformI(vp, "shininess"), 0);
    // The element is looked up by its own name, as the plain array name would give element 0.
    const GLint nest = glGetUniformLocation(vp.mProgram, "nestSize[2]");
    float nv = 0;
    glGetUniformfv(vp.mProgram, nest, &nv);
    EXPECT_EQ(nv, 4.0f);

    ShaderItem_cls& pb = install("PointBasic", "#version 150 compatibility\nuniform vec2 ensembleParamA;\n"
                                               "uniform int dissolveMode;\nvoid main() { gl_FragColor = "
                                               "vec4(ensembleParamA, float(dissolveMode), 1.0); }\n");
    PointBasicParams pp{1, 3, 0, 1.0f, {0, 0, 10, 10}};
    lib.UsePointBasic(&pp);
    ASSERT_TRUE(pb.mBuilt);
    // Plants a value the binder would not choose, so it can be seen whether a later call
    // overwrites it.
    glUniform2f(pb.mEnsembleParamALoc, 7.0f, 7.0f);
    lib.UsePointBasic(&pp); // dissolve mode 0: the ensemble values stay
    EXPECT_EQ(UniformF(pb, "ensembleParamA", 2)[0], 7.0f);
    pp.dissolveMode = 1;
    lib.UsePointBasic(&pp);
    EXPECT_NE(UniformF(pb, "ensembleParamA", 2)[0], 7.0f);
    EXPECT_EQ(UniformI(pb, "dissolveMode"), 1);
    lib.Unbind();
}

TEST_F(ShaderTest, ShadowVolumeProgramExtrudesSilhouettes) {
    ShaderItem_cls& r = lib.GetProgram(28);
    // Guards the fixed index: the checks below hold only for this program.
    ASSERT_EQ(r.mName, "SVTriangleMesh");
    glfixture::LogCapture log;
    ASSERT_TRUE(lib.Bind(r)) << (log.lines.empty() ? wxString() : log.lines.back());
    EXPECT_TRUE(log.Contains("SVTriangleMesh::geom::Success"));
    EXPECT_EQ(r.mGeometryInputType, GL_TRIANGLES_ADJACENCY);
    EXPECT_EQ(r.mGeometryOutputType, GL_TRIANGLE_STRIP);
    EXPECT_EQ(r.mGeometryVerticesOut, 18);

    PrimitiveMesh cube;
    BuildCubeMesh(cube);
    GLFrameBuffer t(32, 32, nullptr, "");
    ASSERT_TRUE(t.MakeFBO(true, false));
    t.Begin(true);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Eight units across 32 pixels make 4 pixels per unit, so the centre of pixel 28 lies at 28.5
    // / 4 - 4 = 3.125.
    glOrtho(-4, 4, -4, 4, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // A fourth component of 0 makes this a direction. GL transforms it by the current modelview
    // matrix, so it is set after the identity is loaded.
    const float light[4] = {0, 1, 0, 0}; // from above, along -Y
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    // With depth test and culling off, each fragment of the volume adds one, front or back. A
    // count above 0 thus means the volume covers the pixel.
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    lib.Bind(r);
    glUniform1f(r.Location("shadowLength"), 5.0f);
    glUniform1f(r.Location("offsetFactor"), 0.0003f);
    glUniform1i(r.Location("cullingSide"), 1);
    glUniform1i(r.Location("forClosed"), -1);
    // The geometry stage takes triangles with adjacency, so the mesh must be drawn in the mode
    // that supplies them, here chosen by the first argument.
    cube.Draw(1, 0);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    lib.Unbind();
    glDisable(GL_STENCIL_TEST);
    t.End();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.GetFramebuffer());
    unsigned char below = 0, beside = 0, above = 0;
    glReadPixels(16, 6, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &below);  // world (0, -2.5)
    glReadPixels(28, 6, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &beside); // world (3, -2.5)
    glReadPixels(16, 28, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &above); // world (0, 3)
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    // Only coverage matters, as the exact count depends on how many faces overlap at the pixel.
    EXPECT_GT(below, 0);
    EXPECT_EQ(beside, 0);
    EXPECT_EQ(above, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
