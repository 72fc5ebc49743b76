// Shadow maps and shadow volumes darken what an occluder hides from the
// light; ensemble and motion-blur accumulation average their samples.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/clsmaincontroller.h"
#include "common/glfixture.h"
#include "common/glscenefixture.h"
#include "core/clsprogramstate.h"
#include "glsl/clsshaderlibrary.h"
#include "misc/clsglobalobjects.h"
#include "mygl/clsbuiltinmeshes.h"
#include "mygl/clsensemblectrl.h"
#include "mygl/clsglframebuffer.h"
#include "mygl/clsglrelease.h"
#include "mygl/clsgltexture.h"
#include "mygl/clsmeshbuilders.h"
#include "mygl/clsmotionblurtarget.h"
#include "param/clsmotionblurctrl.h"
#include "mygl/clsprimitivemesh.h"
#include "mygl/clsshadowmapctrl.h"
#include "mygl/clsshadowvolumectrl.h"

namespace {

// Renders small scenes or flat colours into off-screen targets and compares single pixels with
// values worked out by hand. The shadow-map tests write depth, copy it into a slot and then look
// it up or read it back. The volume test draws the scene unlit, counts the volumes in the stencil
// and draws the lit scene where the count is zero. The accumulation tests feed flat colours to the
// program-wide ensemble and motion-blur objects and resolve them into an output. Changed GL state
// and those shared objects outlive a single draw, so the tests put back what later steps rely on.
constexpr int kSize = 32;

class ShadowAccumTest : public glfixture::GLSceneTest {
protected:
    static void Square(float x0, float x1, float y0, float y1, float z) {
        // With x0 < x1 and y0 < y1 the corners run counter-clockwise seen from +z. The square
        // takes whatever colour and program are current.
        glBegin(GL_QUADS);
        glVertex3f(x0, y0, z);
        glVertex3f(x1, y0, z);
        glVertex3f(x1, y1, z);
        glVertex3f(x0, y1, z);
        glEnd();
    }
    // Fills a target with one colour.
    static void Fill(GLFrameBuffer& t, float r, float g, float b) {
        t.Begin(true);
        glClearColor(r, g, b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The clear colour is global GL state, so it goes back to zero, or later clears would use
        // this fill.
        glClearColor(0, 0, 0, 0);
        t.End();
    }
    static std::vector<float> ReadFloat(GLFrameBuffer& t, int x, int y) {
        // Floats are read, so the values are not squeezed into 8 bits; index 0 is red and 3 is
        // alpha.
        std::vector<float> px(4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, t.GetFramebuffer());
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_FLOAT, px.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return px;
    }
    static GLuint Program(const char* fragment) {
        // Only a fragment stage is attached, so the fixed-function vertex stage still applies the
        // current matrices. The caller deletes the returned program.
        const GLuint fs = glCreateShader(GL_FRAGMENT_SHADER);
        glShaderSource(fs, 1, &fragment, nullptr);
        glCompileShader(fs);
        GLint ok = 0;
        glGetShaderiv(fs, GL_COMPILE_STATUS, &ok);
        EXPECT_TRUE(ok);
        const GLuint p = glCreateProgram();
        glAttachShader(p, fs);
        glLinkProgram(p);
        // GL keeps a deleted shader alive while it is attached, so it goes away together with the
        // program.
        glDeleteShader(fs);
        return p;
    }
};

// The light looks down on a ground square with an occluder above its middle;
// the depth map copied into a slot then darkens exactly the ground under it.
TEST_F(ShadowAccumTest, ShadowMapSlotCopyDarkensTheOccludedGround) {
    GLFrameBuffer light(kSize, kSize, nullptr, "");
    // The second argument asks for a depth texture, which is the source of the copy below.
    ASSERT_TRUE(light.MakeFBO(true, true));
    light.Begin(true);
    glfixture::LookDownZ();
    glEnable(GL_DEPTH_TEST);
    Square(-4, 4, -4, 4, 0); // ground
    Square(-1, 1, -1, 1, 3); // occluder
    light.End();

    GLTexture_cls slot;
    CopyDepthToShadowSlot(slot, light, false, 0);
    ASSERT_NE(slot.GetName(), 0u);
    EXPECT_EQ(slot.GetWidth(), kSize);
    EXPECT_EQ(slot.GetHeight(), kSize);
    // The slot must hold a copy of its own, not share the light target's texture.
    EXPECT_NE(slot.GetName(), light.GetDepthTexture()->GetName());

    // The scene pass, seen from the light: ground only, dark where the map
    // holds something nearer than the ground.
    const GLuint program = Program("#version 150 compatibility\n"
                                   "uniform sampler2D shadowMap;\n"
                                   "void main() {\n"
                                   "  float d = texture(shadowMap, gl_FragCoord.xy / 32.0).r;\n"
                                   "  gl_FragColor = d < gl_FragCoord.z - 0.005 ? vec4(0.2, 0.2, 0.2, 1.0)\n"
                                   "                                            : vec4(1.0);\n"
                                   "}\n");
    GLFrameBuffer scene(kSize, kSize, nullptr, "");
    ASSERT_TRUE(scene.MakeFBO(true, false));
    scene.Begin(true);
    // The same view as in the light pass, so a fragment's window position finds its own texel in
    // the map and the two depths can be compared directly. The 0.005 margin keeps the ground from
    // shading itself through rounding.
    glfixture::LookDownZ();
    glBindTexture(GL_TEXTURE_2D, slot.GetName());
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "shadowMap"), 0);
    // The occluder is left out on purpose: the dark area can come only from the depth map.
    Square(-4, 4, -4, 4, 0);
    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    scene.End();
    glDeleteProgram(program);

    EXPECT_NEAR(ReadFloat(scene, 16, 16)[0], 0.2f, 0.01f); // under the occluder
    EXPECT_NEAR(ReadFloat(scene, 13, 18)[0], 0.2f, 0.01f); // still under it
    EXPECT_NEAR(ReadFloat(scene, 4, 4)[0], 1.0f, 0.01f);   // open ground
    EXPECT_NEAR(ReadFloat(scene, 28, 16)[0], 1.0f, 0.01f); // open ground
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Six faces of 8 x 8 land in their cells of a 24 x 24 texture.
TEST_F(ShadowAccumTest, CubeMapFacesFillTheirCells) {
    constexpr int a = 8;
    GLFrameBuffer face(a, a, nullptr, "");
    ASSERT_TRUE(face.MakeFBO(true, true));
    GLTexture_cls slot;
    for (int f = 0; f < 6; ++f) {
        // Begin clears depth to this value, so each face gets a constant depth without any
        // drawing: 0.1 for face 0 up to 0.6 for face 5.
        glClearDepth(0.1 * (f + 1));
        face.Begin(true);
        face.End();
        CopyDepthToShadowSlot(slot, face, true, f);
    }
    // Back to GL's default; otherwise later depth clears would start at 0.6 and reject everything
    // farther away.
    glClearDepth(1.0);
    EXPECT_EQ(slot.GetWidth(), 3 * a);
    EXPECT_EQ(slot.GetHeight(), 3 * a);
    std::vector<float> depth(static_cast<size_t>(9 * a * a));
    glBindTexture(GL_TEXTURE_2D, slot.GetName());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // Column and row of each face's cell. Face 2 at (2, 0) covers x 16 to 23 and y 0 to 7. The
    // third row of cells holds no face.
    const int cells[6][2] = {{1, 0}, {0, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
    for (int f = 0; f < 6; ++f)
        for (const int corner : {0, a - 1}) {
            // The first and last texel on the diagonal catch a shifted or cropped copy. For face 4
            // the far corner is (15, 15), index 15 * 24 + 15 = 375, and must hold 0.5.
            const int x = cells[f][0] * a + corner, y = cells[f][1] * a + corner;
            EXPECT_NEAR(depth[static_cast<size_t>(y * 3 * a + x)], 0.1 * (f + 1), 1e-4) << "face " << f;
        }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Stencil shadow volumes: a cube over the ground, lit from the upper right;
// the volumes counted into the stencil keep the lit pass off its shadow.
TEST_F(ShadowAccumTest, ShadowVolumeStencilPassDarkensTheShadow) {
    GLFrameBuffer t(kSize, kSize, nullptr, "");
    ASSERT_TRUE(t.MakeFBO(true, false));
    t.Begin(true);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-4, 4, -4, 4, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Shadows fall towards -x and -z: from the origin down to the ground at z = -3, the shadow
    // lands at x = -3.
    const float light[4] = {1, 0, 1, 0}; // towards +x and +z
    glLightfv(GL_LIGHT0, GL_POSITION, light);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    // Both passes use this one function, so the geometry and its depths are identical, which the
    // GL_EQUAL test of the lit pass depends on.
    auto scene = [](float grey) {
        glColor4f(grey, grey, grey, 1);
        Square(-4, 4, -4, 4, -3);
        gCubeMesh->Draw(0, 0);
        // Switches off the arrays and buffers the mesh draw may leave on, so that they do not
        // affect later drawing.
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    };
    scene(0.2f); // the unlit scene fills the depth buffer

    // The volumes may change only the stencil. If they wrote depth, the lit pass would no longer
    // find the scene's own depths.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, 0xFF);
    // Front faces that pass the depth test add one and back faces take one away. A point inside a
    // volume lies behind its front and before its back, so it ends at 1; outside, the two cancel.
    // Wrapping makes the order irrelevant: 0 - 1 + 1 goes through 255 back to 0, where clamping
    // would end at 1.
    glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_INCR_WRAP);
    glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_DECR_WRAP);
    gShadowVolumeCtrl->UseProgram();
    ShaderItem_cls& volumes = gShaderLibrary->GetProgram(28);
    ASSERT_TRUE(volumes.mBuilt);
    glUniform1i(volumes.Location("cullingSide"), 1);
    gShadowVolumeCtrl->volumePass = 1;
    gCubeMesh->Draw(1, 0);
    gShadowVolumeCtrl->volumePass = 0;
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gShaderLibrary->Unbind();

    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_EQUAL, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    // Only the surfaces already visible pass, and only where the stencil is 0. Shadowed pixels
    // keep the 0.2 of the first pass.
    glDepthFunc(GL_EQUAL);
    scene(1.0f); // the lit scene where no volume counts
    glDepthFunc(GL_LESS);
    // Needed for later frames too, since glClear leaves depth untouched while depth writes are
    // off.
    glDepthMask(GL_TRUE);
    glDisable(GL_STENCIL_TEST);
    t.End();

    // Pixel (x, y) shows world ((x + 0.5) / 4 - 4, ...).
    EXPECT_NEAR(ReadFloat(t, 6, 16)[0], 0.2f, 0.01f);  // ground at x = -2.4: in the shadow
    EXPECT_NEAR(ReadFloat(t, 26, 16)[0], 1.0f, 0.01f); // ground at x = 2.6: lit
    EXPECT_NEAR(ReadFloat(t, 16, 16)[0], 1.0f, 0.01f); // the cube's lit top
    EXPECT_NEAR(ReadFloat(t, 6, 28)[0], 1.0f, 0.01f);  // beside the shadow in y
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Used with 2.2 to turn a stored value into linear light and with 0.4545, about 1 / 2.2, to turn
// it back.
float Gamma(float v, float g) {
    return std::pow(v, g);
}

// Two constant sources average to their mean, in linear light when asked.
TEST_F(ShadowAccumTest, EnsembleOfTwoSourcesGivesTheirMean) {
    GLFrameBuffer a(kSize, kSize, nullptr, ""), b(kSize, kSize, nullptr, ""), out(kSize, kSize, nullptr, "");
    for (GLFrameBuffer* t : {&a, &b, &out})
        ASSERT_TRUE(t->MakeFBO(true, false));
    Fill(a, 0.8f, 0.2f, 0.0f);
    Fill(b, 0.2f, 0.6f, 1.0f);
    EnsembleCtrl& ens = *gEnsembleCtrl;
    ens.mUseEnsemble.SetValue("1");
    ens.mSampleNum.SetValue("2");
    ens.accumulationTarget = std::make_unique<GLFrameBuffer>(kSize, kSize, nullptr, "");
    ASSERT_TRUE(ens.accumulationTarget->MakeFBO(true, false));
    // Without gamma, red is (0.8 + 0.2) / 2 = 0.5. With it, the linear values 0.612 and 0.029
    // average to 0.321, which goes back to about 0.596, so the brighter source weighs more.
    struct Case {
        const char* gamma;
        float expected[3];
    } cases[] = {
        {"0", {0.5f, 0.4f, 0.5f}},
        {"1",
         {Gamma((Gamma(0.8f, 2.2f) + Gamma(0.2f, 2.2f)) / 2, 0.4545f),
          Gamma((Gamma(0.2f, 2.2f) + Gamma(0.6f, 2.2f)) / 2, 0.4545f), Gamma(0.5f, 0.4545f)}},
    };
    for (const Case& c : cases)
        for (int round = 0; round < 2; ++round) { // the second frame starts clean again
            ens.mUseGamma.SetValue(c.gamma);
            // The index is set before each sample, and the same number is passed along with the
            // total of 2.
            ens.sampleIndex = 0;
            ens.AccumulateSample(a, 2, 0);
            ens.sampleIndex = 1;
            ens.AccumulateSample(b, 2, 1);
            ens.Resolve(out);
            // Resolving ends the frame and rewinds the index for the next one.
            EXPECT_EQ(ens.sampleIndex, 0);
            // The middle and two opposite corners show that the passes cover the whole target.
            const int spots[3][2] = {{16, 16}, {0, 0}, {31, 31}};
            for (const auto& p : spots) {
                const auto px = ReadFloat(out, p[0], p[1]);
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(px[k], c.expected[k], 0.004f)
                        << "gamma " << c.gamma << " round " << round << " channel " << k;
            }
        }

    // An abort leaves the output as it was and the accumulation unresolved.
    Fill(out, 0.0f, 0.0f, 1.0f);
    // The output was just filled with blue, which differs from the mean in red and in blue, so a
    // resolve that still wrote would show. The flag is program-wide and is cleared right after the
    // call.
    AbortRequested = true;
    ens.sampleIndex = 1;
    ens.Resolve(out);
    AbortRequested = false;
    EXPECT_EQ(ens.sampleIndex, 0);
    EXPECT_NEAR(ReadFloat(out, 16, 16)[0], 0.0f, 1e-3f);
    EXPECT_NEAR(ReadFloat(out, 16, 16)[2], 1.0f, 1e-3f);
    ens.accumulationTarget.reset();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ShadowAccumTest, MotionBlurResolveWithAndWithoutGamma) {
    MotionBlurCtrl& mb = *gMotionBlurCtrl;
    GLFrameBuffer& acc = MotionBlurTarget(mb);
    acc.SetRequestedSize(kSize, kSize);
    ASSERT_TRUE(acc.MakeFBO(true, false));
    GLFrameBuffer out(kSize, kSize, nullptr, "");
    ASSERT_TRUE(out.MakeFBO(true, false));
    const float v[3] = {0.25f, 0.5f, 0.9f};
    for (const char* gamma : {"0", "1"}) {
        // The colour goes straight into the accumulation target, in place of samples gathered over
        // several passes.
        Fill(acc, v[0], v[1], v[2]);
        mb.mUseGammaForBlur.SetValue(gamma);
        // Any value other than 0 would do; it lets the check below see that resolving rewinds the
        // index. The colours are not divided by it.
        mb.mSampleIndex = 3;
        // With gamma on, only the step back from linear light is applied: 0.25 comes out as about
        // 0.533. With it off, the colour passes through unchanged.
        ResolveMotionBlur(mb, out);
        EXPECT_EQ(mb.mSampleIndex, 0);
        const auto px = ReadFloat(out, 10, 20);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(px[k], *gamma == '1' ? Gamma(v[k], 0.4545f) : v[k], 0.004f) << gamma << " " << k;
    }
    // Frees the accumulation target, so acc must not be used after this.
    mb.accumulation.reset();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
