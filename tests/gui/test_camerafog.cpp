// Fog and cameras in real frames under Xvfb: the fog colour handed to GL for
// light passes, a plane receding into fog, the fog-coloured background, and
// the frame a view bound to a camera draws over its picture.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "app/clsmaincontroller.h"
#include "common/canvasfixture.h"
#include "common/glfixture.h"
#include "glcanvas/clsglcanvas.h"
#include "misc/clsglobalobjects.h"
#include "mygl/clsglrelease.h"
#include "mygl/clsmeshbuilders.h"
#include "param/clscolorprovider.h"
#include "param/clsparamgroup.h"
#include "sceneobj/clslightpassstate.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/object/clscamera.h"
#include "sceneobj/object/clscameraprop.h"
#include "sceneobj/object/clsfogprop.h"
#include "sceneobj/object/clsprimitive.h"
#include "sceneobj/object/clsworld.h"

namespace {

using Image = std::vector<unsigned char>;

class CameraFogTest : public glfixture::CanvasTest {
protected:
    void SetUp() override {
        CanvasTest::SetUp();
        world = static_cast<World_cls*>(gSceneObjCtrl->mRoot.FindByName("World"));
        camera = static_cast<Camera_cls*>(gSceneObjCtrl->mRoot.FindByName("Camera"));
        ASSERT_NE(world, nullptr);
        ASSERT_NE(camera, nullptr);
    }
    void TearDown() override {
        gLightPassState->passCount = 1;
        if (canvas) canvas->SetGLContext();
        glDisable(GL_FOG);
        CanvasTest::TearDown();
    }
    static int Distance(const Image& px, size_t i, const int rgb[3]) {
        return std::abs(px[i] - rgb[0]) + std::abs(px[i + 1] - rgb[1]) + std::abs(px[i + 2] - rgb[2]);
    }

    World_cls* world = nullptr;
    Camera_cls* camera = nullptr;
};

TEST_F(CameraFogTest, FogColourIsSharedOutOverTheLightPasses) {
    FogProp_cls& fog = world->GetFogProp();
    fog.FindParamGroup("FogColor")->SetInitialValues(0.9, 0.6, 0.3, 0);
    const struct {
        const char* what;
        int passes;
        float expected[3];
    } cases[] = {
        {"three shadow lights: four passes", 4, {0.3f, 0.2f, 0.1f}},
        {"one shadow light: two passes", 2, {0.9f, 0.6f, 0.3f}},
        {"no light passes", 1, {0.9f, 0.6f, 0.3f}},
    };
    fog.mFogType.SetValue("2");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gLightPassState->passCount = c.passes;
        glDisable(GL_FOG);
        world->ApplyFog();
        EXPECT_TRUE(glIsEnabled(GL_FOG));
        GLfloat colour[4] = {0, 0, 0, 0};
        glGetFloatv(GL_FOG_COLOR, colour);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(colour[k], c.expected[k], 1e-6) << k;
        EXPECT_FLOAT_EQ(colour[3], 1.0f);
    }
    // No fog leaves GL as it was.
    fog.mFogType.SetValue("0");
    glDisable(GL_FOG);
    const GLfloat marker[4] = {0.125f, 0.25f, 0.5f, 1.0f};
    glFogfv(GL_FOG_COLOR, marker);
    world->ApplyFog();
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    GLfloat colour[4];
    glGetFloatv(GL_FOG_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.125f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A wide floor seen from above at a slant: its far part, near the top of its
// image, fades into a red fog; without fog it stays far from red.
TEST_F(CameraFogTest, APlaneRecedingIntoFogFadesToTheFogColour) {
    ParentObj_cls* root = &gSceneObjCtrl->mRoot;
    root->DeleteChildren();
    root->AppendChild(std::make_unique<World_cls>(root, "World"));
    world = static_cast<World_cls*>(root->FindByName("World"));
    auto plane = std::make_unique<Primitive_cls>(root, "Plane", "Floor");
    plane->FindParamGroup("Scale", "")->SetInitialValues(60, 60, 1, 0);
    root->AppendChild(std::move(plane));
    const Image clear = Render();
    FogProp_cls& fog = world->GetFogProp();
    fog.mFogType.SetValue("3"); // LINEAR
    fog.FindParamGroup("FogColor")->SetInitialValues(1, 0, 0, 0);
    fog.FindParamGroup("Distance")->SetInitialValues(5, 45, 0, 0);
    const Image fogged = Render();

    const std::vector<float> bg = gColorProvider->GetColourRGBA("GLBG", false);
    const int background[3] = {static_cast<int>(std::lround(bg[0] * 255)),
                               static_cast<int>(std::lround(bg[1] * 255)),
                               static_cast<int>(std::lround(bg[2] * 255))};
    const int red[3] = {255, 0, 0};
    // Rows of the plane along the middle column, bottom (near) to top (far).
    const int side = Side();
    std::vector<int> planeRows;
    for (int y = 0; y < side; ++y)
        if (Distance(clear, (static_cast<size_t>(y) * side + side / 2) * 4, background) > 6)
            planeRows.push_back(y);
    ASSERT_GT(planeRows.size(), 40u) << "the plane fills part of the view";
    auto at = [&](const Image&, int y) { return (static_cast<size_t>(y) * side + side / 2) * 4; };
    const int nearRow = planeRows.front() + 2, farRow = planeRows.back() - 2;
    EXPECT_LT(Distance(fogged, at(fogged, farRow), red), 40) << "the far plane is fog";
    EXPECT_GT(Distance(clear, at(clear, farRow), red), 200) << "without fog it is not red";
    EXPECT_GT(Distance(fogged, at(fogged, nearRow), red), Distance(fogged, at(fogged, farRow), red) + 100)
        << "the near plane keeps more of its own colour";
    // Fading is monotone up the plane (within rounding).
    int previous = 10000;
    for (size_t k = 2; k + 2 < planeRows.size(); k += 8) {
        const int d = Distance(fogged, at(fogged, planeRows[k]), red);
        EXPECT_LE(d, previous + 3) << planeRows[k];
        previous = d;
    }
    // The background is left alone unless the world overwrites it.
    root->FindByName("Floor")->FindItem("Visible=")->SetValue("0");
    const Image empty = Render();
    EXPECT_EQ(Distance(empty, 0, background), 0);
    fog.mFogOverwrite.SetValue("1");
    const Image overwritten = Render();
    EXPECT_LE(Distance(overwritten, 0, red), 1);
}

// Looking through a camera with a narrower angle than the view: the bands
// above and below its frame are darkened by half, the inside is untouched,
// and the camera's own gizmo is never drawn into its own view.
TEST_F(CameraFogTest, ABoundCameraDrawsItsFrameAndPassepartout) {
    canvas->Settings().lockToCamera = true;
    canvas->Settings().camera = "Camera";
    canvas->Settings().viewAngle = 30;
    camera->GetCameraProp().FindParamGroup("AngleV")->SetInitialValues(20, 0, 0, 0);
    camera->GetCameraProp().mPassepartout.SetValue("0");
    const Image plain = Render();
    camera->GetCameraProp().mPassepartout.SetValue("1");
    const Image framed = Render();
    EXPECT_EQ(camera->mViewThrough, 0) << "cleared after the frame";

    const int side = Side();
    // The frame's half height over the view's half extent, in rows from the centre.
    const double b = std::tan(10 * 3.14159 / 180), c = std::tan(15 * 3.14159 / 180);
    const int frameRows = static_cast<int>(side / 2 * b / c);
    auto sumRow = [&](const Image& px, int y) {
        long s = 0;
        for (int x = side / 4; x < 3 * side / 4; ++x) {
            const size_t i = (static_cast<size_t>(y) * side + x) * 4;
            s += px[i] + px[i + 1] + px[i + 2];
        }
        return s;
    };
    for (int y : {2, side - 3}) {
        SCOPED_TRACE(y);
        const long before = sumRow(plain, y), after = sumRow(framed, y);
        ASSERT_GT(before, 0);
        EXPECT_NEAR(static_cast<double>(after), before * 0.5, before * 0.03) << "band darkened by half";
    }
    EXPECT_EQ(sumRow(framed, side / 2), sumRow(plain, side / 2)) << "inside the frame untouched";
    // The frame line in green just inside each band.
    int green = 0;
    for (int y : {side / 2 - frameRows, side / 2 + frameRows})
        for (int dy = -2; dy <= 2; ++dy)
            for (int x = side / 4; x < 3 * side / 4; ++x) {
                const size_t i = (static_cast<size_t>(y + dy) * side + x) * 4;
                green += framed[i + 1] > framed[i] + 60 && framed[i + 1] > framed[i + 2] + 60;
            }
    EXPECT_GT(green, side / 2) << "both frame lines";

    // Bound, the camera's own gizmo never shows; unbound, it does. The light's
    // marker is hidden, so the camera's gizmo is the only one.
    ASSERT_NE(gSceneObjCtrl->mRoot.FindByName("Initial Light"), nullptr);
    gSceneObjCtrl->mRoot.FindByName("Initial Light")->FindItem("Visible=")->SetValue("0");
    camera->GetCameraProp().mPassepartout.SetValue("0");
    for (bool bound : {true, false}) {
        SCOPED_TRACE(bound ? "bound" : "another view");
        canvas->Settings().lockToCamera = bound;
        // The other view looks straight at the camera.
        for (int k = 0; k < 3; ++k)
            canvas->Settings().pivotPos[k] = k == 2 ? 5 : -5;
        canvas->Settings().dispLightCam = true;
        const Image gizmos = Render();
        canvas->Settings().dispLightCam = false;
        const Image none = Render();
        EXPECT_EQ(gizmos == none, bound);
    }
}

} // namespace
