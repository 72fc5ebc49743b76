// Frames rendered through a camera, as saved by an output run of the 3D view:
// with "Follow=" on the view looks through the camera, and a saved frame
// takes the camera's field angle (widened for wide images), type, clip range
// and orthographic size; guides (camera frame and passepartout, a light's
// marker) never reach a saved image; the wide-camera parts take the first
// buffer size of the camera or of the view.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/image.h>

#include "common/tempdir.h"
#include "common/view3dfixture.h"
#include "mygl/clsimagesavering.h"
#include "filter/clsrenderoutputsettings.h"
#include "mygl/clswidecamera.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/object/clscamera.h"
#include "sceneobj/object/clscameraprop.h"

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    bool operator==(const Picture& o) const { return width == o.width && height == o.height && rgb == o.rgb; }
    const unsigned char* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    // Rows of the middle column that differ from the top-left (background) pixel.
    int ObjectRows() const {
        const unsigned char* bg = At(0, 0);
        int rows = 0;
        for (int y = 0; y < height; ++y) {
            const unsigned char* p = At(width / 2, y);
            if (std::abs(p[0] - bg[0]) + std::abs(p[1] - bg[1]) + std::abs(p[2] - bg[2]) > 24) ++rows;
        }
        return rows;
    }
};

class CameraOutputTest : public view3dfixture::View3DFrameTest {
protected:
    void SetUp() override {
        View3DFrameTest::SetUp();
        if (HasFatalFailure()) return;
        SceneObj_cls* found = gSceneObjCtrl->mRoot.FindByName("Camera");
        ASSERT_TRUE(found && found->IsClass("Camera_cls"));
        camera = static_cast<Camera_cls*>(found);
        // The camera on the -x axis looks along +x at the box's face at x = -1.
        Place(camera, -10, 0, 0);
        Place(gSceneObjCtrl->mRoot.FindByName("Box"), 0, 0, 0);
        // A light between them, in view, turned to shine along +x.
        light = gSceneObjCtrl->mRoot.FindByName("Initial Light");
        ASSERT_NE(light, nullptr);
        Place(light, -5, 1.0, 1.0);
        light->FindParamGroup("RotationEuler", "")->SetInitialValues(0, 0, 180, 0);
        camera->GetCameraProp().mPassepartout.SetValue("0");
        // The ground grid would cross the middle column.
        view->dispGrid.SetValue("0");
        // The user turns "Follow" on in the view's camera menu.
        wxCommandEvent follow(wxEVT_MENU, 6105);
        view->GetEventHandler()->ProcessEvent(follow);
        ASSERT_NE(view->follow.GetInt(), 0);
        view->SetActiveView();
        SetOutputSize(64, 64);
        out().mFileFormat.SetValue(wxString::FromUTF8(shots.Path("cam_%04d.png")));
        out().GetFileSequence().SetFileName(out().mFileFormat.GetValue(), 0);
    }
    void TearDown() override {
        if (gTimeCtrl) gTimeCtrl->mOutputMode = false;
        View3DFrameTest::TearDown();
    }
    static void Place(SceneObj_cls* o, double x, double y, double z) {
        ASSERT_NE(o, nullptr);
        o->FindParamGroup("Position", "")->SetInitialValues(x, y, z, 0);
        o->FindParamGroup("RotationEuler", "")->SetInitialValues(0, 0, 0, 0);
    }
    static RenderOutputSettings& out() { return *gRenderOutputSettings; }
    static void SetOutputSize(int w, int h) {
        out().mSizeIndex.SetValue("0");
        out().mWidth.SetValue(wxString::Format("%d", w));
        out().mHeight.SetValue(wxString::Format("%d", h));
    }
    void SetAngle(double degrees) {
        camera->GetCameraProp().FindParamGroup("AngleV")->SetInitialValues(degrees, 0, 0, 0);
    }
    // One frame of an output run drawn by the view and saved, read back.
    Picture OutputFrame() {
        RefreshView();
        canvas->SetGLContext();
        gTimeCtrl->mOutputMode = true;
        gTimeCtrl->mFrameDrawn = false;
        canvas->SetNeedsRender(true);
        canvas->DrawFrame();
        gTimeCtrl->mOutputMode = false;
        EXPECT_TRUE(gTimeCtrl->mFrameDrawn) << "the view captured no frame";
        gImageSaveRing->WaitAll();
        const std::string path = shots.Path("cam_0000.png");
        Picture p;
        wxImage image;
        if (!image.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG)) {
            ADD_FAILURE() << "no frame saved";
            return p;
        }
        std::remove(path.c_str());
        p.width = image.GetWidth();
        p.height = image.GetHeight();
        p.rgb.assign(image.GetData(), image.GetData() + static_cast<size_t>(p.width) * p.height * 3);
        return p;
    }

    testutil::TempDir shots;
    Camera_cls* camera = nullptr;
    SceneObj_cls* light = nullptr;
};

// The face of the box spans 2 units at distance 9: in a saved image it takes
// the share (1/9) / tan(angle / 2) of the height, whatever the image's width.
TEST_F(CameraOutputTest, TheCameraAngleDecidesTheFraming) {
    const struct {
        double angle;
        int width, height;
    } cases[] = {{20, 64, 64}, {80, 64, 64}, {40, 128, 64}, {40, 64, 64}};
    for (const auto& c : cases) {
        SetOutputSize(c.width, c.height);
        SetAngle(c.angle);
        const Picture p = OutputFrame();
        ASSERT_EQ(p.width, c.width);
        const double expected = c.height * (1.0 / 9.0) / std::tan(c.angle * 3.14159 / 180.0 / 2.0);
        EXPECT_NEAR(p.ObjectRows(), expected, 2.5)
            << "angle " << c.angle << ", " << c.width << " x " << c.height;
    }
}

TEST_F(CameraOutputTest, TheCameraClipRangeAndOrthographicSizeHold) {
    SetAngle(40);
    ASSERT_GT(OutputFrame().ObjectRows(), 10);
    // The box lies 9 to 11 units away: beyond a far distance of 5.
    camera->GetCameraProp().FindParamGroup("Clip Min/Max")->SetInitialValues(0.1, 5, 0, 0);
    EXPECT_EQ(OutputFrame().ObjectRows(), 0) << "the camera's far distance clips the box";
    camera->GetCameraProp().FindParamGroup("Clip Min/Max")->SetInitialValues(0.1, 100, 0, 0);

    camera->mType.SetValue("1"); // "Orthographic"
    for (double size : {2.0, 4.0}) {
        camera->GetCameraProp().mSizeOrthoV.SetValue(wxString::FromCDouble(size));
        EXPECT_NEAR(OutputFrame().ObjectRows(), 64 * 1.0 / size, 2.5) << "half height " << size;
    }
}

TEST_F(CameraOutputTest, GuidesStayOutOfSavedFrames) {
    SetAngle(40);
    view->dispGuideObj.SetValue("0");
    view->dispLightCam.SetValue("0");
    const Picture plain = OutputFrame();
    ASSERT_GT(plain.ObjectRows(), 10);
    // Guides on: the passepartout of the camera frame and the light's marker.
    view->dispGuideObj.SetValue("1");
    view->dispLightCam.SetValue("1");
    camera->GetCameraProp().mPassepartout.SetValue("1");
    for (const char* lock : {"0", "1"}) {
        view->lockToCamera.SetValue(lock);
        EXPECT_TRUE(OutputFrame() == plain) << "guides in a saved frame, LockToCamer=" << lock;
    }
}

TEST_F(CameraOutputTest, WidePartsTakeTheFirstBufferSizeOfTheCameraOrOfTheView) {
    WideCamera& wide = *gWideCamera;
    const struct {
        const char* what;
        bool follow;
        const char* viewIndex;
        const char* cameraIndex;
        int side;
    } cases[] = {
        {"the view's index 0", false, "0", "1", 256},
        {"the view's index 1", false, "1", "0", 512},
        {"the camera's index 1", true, "0", "1", 512},
        {"the camera's index outside the table", true, "1", "12", 256},
    };
    view->wideCameraType.SetValue("2"); // "Fisheye4"
    camera->mType.SetValue("2");
    for (const auto& c : cases) {
        view->follow.SetValue(c.follow ? "1" : "0");
        view->firstBufSizeIdx.SetValue(c.viewIndex);
        camera->GetCameraProp().mBufSizeIdx.SetValue(c.cameraIndex);
        RefreshView();
        canvas->SetGLContext();
        canvas->SetNeedsRender(true);
        canvas->DrawFrame();
        ASSERT_NE(wide.GetPart(0), nullptr) << c.what;
        EXPECT_EQ(wide.GetPart(0)->GetWidth(), c.side) << c.what;
    }
}

} // namespace
