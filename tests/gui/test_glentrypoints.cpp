// Entry points, the GL error check, the information record and the matrix
// set-ups, in a real context.
#include <gtest/gtest.h>

#include <cmath>

#include "common/glfixture.h"
#include "core/clsdirframe.h"
#include "mygl/clsglextention.h"
#include "mygl/clsglinfo.h"

using glfixture::GLTest;

TEST_F(GLTest, EntryPointsLoadAndInformationNamesRendererAndVersion) {
    EXPECT_EQ(GLEntryPointsMissing, 0);
#define EXPECT_LOADED(type, name) EXPECT_NE(p##name, nullptr) << #name;
    MORVALEN_GL_GROUP_A(EXPECT_LOADED)
#undef EXPECT_LOADED
    EXPECT_NE(glBindBuffer, nullptr);
    EXPECT_NE(glGenFramebuffers, nullptr);
    EXPECT_NE(glCheckFramebufferStatus, nullptr);
    EXPECT_NE(glBlendFuncSeparate, nullptr);
    EXPECT_NE(glTexImage3D, nullptr);
    EXPECT_NE(glActiveTexture, nullptr);
    EXPECT_NE(glClampColor, nullptr);
    EXPECT_NE(glVertexAttribIPointer, nullptr);
    EXPECT_NE(glVertexAttribI1i, nullptr);
    EXPECT_NE(glCopyImageSubData, nullptr);
    // Setting geometry types on a program needs the geometry-shader extension;
    // without it the pointer stays empty however the address lookup answers.
    const bool geomExt =
        GLHasExtension("GL_ARB_geometry_shader4") || GLHasExtension("GL_EXT_geometry_shader4");
    EXPECT_EQ(glProgramParameteri != nullptr, geomExt);
    EXPECT_FALSE(GLHasExtension("GL_ARB_framebuffer")); // a prefix of a real name is no match
    EXPECT_TRUE(GLVersionAtLeast(2, 0));
    EXPECT_FALSE(GLVersionAtLeast(99, 0));

    GLInfo info;
    FillGLInfo(info);
    const std::string version(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    const std::string renderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    wxString text;
    FormatGLInfo(info, text);
    EXPECT_TRUE(text.StartsWith(wxString::Format("OpenGL ver. %d.%d\n", info.glMajor, info.glMinor))) << text;
    EXPECT_EQ(version.rfind(wxString::Format("%d.%d", info.glMajor, info.glMinor).ToStdString(), 0), 0u);
    EXPECT_TRUE(text.Contains("GLSL ver. ")) << text;
    EXPECT_TRUE(text.Contains("Renderer: " + wxString::FromUTF8(renderer))) << text;
    EXPECT_GE(info.maxLights, 8);
    EXPECT_GT(info.maxTextureSize, 0);
    EXPECT_EQ(info.stencilBits, 8);
    EXPECT_GE(info.depthBits, 24);
    EXPECT_GT(info.maxGeometryOutputVertices, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GLTest, ErrorCheckReadsOneErrorPerCall) {
    glfixture::LogCapture log;
    EXPECT_TRUE(GLCheckError_cls::CheckGLError("clean"));
    // The driver keeps one pending error; a check reads and reports it once.
    glEnable(0x1234); // GL_INVALID_ENUM
    EXPECT_FALSE(GLCheckError_cls::CheckGLError("BIND FBO"));
    EXPECT_TRUE(GLCheckError_cls::CheckGLError("again"));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.lines[0].StartsWith("error = 1280::INVALID_ENUM::BIND FBO")) << log.lines[0];
    glEnd(); // without glBegin: GL_INVALID_OPERATION
    EXPECT_FALSE(GLCheckError_cls::CheckGLError("bind"));
    EXPECT_TRUE(log.lines.back().StartsWith("error = 1282::INVALID_OPERATION::bind")) << log.lines.back();

    // Errors without a name of their own are "Unknown".
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix(); // stack underflow, 0x504
    EXPECT_FALSE(GLCheckError_cls::CheckGLError("pop"));
    EXPECT_TRUE(log.lines.back().StartsWith("error = 1284::Unknown::pop"));
}

namespace {
void ResetMatrices() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
} // namespace

TEST_F(GLTest, MatrixSetups) {
    ResetMatrices();
    float proj[16], mvT[16];
    glMatrixMode(GL_PROJECTION);
    glOrtho(-3, 3, -2, 2, 1, 10);
    glMatrixMode(GL_MODELVIEW);
    EXPECT_NEAR(GetViewScaleAtOrigin(proj, mvT), 4.0, 1e-6);

    ResetMatrices();
    glMatrixMode(GL_PROJECTION);
    SetPerspective(100, 100, 60.0, 1.0, 100.0);
    glGetFloatv(GL_PROJECTION_MATRIX, proj);
    // Square frustum with half width tan(30°) at the near distance: m0 = m5 = near / half width.
    const double half = std::tan(60.0 * 3.14159 / 180.0 * 0.5);
    EXPECT_NEAR(proj[0], 1.0 / half, 1e-5);
    EXPECT_NEAR(proj[5], 1.0 / half, 1e-5);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(0, 0, -10);
    EXPECT_NEAR(GetViewScaleAtOrigin(proj, mvT), 10.0, 1e-5);

    // An eye at (0, -5, 0) looking along +Y with +Z up sees the origin 5 units ahead.
    ResetMatrices();
    DirFrame f;
    f.target[0] = 0, f.target[1] = 1, f.target[2] = 0;
    f.top[0] = 0, f.top[1] = 0, f.top[2] = 1;
    f.Orthonormalize();
    const double eye[3] = {0, -5, 0};
    ApplyViewMatrix(eye, f);
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // The world point (1, 0, 2) lands at eye (1, 2, -5).
    const double p[4] = {1, 0, 2, 1};
    double e[3];
    for (int r = 0; r < 3; ++r)
        e[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r] * p[3];
    EXPECT_NEAR(e[0], 1, 1e-12);
    EXPECT_NEAR(e[1], 2, 1e-12);
    EXPECT_NEAR(e[2], -5, 1e-12);

    GLint depthP = 0, depthM = 0;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depthP);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthM);
    PushPixelOrtho(200, 100);
    GLint depth = 0, mode = 0, vp[4];
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, depthP + 1);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, depthM + 1);
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[2], 200);
    EXPECT_EQ(vp[3], 100);
    glGetFloatv(GL_PROJECTION_MATRIX, proj);
    EXPECT_NEAR(proj[0], 2.0 / 200, 1e-7);
    EXPECT_NEAR(proj[12], -1.0, 1e-6);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    ResetMatrices();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
