// The scene draw with a real GL context: what the draw order decides on the
// screen, the GL lights that lights set up, the camera guide, and a pick by
// GL selection resolved through the pick table.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "app/clsmaincontroller.h"
#include "common/flatsquare.h"
#include "common/glfixture.h"
#include "common/glreadback.h"
#include "common/glscenefixture.h"
#include "mygl/clspicknametable.h"
#include "misc/clsglobalobjects.h"
#include "mygl/clsglrelease.h"
#include "mygl/clsglframebuffer.h"
#include "mygl/clsmeshbuilders.h"
#include "mygl/clsviewstate.h"
#include "param/clsattribute.h"
#include "param/clsparamgroup.h"
#include "sceneobj/clsdrawpass.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/object/clscamera.h"
#include "sceneobj/object/clslightsource.h"
#include "sceneobj/object/clsprimitive.h"

namespace {

constexpr int kSize = 64;
constexpr double kHalf = 4.0; // the view shows -4..4 in x and y

class SceneDrawGLTest : public glfixture::GLSceneTest {
protected:
    void SetUp() override {
        GLSceneTest::SetUp();
        ASSERT_TRUE(target.MakeFBO(true, false));
    }

    template <class T> T* Add(std::unique_ptr<T> o, double x, double y) {
        o->FindParamGroup("Position", "")->SetInitialValues(x, y, 0, 0);
        o->FindParamGroup("RotationEuler", "")->SetInitialValues(0, 0, 0, 0);
        return gSceneObjCtrl->mRoot.AppendChild(std::move(o));
    }

    // Looks down the z axis from (0, 0, 10) at the square -4..4 (or at the
    // given window), lighting off, white.
    void SetView(double x0 = -kHalf, double x1 = kHalf, double y0 = -kHalf, double y1 = kHalf) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(x0, x1, y0, y1, 1, 30);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslated(0, 0, -10);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glColor4f(1, 1, 1, 1);
    }
    void Draw(bool gizmo = false) {
        lightCounter = GL_LIGHT0;
        DrawPass pass;
        pass.lightCounter = &lightCounter;
        pass.gizmo = gizmo;
        ViewState view;
        view.position[2] = 10;
        gSceneObjCtrl->GLDraw(pass, view, view, table);
    }
    // Draws the scene into the target and reads it back.
    std::vector<unsigned char> Render(bool gizmo = false) {
        glClearColor(0, 0, 0, 0);
        std::vector<unsigned char> px = glfixture::RenderAndRead(target, [&] {
            SetView();
            Draw(gizmo);
        });
        return px;
    }
    static const unsigned char* At(const std::vector<unsigned char>& px, double x, double y) {
        const int ix = static_cast<int>((x + kHalf) / (2 * kHalf) * kSize);
        const int iy = static_cast<int>((y + kHalf) / (2 * kHalf) * kSize);
        return &px[(static_cast<size_t>(iy) * kSize + ix) * 4];
    }
    // Pixels that are not black in the world rectangle.
    static int Lit(const std::vector<unsigned char>& px, double x0, double x1, double y0, double y1) {
        int n = 0;
        for (double y = y0; y < y1; y += kHalf / kSize)
            for (double x = x0; x < x1; x += kHalf / kSize) {
                const unsigned char* p = At(px, x, y);
                if (p[0] || p[1] || p[2]) ++n;
            }
        return n;
    }

    GLFrameBuffer target{kSize, kSize, nullptr, ""};
    PickNameTable table;
    int lightCounter = GL_LIGHT0;
};

// Two squares in one plane: with the depth test the one drawn first keeps
// the overlap, and of two objects of one kind the farther is drawn first.
TEST_F(SceneDrawGLTest, FartherSquareIsDrawnFirstAndKeepsTheOverlap) {
    auto* red = Add(std::make_unique<testutil::FlatSquare>(&gSceneObjCtrl->mRoot, "Red", 1, 0, 0), 0, 0);
    auto* green =
        Add(std::make_unique<testutil::FlatSquare>(&gSceneObjCtrl->mRoot, "Green", 0, 1, 0), 0.5, 0);
    // The eye is at (0, 0, 10): green is farther.
    auto px = Render();
    EXPECT_EQ(At(px, 0.25, 0)[1], 255);
    EXPECT_EQ(At(px, 0.25, 0)[0], 0);
    EXPECT_EQ(At(px, -0.75, 0)[0], 255); // red alone
    EXPECT_EQ(table.pickedObjects[0], green);

    red->FindParamGroup("Position", "")->SetInitialValues(0.5, 0, 0, 0);
    green->FindParamGroup("Position", "")->SetInitialValues(0, 0, 0, 0);
    px = Render();
    EXPECT_EQ(At(px, 0.25, 0)[0], 255);
    EXPECT_EQ(At(px, 0.25, 0)[1], 0);
    EXPECT_EQ(table.pickedObjects[0], red);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SceneDrawGLTest, PrimitivesAndCameraGuide) {
    Add(std::make_unique<Primitive_cls>(&gSceneObjCtrl->mRoot, "Box", "Box"), -2, 0);
    auto* hidden = Add(std::make_unique<Primitive_cls>(&gSceneObjCtrl->mRoot, "Sphere", "Hidden"), 2, -2);
    hidden->mVisible.SetValue("0");
    auto* xray = Add(std::make_unique<Primitive_cls>(&gSceneObjCtrl->mRoot, "Cylinder", "XRay"), 2, 2);
    xray->mXRay.SetValue("1");
    auto* cam = Add(std::make_unique<Camera_cls>(&gSceneObjCtrl->mRoot, "Cam"), 0, -2.5);

    auto px = Render(true);
    EXPECT_EQ(At(px, -2, 0)[0], 255); // the box, lit through its material
    EXPECT_EQ(Lit(px, 1, 3, -3, -1), 0);
    EXPECT_GT(At(px, 2, 2)[0], 240); // the X-ray cylinder, lit through its material in the X-ray pass
    // The guide box and the perspective gizmo around the camera.
    const int guide = Lit(px, -0.5, 1.5, -3.2, -1.8);
    EXPECT_GT(guide, 4);
    EXPECT_EQ(Lit(Render(false), -0.5, 1.5, -3.2, -1.8), 0);
    cam->mViewThrough = 1;
    EXPECT_EQ(Lit(Render(true), -0.5, 1.5, -3.2, -1.8), 0);
    // A type without a gizmo shape keeps the guide box only.
    cam->mViewThrough = 0;
    cam->mType.SetValue("5");
    const int boxOnly = Lit(Render(true), -0.5, 1.5, -3.2, -1.8);
    EXPECT_GT(boxOnly, 0);
    EXPECT_LT(boxOnly, guide);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// An array copy draws the primitive again at each copy's offset.
TEST_F(SceneDrawGLTest, ArrayCopiesAreDrawnAtTheirOffsets) {
    auto* box = Add(std::make_unique<Primitive_cls>(&gSceneObjCtrl->mRoot, "Box", "Box"), -2, 0);
    box->AddModifier("ArrayCopy_cls", "ArrayCopy");
    Attribute_cls* copy = box->FindAttributeByName("ArrayCopy", 0);
    ASSERT_NE(copy, nullptr);
    copy->FindItem("Coord=")->SetValue("1");
    copy->FindParamGroup("X Min/Max")->SetInitialValues(0, 3, 0, 0);
    auto px = Render();
    for (double x : {-2.0, 0.0, 2.0})
        EXPECT_EQ(At(px, x, 0)[0], 255) << x;
    EXPECT_EQ(Lit(px, 3.5, 3.9, -0.2, 0.2), 0);
    EXPECT_EQ(Lit(px, -2, 2, 2.5, 3.5), 0);
    // Switched off: the box alone.
    copy->FindItem("Validity=")->SetValue("0");
    px = Render();
    EXPECT_EQ(At(px, -2, 0)[0], 255);
    EXPECT_EQ(Lit(px, -0.1, 0.1, -0.1, 0.1), 0);
    EXPECT_EQ(Lit(px, 1.9, 2.1, -0.1, 0.1), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SceneDrawGLTest, LightsSetUpGLLightsInTheirPlaces) {
    Add(std::make_unique<LightSource_cls>(&gSceneObjCtrl->mRoot, "PointLight", "Point"), 5, 5)
        ->FindParamGroup("Position", "")
        ->SetInitialValues(5, 5, 5, 0);
    auto* parallel =
        Add(std::make_unique<LightSource_cls>(&gSceneObjCtrl->mRoot, "ParallelLight", "Sun"), 1, 1);
    auto* off = Add(std::make_unique<LightSource_cls>(&gSceneObjCtrl->mRoot, "PointLight", "Off"), 0, 0);
    off->mValid.SetValue("0");
    (void)parallel;
    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT);
    for (int i = 0; i < 3; ++i)
        glDisable(GL_LIGHT0 + i);
    SetView();
    Draw();
    EXPECT_EQ(lightCounter, GL_LIGHT0 + 2);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT2));
    // Positions are kept in eye space: the point light's world place seen
    // from the eye at (0, 0, 10); the parallel light's direction.
    GLfloat p[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, p);
    EXPECT_FLOAT_EQ(p[0], 5);
    EXPECT_FLOAT_EQ(p[1], 5);
    EXPECT_FLOAT_EQ(p[2], -5);
    EXPECT_FLOAT_EQ(p[3], 1);
    glGetLightfv(GL_LIGHT1, GL_POSITION, p);
    EXPECT_FLOAT_EQ(p[0], 1);
    EXPECT_FLOAT_EQ(p[3], 0);
    glPopAttrib();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A pick render: GL selection in a small window around a point; the name
// of the last hit record found in the pick table is the object there.
TEST_F(SceneDrawGLTest, PickByNameThroughTheTable) {
    auto* left = Add(std::make_unique<Primitive_cls>(&gSceneObjCtrl->mRoot, "Box", "Left"), -2, 0);
    auto* right = Add(std::make_unique<Primitive_cls>(&gSceneObjCtrl->mRoot, "Sphere", "Right"), 2, 0);
    Add(std::make_unique<LightSource_cls>(&gSceneObjCtrl->mRoot, "PointLight", "Light"), 2, 0);
    auto pick = [&](double x, double y) -> SceneObj_cls* {
        glSelectBuffer(PickNameTable::kSelectBufferSize, table.selectBuffer);
        glRenderMode(GL_SELECT);
        glInitNames();
        SetView(x - 0.05, x + 0.05, y - 0.05, y + 0.05);
        Draw();
        const GLint hits = glRenderMode(GL_RENDER);
        EXPECT_GE(hits, 0);
        const GLuint* r = table.selectBuffer;
        GLuint last = 0xFFFFFFFFu;
        for (GLint h = 0; h < hits; ++h) {
            EXPECT_EQ(r[0], 1u); // one name per drawing
            last = r[3];
            r += 3 + r[0];
        }
        return hits > 0 ? table.ObjectAt(last) : nullptr;
    };
    EXPECT_EQ(pick(2, 0.3), right);
    EXPECT_EQ(pick(-2.5, -0.5), left);
    EXPECT_EQ(pick(0, 3), nullptr);
    // An X-ray object is hit through the name of its X-ray drawing.
    right->mXRay.SetValue("1");
    EXPECT_EQ(pick(2, 0.3), right);
    left->mVisible.SetValue("0");
    EXPECT_EQ(pick(-2.5, -0.5), nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SceneDrawGLTest, EmptySceneLeavesTheDepthTestOn) {
    SetView();
    glDisable(GL_DEPTH_TEST);
    Draw();
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
