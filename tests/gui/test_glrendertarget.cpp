// Render targets: creation, drawing and reading back, nesting on a canvas,
// attribute push and pop, and targets that cannot be made.
#include <gtest/gtest.h>

#include <memory>

#include "app/clspreference.h"
#include "core/clsapphooks.h"
#include "common/glfixture.h"
#include "mygl/clsensemblectrl.h"
#include "mygl/clsglframebuffer.h"
#include "mygl/clsgltexture.h"
#include "platform/clsplatform.h"

using glfixture::GLTest;

namespace {
// Fills the current drawing surface with one colour through geometry (not a clear).
void FillQuad(float r, float g, float b, float a) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glColor4f(r, g, b, a);
    glBegin(GL_QUADS);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

std::vector<unsigned char> ReadTarget(const GLFrameBuffer& t, int x, int y, int w, int h) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.GetFramebuffer());
    auto px = glfixture::ReadRGBA(x, y, w, h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return px;
}

GLint BoundDrawFramebuffer() {
    GLint fb = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &fb);
    return fb;
}

GLint AttribDepth() {
    GLint d = -1;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &d);
    return d;
}

// Makes a preference list the program-wide one for a test.
struct ScopedPreference {
    Preference_cls pref;
    Preference_cls* saved;
    const ConfListContainer_cls* savedList;
    ScopedPreference() : saved(gPreference), savedList(AppHooks::SetPreferences(&pref)) {
        gPreference = &pref;
    }
    ~ScopedPreference() {
        gPreference = saved;
        AppHooks::SetPreferences(savedList);
    }
};
} // namespace

TEST_F(GLTest, HalfFloatTargetIsMadeDrawnAndReadBack) {
    ASSERT_TRUE(FramebuffersSupported);
    GLFrameBuffer t(64, 64, nullptr, "");
    EXPECT_EQ(t.GetRequestedBits(), 16);
    ASSERT_TRUE(t.MakeFBO(true, false));
    EXPECT_TRUE(t.IsComplete());
    EXPECT_EQ(t.GetWidth(), 64);
    EXPECT_EQ(t.GetHeight(), 64);
    glBindTexture(GL_TEXTURE_2D, t.GetName());
    GLint fmt = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &fmt);
    EXPECT_EQ(fmt, GL_RGBA16F);
    glBindTexture(GL_TEXTURE_2D, 0);

    const GLuint fb = t.GetFramebuffer();
    ASSERT_TRUE(t.Begin(true));
    EXPECT_EQ(BoundDrawFramebuffer(), static_cast<GLint>(fb));
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[2], 64);
    FillQuad(0.25f, 0.5f, 1.0f, 0.75f);
    t.End();
    EXPECT_EQ(BoundDrawFramebuffer(), 0);
    const auto px = ReadTarget(t, 0, 0, 64, 64);
    for (size_t i = 0; i < px.size(); i += 4) {
        ASSERT_EQ(px[i], 64);
        ASSERT_EQ(px[i + 1], 128);
        ASSERT_EQ(px[i + 2], 255);
        ASSERT_EQ(px[i + 3], 191);
    }
    // Nothing changed: no new GL objects.
    EXPECT_TRUE(t.MakeFBO(true, false));
    EXPECT_EQ(t.GetFramebuffer(), fb);
    // A new size rebuilds.
    t.SetRequestedSize(32, t.GetRequestedHeight());
    EXPECT_TRUE(t.MakeFBO(true, false));
    EXPECT_EQ(t.GetWidth(), 32);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLTest, NestedTargetsOnACanvasRestoreTheOuterOne) {
    GLTargetSlot canvas;
    GLFrameBuffer a(16, 16, &canvas, "A"), b(8, 8, &canvas, "B");
    ASSERT_TRUE(a.MakeFBO(true, false));
    ASSERT_TRUE(b.MakeFBO(true, false));
    const GLint before = AttribDepth();
    ASSERT_TRUE(a.Begin(true));
    FillQuad(1, 0, 0, 1);
    EXPECT_EQ(canvas.currentTarget, &a);
    ASSERT_TRUE(b.Begin(true));
    EXPECT_EQ(canvas.currentTarget, &b);
    EXPECT_EQ(b.GetPrevious(), &a);
    FillQuad(0, 1, 0, 1);
    b.End();
    // A is bound again at its size, its colour kept; B's previous is cleared.
    EXPECT_EQ(canvas.currentTarget, &a);
    EXPECT_EQ(b.GetPrevious(), nullptr);
    EXPECT_EQ(BoundDrawFramebuffer(), static_cast<GLint>(a.GetFramebuffer()));
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[2], 16);
    EXPECT_FALSE(a.GetClearMode());
    // Draw into the left half only: the right half must still be red.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 8, 16);
    FillQuad(0, 0, 1, 1);
    glDisable(GL_SCISSOR_TEST);
    a.End();
    EXPECT_EQ(canvas.currentTarget, nullptr);
    EXPECT_EQ(BoundDrawFramebuffer(), 0);
    EXPECT_EQ(AttribDepth(), before);
    const auto pa = ReadTarget(a, 0, 0, 16, 1);
    EXPECT_EQ(pa[0 * 4 + 2], 255);  // left: blue
    EXPECT_EQ(pa[15 * 4 + 0], 255); // right: the red drawn before B
    EXPECT_EQ(pa[15 * 4 + 1], 0);
    const auto pb = ReadTarget(b, 0, 0, 1, 1);
    EXPECT_EQ(pb[1], 255); // B holds its green

    // A target without a canvas never touches a canvas's slot.
    GLFrameBuffer loose(4, 4, nullptr, "");
    ASSERT_TRUE(loose.MakeFBO(false, false));
    ASSERT_TRUE(a.Begin(false));
    ASSERT_TRUE(loose.Begin(true));
    EXPECT_EQ(canvas.currentTarget, &a);
    loose.End();
    EXPECT_EQ(canvas.currentTarget, &a);
    a.End();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLTest, BeginWithoutClearKeepsColourAndEndPopsOnlyWhatWasPushed) {
    GLFrameBuffer t(8, 8, nullptr, "");
    ASSERT_TRUE(t.MakeFBO(true, false));
    ASSERT_TRUE(t.Begin(true));
    FillQuad(0, 1, 0, 1);
    t.End();
    const GLint before = AttribDepth();
    ASSERT_TRUE(t.Begin(false, true)); // keep attributes: nothing pushed
    EXPECT_EQ(AttribDepth(), before);
    t.End();
    EXPECT_EQ(AttribDepth(), before); // and nothing popped
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(ReadTarget(t, 3, 3, 1, 1)[1], 255);
}

TEST_F(GLTest, DepthFormatPreferenceRebuildsTargets) {
    ScopedPreference pref;
    GLFrameBuffer t(8, 8, nullptr, "");
    ASSERT_TRUE(t.MakeFBO(true, false));
    EXPECT_EQ(t.GetMadeDepthIndex(), 0);
    pref.pref.mGLDepthIndex.SetValue("1");
    ASSERT_TRUE(t.MakeFBO(true, false));
    EXPECT_EQ(t.GetMadeDepthIndex(), 1);
    auto getRb = reinterpret_cast<PFNGLGETRENDERBUFFERPARAMETERIVPROC>(
        Platform::GetGLProcAddress("glGetRenderbufferParameteriv"));
    glBindRenderbuffer(GL_RENDERBUFFER, t.GetRenderbuffer());
    GLint fmt = 0;
    getRb(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &fmt);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    EXPECT_EQ(fmt, GL_DEPTH32F_STENCIL8);
    // A depth-texture target: colour plus a depth texture, no stencil.
    GLFrameBuffer d(8, 8, nullptr, "");
    ASSERT_TRUE(d.MakeFBO(false, true));
    ASSERT_NE(d.GetDepthTexture(), nullptr);
    EXPECT_NE(d.GetDepthTexture()->GetName(), 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLTest, TargetsThatCannotBeMadeAreReportedAndNeverDrawnInto) {
    glfixture::LogCapture log;
    GLTargetSlot canvas;
    GLFrameBuffer outer(8, 8, &canvas, "outer");
    ASSERT_TRUE(outer.MakeFBO(true, false));
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    struct Case {
        int w, h, bits;
    };
    const Case cases[] = {{0, 8, 16}, {8, -4, 16}, {maxSize + 1, 8, 16}, {8, 8, 12}};
    for (const Case& c : cases) {
        GLFrameBuffer bad(c.w, c.h, &canvas, "bad");
        bad.SetRequestedBits(c.bits);
        EXPECT_FALSE(bad.MakeFBO(true, false)) << c.w << "x" << c.h << " bits " << c.bits;
        EXPECT_FALSE(bad.IsComplete());
        EXPECT_EQ(bad.GetFramebuffer(), 0u);
        EXPECT_TRUE(log.Contains("bad")) << c.w;
        // The same request is not retried (and reported) again.
        const size_t lines = log.lines.size();
        EXPECT_FALSE(bad.MakeFBO(true, false));
        EXPECT_EQ(log.lines.size(), lines);

        ASSERT_TRUE(outer.Begin(true));
        FillQuad(1, 0, 0, 1);
        EXPECT_FALSE(bad.Begin(true));
        EXPECT_EQ(canvas.currentTarget, &bad);
        FillQuad(0, 0, 1, 1); // must not reach the outer target
        bad.End();
        EXPECT_EQ(canvas.currentTarget, &outer);
        GLboolean mask[4];
        glGetBooleanv(GL_COLOR_WRITEMASK, mask);
        EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
        outer.End();
        const auto px = ReadTarget(outer, 4, 4, 1, 1);
        EXPECT_EQ(px[0], 255);
        EXPECT_EQ(px[2], 0);
    }
    glfixture::ClearGLErrors();
}

TEST_F(GLTest, JitteredFrustumMovesTheViewBySubPixels) {
    EnsembleCtrl ens;
    EnsembleCtrl* saved = gEnsembleCtrl;
    gEnsembleCtrl = &ens;
    ens.mUseEnsemble.SetValue("1");
    GLFrameBuffer t(100, 50, nullptr, "");
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    t.SetJitteredFrustum(90.0, 1.0, 10.0, 3);
    float m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    // (r + l) / (r - l) = ox / right = 2 jx / width.
    EXPECT_NEAR(m[8], 2 * 0.5 / 100, 1e-6);
    EXPECT_NEAR(m[9], 2 * 0.5 / 50, 1e-6);
    ens.mSampleNum.SetValue("16");
    glLoadIdentity();
    t.SetJitteredFrustum(90.0, 1.0, 10.0, 5);
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    EXPECT_NEAR(m[8], 2 * 0.25 / 100, 1e-6);
    EXPECT_NEAR(m[9], 2 * 0.25 / 50, 1e-6);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    gEnsembleCtrl = saved;
}

TEST_F(GLTest, FittedDrawingKeepsTheAspectOfSquareImages) {
    // A square 80 x 80 image whose red channel is its texture row (uploaded
    // as given: image row 0 becomes the bottom row), drawn into 80 x 60.
    wxImage img(80, 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            img.SetRGB(x, y, static_cast<unsigned char>(y * 3), 50, 100);
    GLTexture_cls tex;
    tex.UploadImage(img);
    GLFrameBuffer view(80, 60, nullptr, "");
    ASSERT_TRUE(view.MakeFBO(true, false));
    ASSERT_TRUE(view.Begin(true));
    tex.DrawFitted(80, 60, 0, 0); // fills the width: 80 x 80 at (0, -10)
    view.End();
    auto px = ReadTarget(view, 0, 0, 1, 60);
    for (int y = 0; y < 60; ++y)
        ASSERT_EQ(px[static_cast<size_t>(y) * 4], (y + 10) * 3) << y;

    ASSERT_TRUE(view.Begin(true));
    tex.DrawFitted(80, 60, 1, 0); // fills the height: 60 x 60 at (10, 0)
    view.End();
    px = ReadTarget(view, 0, 30, 80, 1);
    EXPECT_EQ(px[5 * 4 + 3], 0);    // left margin stays clear
    EXPECT_EQ(px[15 * 4 + 3], 255); // inside the square
    EXPECT_EQ(px[75 * 4 + 3], 0);   // right margin
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
