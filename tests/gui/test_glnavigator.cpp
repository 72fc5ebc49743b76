// The pick render through the pick table, the navigator gizmo's arrows where
// the view puts them, and the overlay button's texture lifetime.
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/clsmaincontroller.h"
#include "common/flatsquare.h"
#include "common/glfixture.h"
#include "common/glscenefixture.h"
#include "glcanvas/clsgloverlaybutton.h"
#include "mygl/clspicknametable.h"
#include "misc/clsglobalobjects.h"
#include "mygl/clsglframebuffer.h"
#include "mygl/clsglrelease.h"
#include "mygl/clsmeshbuilders.h"
#include "mygl/clsviewstate.h"
#include "param/clsparamgroup.h"
#include "sceneobj/clsdrawpass.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"

// X11 names (None, Bool) would clash with the test framework's: included last.
#include <GL/glx.h>

namespace {

class NavigatorPickTest : public glfixture::GLSceneTest {
protected:
    void TearDown() override {
        table.target.reset();
        GLSceneTest::TearDown();
    }
    SceneObj_cls* Add(const wxString& name, float r, float g, float b, double x, double z) {
        auto o = std::make_unique<testutil::FlatSquare>(&gSceneObjCtrl->mRoot, name, r, g, b);
        o->FindParamGroup("Position", "")->SetInitialValues(x, 0, z, 0);
        o->FindParamGroup("RotationEuler", "")->SetInitialValues(0, 0, 0, 0);
        return gSceneObjCtrl->mRoot.AppendChild(std::move(o));
    }
    // The view's point at world (x, y) of the plane z = 0 as 0..1 across the
    // image, for a 45° view from (0, 0, 10).
    static double Across(double v) { return 0.5 + v / (2.0 * 10.0 * std::tan(22.5 * M_PI / 180.0)); }

    // A pick at world (x, y): the object of the nearest surface there, or null.
    SceneObj_cls* Pick(double x, double y, bool& hitAny) {
        const int64_t name = table.Pick(view, 45.0, Across(x), Across(y), [this] { Draw(); });
        hitAny = name >= 0;
        return table.ObjectAt(name);
    }
    void Draw() {
        int lights = GL_LIGHT0;
        DrawPass pass;
        pass.lightCounter = &lights;
        gSceneObjCtrl->GLDraw(pass, view, view, table);
    }

    PickNameTable table;
    ViewState view = [] {
        ViewState v;
        v.position[2] = 10;
        return v;
    }();
};

// Of two overlapping squares the nearer is drawn later: its name is the last
// hit where they overlap; beside it the farther one is found, and nothing
// away from both.
TEST_F(NavigatorPickTest, PickReturnsTheLaterDrawnSquareThroughTheTable) {
    SceneObj_cls* back = Add("Back", 1, 0, 0, 0, 0);
    SceneObj_cls* front = Add("Front", 0, 1, 0, 0.5, 1);
    bool hit = false;
    EXPECT_EQ(Pick(0.75, 0, hit), front);
    const GLFrameBuffer* made = table.target.get();
    EXPECT_EQ(table.pickedObjects.back(), front);
    EXPECT_EQ(Pick(-0.8, 0.3, hit), back);
    EXPECT_EQ(Pick(3, 3, hit), nullptr);
    EXPECT_FALSE(hit);

    // Without picking the same render is the magnified image of the spot.
    table.BeginRender(view, 45.0, Across(0.75), Across(0), false);
    Draw();
    table.EndRender();
    EXPECT_EQ(table.target.get(), made) << "the target is kept";
    EXPECT_EQ(table.target->GetWidth(), PickNameTable::kTargetSize);
    const auto px = [&] {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, table.target->GetFramebuffer());
        auto p = glfixture::ReadRGBA(64, 64, 1, 1);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return p;
    }();
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[1], 255);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Window pixel of a point of the triad, with the matrices the layer uses.
void ProjectTriadPoint(const ViewState& view, const float p[3], double& px, double& py) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    SetPerspective(192, 192, 15.0, 0.1, 100.0);
    double proj[16], model[16];
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const double eye[3] = {-6 * view.frame.target[0], -6 * view.frame.target[1], -6 * view.frame.target[2]};
    ApplyViewMatrix(eye, view.frame);
    glTranslatef(-0.25f, -0.25f, -0.25f);
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glPopMatrix();
    double e[4], c[4];
    for (int r = 0; r < 4; ++r)
        e[r] = model[r] * p[0] + model[4 + r] * p[1] + model[8 + r] * p[2] + model[12 + r];
    for (int r = 0; r < 4; ++r)
        c[r] = proj[r] * e[0] + proj[4 + r] * e[1] + proj[8 + r] * e[2] + proj[12 + r] * e[3];
    px = (c[0] / c[3] * 0.5 + 0.5) * 192;
    py = (c[1] / c[3] * 0.5 + 0.5) * 192;
}

TEST_F(NavigatorPickTest, NavigatorArrowsLieWhereTheViewPutsThem) {
    struct Case {
        float target[3];
        float top[3];
        const char* why;
    } cases[] = {
        {{-1, -1, -1}, {-1, -1, 2}, "from the upper octant"},
        {{1, 0.3f, -0.5f}, {0.5f, 0, 1}, "turned"},
    };
    // Each arrow's head centre, and the colour it is drawn in.
    const float heads[3][3] = {{0.85f, 0, 0}, {0, 0.85f, 0}, {0, 0, 0.85f}};
    const unsigned char colours[3][3] = {{255, 25, 25}, {25, 255, 25}, {51, 51, 255}};
    std::unique_ptr<GLFrameBuffer> layer;
    GLFrameBuffer* first = nullptr;
    for (const Case& c : cases) {
        ViewState v;
        float right[3] = {c.target[1] * c.top[2] - c.target[2] * c.top[1],
                          c.target[2] * c.top[0] - c.target[0] * c.top[2],
                          c.target[0] * c.top[1] - c.target[1] * c.top[0]};
        v.frame = DirFrame::FromVectors(c.target, c.top, right);
        v.frame.Orthonormalize();
        DrawNavigatorLayer(layer, v);
        ASSERT_NE(layer, nullptr);
        if (!first) first = layer.get();
        EXPECT_EQ(layer.get(), first) << "the layer target is made once";
        EXPECT_EQ(layer->GetWidth(), 192);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, layer->GetFramebuffer());
        const auto image = glfixture::ReadRGBA(0, 0, 192, 192);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        for (int axis = 0; axis < 3; ++axis) {
            double x = 0, y = 0;
            ProjectTriadPoint(v, heads[axis], x, y);
            ASSERT_TRUE(x > 1 && x < 191 && y > 1 && y < 191) << c.why;
            const unsigned char* px = &image[(static_cast<size_t>(y) * 192 + static_cast<size_t>(x)) * 4];
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(px[k], colours[axis][k], 2) << c.why << ", axis " << axis << ", channel " << k;
        }
        // The corners stay clear.
        EXPECT_EQ(image[3], 0);
        EXPECT_EQ(image[(192 * 192 - 1) * 4 + 3], 0);
    }
    layer.reset();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(NavigatorPickTest, OverlayButtonTextureGoesWithItsCanvas) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    const unsigned char texel[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glBindTexture(GL_TEXTURE_2D, 0);
    {
        GLOverlayButton b;
        b.SetTexture(name);
        EXPECT_EQ(b.GetTexture(), name);
        b.Release(); // the canvas's close, context current
        EXPECT_EQ(b.GetTexture(), 0u);
        EXPECT_FALSE(glIsTexture(name));
    }

    // A button destroyed with no context current leaves GL alone.
    GLuint kept = 0;
    glGenTextures(1, &kept);
    glBindTexture(GL_TEXTURE_2D, kept);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glBindTexture(GL_TEXTURE_2D, 0);
    auto b = std::make_unique<GLOverlayButton>();
    b->SetTexture(kept);
    Display* display = glXGetCurrentDisplay();
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(glXMakeCurrent(display, 0L, nullptr));
    b.reset();
    ASSERT_TRUE(glfixture::MakeCurrent());
    EXPECT_TRUE(glIsTexture(kept));
    glDeleteTextures(1, &kept);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
