// Cameras and the world: aspect and frustum, focal-blur jitter and focus
// distance, the stereo eye shift, refused field values, the fog mode code and
// the round trip of every camera and world setting through project text.
#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "common/globalsfixture.h"
#include "common/logcapture.h"
#include "core/clsundohistory.h"
#include "filter/clsrenderoutputsettings.h"
#include "fileio/clsprojectreader.h"
#include "fileio/clsprojectwriter.h"
#include "mygl/clsjittertable.h"
#include "mygl/clsviewstate.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/object/clscamera.h"
#include "sceneobj/object/clscameraprop.h"
#include "sceneobj/object/clsfocalblurprop.h"
#include "sceneobj/object/clsfogprop.h"
#include "sceneobj/object/clsisosurfprop.h"
#include "sceneobj/object/clsrenderprop.h"
#include "sceneobj/object/clsstereoprop.h"
#include "sceneobj/object/clsstreamlineprop.h"
#include "sceneobj/object/clsworld.h"

namespace {

// The five digits matter to the expected values. At the 120 degree cap the tangent has slope 4, so
// a full-precision pi here would move the expected half height by about 3.5e-6, past the 1e-6
// tolerance of the frustum test.
constexpr double kPi = 3.14159;

// Each test starts from the scene the base fixture leaves behind and edits the camera and world
// found there. Both pointers are plain references into the scene tree, so a test that clears the
// scene must look its objects up again.
class CameraTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        // The cast itself checks nothing. The null test has to come before IsClass, which is
        // called through the pointer, and a failed ASSERT in SetUp keeps the test body from
        // running on a wrong object.
        camera = static_cast<Camera_cls*>(gSceneObjCtrl->mRoot.FindByName("Camera"));
        ASSERT_NE(camera, nullptr);
        ASSERT_TRUE(camera->IsClass("Camera_cls"));
        world = static_cast<World_cls*>(gSceneObjCtrl->mRoot.FindByName("World"));
        ASSERT_NE(world, nullptr);
        ASSERT_TRUE(world->IsClass("World_cls"));
    }
    // An eye at (1, 2, 3) looking along +Y with +Z up.
    static ViewState Eye() {
        // The three axes are unit vectors at right angles, with right = target x top. A shift
        // along right therefore shows up only in x and a shift along top only in z, which the
        // jitter and stereo checks rely on.
        ViewState v;
        v.position[0] = 1;
        v.position[1] = 2;
        v.position[2] = 3;
        v.frame.target[0] = 0, v.frame.target[1] = 1, v.frame.target[2] = 0;
        v.frame.top[0] = 0, v.frame.top[1] = 0, v.frame.top[2] = 1;
        v.frame.right[0] = 1, v.frame.right[1] = 0, v.frame.right[2] = 0;
        return v;
    }
    // Compares position, target and top, but not right, so a change to the right vector alone
    // would go unnoticed here.
    static void ExpectSame(const ViewState& a, const ViewState& b) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_DOUBLE_EQ(a.position[k], b.position[k]) << k;
            EXPECT_DOUBLE_EQ(a.frame.target[k], b.frame.target[k]) << k;
            EXPECT_DOUBLE_EQ(a.frame.top[k], b.frame.top[k]) << k;
        }
    }
    Camera_cls* camera = nullptr;
    World_cls* world = nullptr;
};

TEST_F(CameraTest, AspectFollowsTheOutputSizeOrTheCamerasOwnSize) {
    // The second row never sets the camera's own size and so depends on its defaults of 640 x 480:
    // the ratio is 1.333, against 1.778 from the output size.
    const struct {
        const char* what;
        const char* overwrite;
        const char* outW;
        const char* outH;
        double expected;
    } cases[] = {
        {"output 640 x 360", "0", "640", "360", 640.0 / 360.0},
        {"own 640 x 480 overrides the output", "1", "640", "360", 640.0 / 480.0},
        {"an output height of 0 is read as 1, the least size", "0", "640", "0", 640.0},
    };
    // All rows work on the same camera and output settings, so each one sets all three inputs and
    // leaves nothing over from the row before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        camera->GetCameraProp().mOverwriteGeometry.SetValue(c.overwrite);
        gRenderOutputSettings->mWidth.SetValue(c.outW);
        gRenderOutputSettings->mHeight.SetValue(c.outH);
        EXPECT_FLOAT_EQ(camera->GetAspectRatio(), static_cast<float>(c.expected));
    }
}

TEST_F(CameraTest, FrustumHalfSizeComesFromTheAngleCappedAt120ForPerspectiveOnly) {
    gRenderOutputSettings->mWidth.SetValue("640");
    gRenderOutputSettings->mHeight.SetValue("360");
    const float aspect = 640.0f / 360.0f;
    const struct {
        const char* what;
        const char* type;
        double angle;
        float halfHeight; // -1: (-1, -1)
    } cases[] = {
        {"default 35 degrees", "0", 35, static_cast<float>(std::tan(35 * kPi / 180 * 0.5))},
        {"150 degrees is capped at 120", "0", 150, static_cast<float>(std::tan(120 * kPi / 180 * 0.5))},
        {"orthographic", "1", 35, -1},
        {"fisheye", "2", 35, -1},
        {"equirectangular", "6", 150, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        camera->mType.SetValue(c.type);
        // The angle goes into the parameter group, not into the text field mAngleV, because the
        // field only mirrors the group.
        camera->GetCameraProp().FindParamGroup("AngleV")->SetInitialValues(c.angle, 0, 0, 0);
        const std::array<float, 2> half = camera->GetFrustumHalfSize();
        // For the other projections both halves are exactly -1, a marker and not a size, so they
        // are compared without tolerance and the tangent checks are skipped.
        if (c.halfHeight < 0) {
            EXPECT_EQ(half[0], -1.0f);
            EXPECT_EQ(half[1], -1.0f);
            continue;
        }
        EXPECT_NEAR(half[1], c.halfHeight, 1e-6);
        // The half width is the half height times the aspect. At the cap that is 1.732 x 1.778 =
        // 3.08, and the tolerance is wider because the scaling also enlarges the rounding error.
        EXPECT_NEAR(half[0], aspect * c.halfHeight, 1e-5);
    }
    // The wide-angle getters see the full angle.
    EXPECT_DOUBLE_EQ(camera->GetFieldAngle(0), 150.0);
}

TEST_F(CameraTest, ZeroOrNonFiniteFieldValuesAreRefusedAndTheFieldKeepsItsValue) {
    CameraProp_cls& p = camera->GetCameraProp();
    // Row order matters at the end: the last row leaves 300 as the latest accepted height, and the
    // aspect check after the loop counts on it.
    const struct {
        const char* what;
        ConfItem* item;
        const char* typed;
        bool refused;
    } cases[] = {
        {"angle 0", &p.mAngleV, "0", true},
        {"angle NaN", &p.mAngleV, "nan", true},
        {"size infinite", &p.mSizeOrthoV, "inf", true},
        {"size minus zero", &p.mSizeOrthoV, "-0", true},
        {"width 0", &p.mWidth, "0", true},
        {"height not a number", &p.mHeight, "tall", true},
        {"a usable angle", &p.mAngleV, "50", false},
        {"a usable height", &p.mHeight, "300", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each row, since the accepted rows change what a later refusal would have
        // to restore.
        const wxString before = c.item->mValue;
        testutil::LogCapture log;
        c.item->SetValue(c.typed);
        // SetValue stores whatever was typed. It is this call that puts the earlier value back,
        // returns true if it had to, and writes the one log record counted below.
        EXPECT_EQ(p.KeepUsableFields(), c.refused);
        EXPECT_EQ(c.item->mValue, c.refused ? before : wxString(c.typed));
        EXPECT_EQ(log.Count("refused"), c.refused ? 1 : 0);
    }
    // With a refused height in place the aspect stays finite.
    p.mOverwriteGeometry.SetValue("1");
    // KeepUsableFields is not called after this edit, so the expected 640 / 300 = 2.133 shows that
    // the aspect getter itself falls back on the last accepted height.
    p.mHeight.SetValue("0");
    EXPECT_FLOAT_EQ(camera->GetAspectRatio(), 640.0f / 300.0f);
}

TEST_F(CameraTest, FocusDistanceByFocusType) {
    FocalBlurProp_cls& blur = camera->GetFocalBlurProp();
    StereoProp_cls& stereo = camera->GetStereoProp();
    // A target object three units from the eye.
    SceneObj_cls* box = gSceneObjCtrl->mRoot.FindByName("Box");
    ASSERT_NE(box, nullptr);
    // The box differs from the eye at (1, 2, 3) only in y, so the distance is 5 - 2 = 3.
    box->FindParamGroup("Position", "")->SetInitialValues(1, 5, 3, 0);
    const ViewState eye = Eye();
    // Distance of the eye from the world origin, sqrt(14) or about 3.742. It is also what an
    // object name that cannot be found must give.
    const double fromOrigin = std::sqrt(1.0 + 4.0 + 9.0);
    const struct {
        const char* what;
        const char* type;
        const char* object;
        const char* stereoType;
        const char* toe;
        double expected;
    } cases[] = {
        {"numerical", "0", "None", "0", "0.5", 10.0},
        {"origin", "1", "None", "0", "0.5", fromOrigin},
        {"object found", "2", "Box", "0", "0.5", 3.0},
        {"object missing falls back to the origin", "2", "None", "0", "0.5", fromOrigin},
        {"stereo focus without toe-in", "3", "None", "1", "0.5", 10000000.0},
        {"stereo focus with toe angle 0", "3", "None", "2", "0", 10000000.0},
        {"stereo focus, toe-in 0.5", "3", "None", "2", "0.5", 0.05 / std::atan(0.5 * kPi / 360.0)},
    };
    // Every row sets all four fields, because the focus type decides which of the others count and
    // a leftover value could hide a wrong choice.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        blur.mFocusType.SetValue(c.type);
        blur.mFocusObj.SetValue(c.object);
        stereo.mStereoType.SetValue(c.stereoType);
        stereo.mToeAngle.SetValue(c.toe);
        // The tolerance is relative, as the expected distances run from 3 up to 10000000, where
        // the eyes' axes are parallel and never meet.
        EXPECT_NEAR(blur.GetFocusDistance(eye, 0), c.expected, c.expected * 1e-6);
    }
    // This calls no camera code. It pins the table's formula to a number worked by hand: half of
    // 0.5 degrees is 0.004363 radians, and 0.05 / 0.004363 is about 11.459.
    EXPECT_NEAR(0.05 / std::atan(0.5 * kPi / 360.0), 11.459, 1e-3);
}

TEST_F(CameraTest, FocalBlurJittersTheEyeAroundTheFocusPoint) {
    FocalBlurProp_cls& blur = camera->GetFocalBlurProp();
    blur.mFocalBlur.SetValue("1");
    blur.FindParamGroup("Size")->SetInitialValues(0.4, 0, 0, 0);
    blur.FindParamGroup("Distance")->SetInitialValues(8, 0, 0, 0);
    ASSERT_NE(gJitterTable, nullptr);
    // Samples count from 1 while the table is indexed from 0, so 1 and 256 reach its entries 0 and
    // 255.
    for (int n : {1, 2, 100, 256}) {
        SCOPED_TRACE(n);
        ViewState eye = Eye();
        blur.JitterEye(eye, n, 0);
        // Taking 0.5 off centres the table value before it is scaled by the blur size. An entry of
        // 0.75 gives 0.25 x 0.4 = 0.1, which moves the eye from x = 1 to x = 0.9.
        const float jx = (gJitterTable->x[n - 1] - 0.5f) * 0.4f;
        const float jy = (gJitterTable->y[n - 1] - 0.5f) * 0.4f;
        // Shifted against right and top by the table's offsets.
        EXPECT_NEAR(eye.position[0], 1 - jx, 1e-6);
        EXPECT_NEAR(eye.position[1], 2, 1e-6);
        EXPECT_NEAR(eye.position[2], 3 - jy, 1e-6);
        // ... and turned so that the focus point stays on the view axis.
        const double focus[3] = {1, 2 + 8, 3};
        // The expected view direction is the unit vector from the shifted eye to the unshifted
        // focus point, 8 units ahead of the original eye.
        double d[3], len = 0;
        for (int k = 0; k < 3; ++k) {
            d[k] = focus[k] - eye.position[k];
            len += d[k] * d[k];
        }
        len = std::sqrt(len);
        // A shift of 0.1 at distance 8 tilts the target by about 0.0125, so a tolerance of 2e-4
        // still tells a turned eye from one that was only moved.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(eye.frame.target[k], d[k] / len, 2e-4) << k;
    }
    // Samples wrap after 256; sample 0 and blur off leave the eye alone.
    ViewState first = Eye(), wrapped = Eye();
    blur.JitterEye(first, 1, 0);
    // Sample 257 must use table entry 0 again, just as sample 1 does.
    blur.JitterEye(wrapped, 257, 0);
    ExpectSame(first, wrapped);
    ViewState none = Eye();
    blur.JitterEye(none, 0, 0);
    ExpectSame(none, Eye());
    // The next call passes sample 5, not 0, so that only the switch can be what leaves the eye
    // alone.
    blur.mFocalBlur.SetValue("0");
    blur.JitterEye(none, 5, 0);
    ExpectSame(none, Eye());
}

TEST_F(CameraTest, AFocusDistanceThatIsNoPositiveDistanceGivesNoTurnAndOneLogRecord) {
    FocalBlurProp_cls& blur = camera->GetFocalBlurProp();
    blur.mFocalBlur.SetValue("1");
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        double distance;
    } cases[] = {{"zero", 0.0}, {"negative", -4.0}, {"infinite", inf}, {"not a number", std::nan("")}};
    // Advances by 0.1 per case. Without a new time the later cases would count as the same frame
    // and their record would be held back.
    double frame = 0.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        blur.FindParamGroup("Distance")->SetInitialValues(c.distance, 0, 0, 0);
        // A new frame for each case: one record per frame.
        gTimeCtrl->SetTime(frame);
        frame += 0.1;
        testutil::LogCapture log;
        // Starts at 1 because sample 0 never moves the eye and would prove nothing. The four
        // samples share a frame, so together they may log only once.
        for (int n = 1; n <= 4; ++n) {
            ViewState eye = Eye();
            blur.JitterEye(eye, n, gTimeCtrl->GetCurrentTime(false));
            // The position may still be shifted and only has to stay finite. Target and top must
            // equal the untouched ones, as no direction can be worked out from such a distance.
            for (int k = 0; k < 3; ++k) {
                EXPECT_TRUE(std::isfinite(eye.position[k]));
                EXPECT_DOUBLE_EQ(eye.frame.target[k], Eye().frame.target[k]) << "no turn";
                EXPECT_DOUBLE_EQ(eye.frame.top[k], Eye().frame.top[k]) << "no turn";
            }
        }
        EXPECT_EQ(log.Count("focus distance"), 1);
    }
    // The time control is global, so the time is set back once the cases are done.
    gTimeCtrl->SetTime(0.0);
}

TEST_F(CameraTest, StereoEyesMoveByHalfTheSeparation) {
    StereoProp_cls& stereo = camera->GetStereoProp();
    // The group holds the shift of one eye, not the gap between both: with 0.25 the eyes stand at
    // x = 0.75 and x = 1.25.
    stereo.FindParamGroup("Parallax")->SetInitialValues(0.25, 0, 0, 0);
    // Eye type 0 follows the index passed in, while 1 and 2 force the left or right eye whatever
    // the index says. An index that is neither 0 nor 1 gets no shift.
    const struct {
        const char* what;
        const char* eyeType;
        int eyeIndex;
        double dx; // along right
    } cases[] = {
        {"left eye", "0", 0, -0.25},
        {"right eye", "0", 1, 0.25},
        {"RIGHT overrides the asked eye 0", "2", 0, 0.25},
        {"LEFT overrides the asked eye 1", "1", 1, -0.25},
        {"eye index 2 stays", "0", 2, 0.0},
    };
    stereo.mStereoType.SetValue("1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        stereo.mEyeType.SetValue(c.eyeType);
        ViewState eye = Eye();
        stereo.ApplyEye(eye, c.eyeIndex, 0);
        EXPECT_NEAR(eye.position[0], 1 + c.dx, 1e-7);
        EXPECT_DOUBLE_EQ(eye.position[1], 2);
        EXPECT_DOUBLE_EQ(eye.position[2], 3);
        EXPECT_DOUBLE_EQ(eye.frame.target[1], 1) << "off-axis never turns";
    }
    // Toe-in turns each eye inwards about its top by the toe angle.
    stereo.mStereoType.SetValue("2");
    stereo.mEyeType.SetValue("0");
    stereo.mToeAngle.SetValue("2");
    ViewState left = Eye(), right = Eye();
    stereo.ApplyEye(left, 0, 0);
    stereo.ApplyEye(right, 1, 0);
    // The toe-in does not change the shift, so the gap is still twice 0.25.
    EXPECT_NEAR(right.position[0] - left.position[0], 0.5, 1e-7);
    // The untouched target is +Y, so the y component of the turned unit vector is the cosine of
    // the turn. The cap at 1.0 keeps a value rounded just above 1 from making acos return NaN.
    const double turned = std::acos(std::min(1.0, left.frame.target[1])) * 180.0 / std::acos(-1.0);
    EXPECT_NEAR(turned, 2.0, 1e-3);
    EXPECT_NEAR(left.frame.target[0], -right.frame.target[0], 1e-12);
    // A turn about the right axis would also measure 2 degrees and leave both x components at 0,
    // passing the mirror check above. A nonzero x rules that out.
    EXPECT_NE(left.frame.target[0], 0.0);
}

TEST_F(CameraTest, MirrorsShowTheGroupsOnlyAfterTheirRefresh) {
    CameraProp_cls& p = camera->GetCameraProp();
    // Two keys of five numbers each: the time, then four values. The first is 0 at time 0 and the
    // second 40 at time 1.
    const double rows[] = {0, 0, 0, 0, 0, 1, 40, 0, 0, 0};
    p.FindParamGroup("TiltAngle")->LoadKeyTable(2, rows);
    p.FindParamGroup("Clip Min/Max")->SetInitialValues(0.5, 250, 0, 0);
    // The group has already changed, but its text field keeps the old value until UpdateParamTexts
    // runs.
    EXPECT_EQ(p.mTiltAngle.mValue, "0");
    p.UpdateParamTexts(0.5);
    // Compared with the group's own text, so that the test does not depend on how values between
    // two keys are interpolated. The next line makes sure that this text is not simply the old
    // "0".
    EXPECT_EQ(p.mTiltAngle.mValue, p.FindParamGroup("TiltAngle")->EvaluateText(0.5, false));
    EXPECT_NE(p.mTiltAngle.mValue, "0");
    // One group feeds two fields here: its first value goes to the near limit and its second to
    // the far one.
    EXPECT_EQ(p.mClipMin.mValue, "0.5");
    EXPECT_EQ(p.mClipMax.mValue, "250");
    // The getter evaluates the group at the time it is given. It returns 40 for time 1 although
    // the text fields were last refreshed for time 0.5.
    EXPECT_NEAR(camera->GetTiltAngle(1.0), 40, 1e-9);

    FogProp_cls& fog = world->GetFogProp();
    fog.FindParamGroup("Distance")->SetInitialValues(2, 50, 0, 0);
    fog.UpdateParamTexts();
    EXPECT_EQ(fog.mFogStart.mValue, "2");
    EXPECT_EQ(fog.mFogEnd.mValue, "50");
}

TEST_F(CameraTest, FogModeCodeJoinsTypeDistanceAndObjectOverwrite) {
    FogProp_cls& fog = world->GetFogProp();
    // The code is the type plus 10 for the distance switch plus 100 for the object overwrite, so
    // 2, 1 and 1 give 2 + 10 + 100 = 112.
    const struct {
        const char *type, *distance, *overwriteObj;
        int code;
    } cases[] = {{"0", "0", "0", 0}, {"2", "1", "1", 112}, {"3", "0", "1", 103}, {"1", "1", "0", 11}};
    for (const auto& c : cases) {
        fog.mFogType.SetValue(c.type);
        fog.mFogDistance.SetValue(c.distance);
        fog.mFogOverwriteObj.SetValue(c.overwriteObj);
        EXPECT_EQ(fog.GetFogModeCode(), c.code) << c.code;
    }
}

TEST_F(CameraTest, EveryCameraAndWorldSettingRoundTripsThroughProjectText) {
    CameraProp_cls& cp = camera->GetCameraProp();
    FocalBlurProp_cls& fb = camera->GetFocalBlurProp();
    StereoProp_cls& sp = camera->GetStereoProp();
    FogProp_cls& fog = world->GetFogProp();
    const struct {
        ConfItem* item;
        const char* value;
    } edits[] = {
        {&camera->mType, "1"},
        {&cp.mPassepartout, "0"},
        {&cp.mCenterGuide, "1"},
        {&cp.mOverwriteGeometry, "1"},
        {&cp.mWidth, "1024"},
        {&cp.mHeight, "256"},
        {&cp.mAngleV, "48"},
        {&cp.mSizeOrthoV, "7.5"},
        {&cp.mTiltAngle, "-12"},
        {&cp.mClipMin, "0.2"},
        {&cp.mClipMax, "900"},
        {&cp.mBufSizeIdx, "4"},
        {&fb.mFocalBlur, "1"},
        {&fb.mBlurSize, "0.7"},
        {&fb.mBlurDistance, "3"},
        {&fb.mFocusType, "2"},
        {&fb.mFocusObj, "Box"},
        {&sp.mStereoType, "2"},
        {&sp.mEyeType, "4"},
        {&sp.mParallax, "0.125"},
        {&sp.mToeAngle, "1.5"},
        {&fog.mFogType, "3"},
        {&fog.mFogDistance, "1"},
        {&fog.mFogDensity, "0.3"},
        {&fog.mFogStart, "4"},
        {&fog.mFogEnd, "40"},
        {&fog.mFogColor, "0.25 0.5 0.75"},
        {&fog.mObjColor, "0.1 0.2 0.3"},
        {&fog.mFogOverwrite, "1"},
        {&fog.mFogOverwriteObj, "1"},
        {&world->GetRenderProp().mEnsembleFactor, "2.5"},
    };
    for (const auto& e : edits)
        e.item->SetValue(e.value);
    // Getters such as GetFieldAngle and GetParallax evaluate the groups, not the text fields.
    // These groups get the same numbers as their fields, so that the two agree when the project is
    // written and read back.
    cp.FindParamGroup("AngleV")->SetInitialValues(48, 0, 0, 0);
    cp.FindParamGroup("Clip Min/Max")->SetInitialValues(0.2, 900, 0, 0);
    fb.FindParamGroup("Distance")->SetInitialValues(3, 0, 0, 0);
    sp.FindParamGroup("Parallax")->SetInitialValues(0.125, 0, 0, 0);
    fog.FindParamGroup("FogColor")->SetInitialValues(0.25, 0.5, 0.75, 0);
    world->GetRenderProp().FindParamGroup("Ensemble")->SetInitialValues(2.5, 0, 0, 0);

    const wxString text = BuildProjectText();
    // The fog list holds the fog items only.
    const size_t fogList = text.find("ConfItemList::Begin::FogProp\n");
    ASSERT_NE(fogList, wxString::npos);
    // The search for the end mark starts at the fog list. Searching from the top could find the
    // end of an earlier list, and the unsigned subtraction would then wrap.
    const wxString fogBlock = text.Mid(fogList, text.find("ConfItemList::End", fogList) - fogList);
    EXPECT_EQ(fogBlock.Find("AttributeName="), wxNOT_FOUND);
    EXPECT_EQ(fogBlock.Find("Shy="), wxNOT_FOUND);
    // Guards the two checks above, which an empty block would also pass.
    EXPECT_NE(fogBlock.Find("FogEnd=40"), wxNOT_FOUND);

    // Once the scene is empty, whatever is found later must come from the text. The fixture's
    // camera and world pointers are not used from here on.
    gSceneObjCtrl->Clear();
    ASSERT_EQ(gSceneObjCtrl->mRoot.FindByName("Camera"), nullptr);
    ProjectReader_cls::ParseText(text);
    // Equal text alone is not enough, because a setting dropped by the writer would be absent both
    // times. The checks on single values below cover that.
    EXPECT_EQ(BuildProjectText(), text);
    auto* readCamera = static_cast<Camera_cls*>(gSceneObjCtrl->mRoot.FindByName("Camera"));
    auto* readWorld = static_cast<World_cls*>(gSceneObjCtrl->mRoot.FindByName("World"));
    ASSERT_NE(readCamera, nullptr);
    ASSERT_NE(readWorld, nullptr);
    // The counts show that reading filled the parameter sets of the new objects and did not add
    // second ones.
    EXPECT_EQ(readCamera->GetAttributeCount(), 3);
    EXPECT_EQ(readWorld->GetAttributeCount(), 2);
    EXPECT_EQ(readCamera->GetCameraType(), 1);
    EXPECT_EQ(readCamera->GetCameraProp().mBufSizeIdx.mValue, "4");
    EXPECT_EQ(readCamera->GetFocalBlurProp().mFocusObj.mValue, "Box");
    EXPECT_EQ(readCamera->GetStereoProp().mEyeType.mValue, "4");
    EXPECT_DOUBLE_EQ(readCamera->GetFieldAngle(0), 48);
    EXPECT_NEAR(readCamera->GetStereoProp().GetParallax(0), 0.125, 1e-12);
    EXPECT_EQ(readWorld->GetFogProp().mFogColor.mValue, "0.25 0.5 0.75");
    EXPECT_FLOAT_EQ(readWorld->GetEnsembleFactor(0), 2.5f);
    // Four floats are needed although the fog colour field holds three numbers: the getter also
    // fills the fourth with 1.
    float colour[4];
    readWorld->GetFogColour(colour);
    EXPECT_FLOAT_EQ(colour[2], 0.75f);
    EXPECT_FLOAT_EQ(colour[3], 1.0f);
}

TEST_F(CameraTest, RenamingTheWorldNamesItsFogList) {
    // Under its first name the world's fog list carries no object prefix, and the round trip test
    // searches for exactly this short form. After a rename the prefix appears, whereas the
    // camera's list has it from the start.
    EXPECT_EQ(world->GetFogProp().GetListName(), "FogProp");
    world->SetName("Sky");
    EXPECT_EQ(world->GetFogProp().GetListName(), "SceneObj::Sky::FogProp");
    EXPECT_EQ(world->GetRenderProp().GetListName(), "SceneObj::Sky::RenderProp");
    EXPECT_EQ(camera->GetCameraProp().GetListName(), "SceneObj::Camera::CameraProp");
}

// Uses no fixture: both parameter sets are built on the stack, outside any scene.
TEST(OtherParamSets, ListsItemsAndGroupsFollowTheOwner) {
    // The second argument leaves no trace in the list name, which is made from the owner's name
    // and the set's own type.
    IsosurfProp_cls iso("Iso", "ignored");
    StreamlineProp_cls lines("Lines", "ignored");
    const struct {
        Attribute_cls* set;
        const char* list;
        const char* key;
        const char* value;
        const char* group;
        double initial;
    } cases[] = {
        {&iso, "SceneObj::Iso::IsosurfProp", "Threshold=", "0.5", "Threshold", 0.5},
        {&lines, "SceneObj::Lines::StreamlineProp", "LineWidth=", "2", "Width", 2.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(c.set->GetListName(), c.list);
        // Item keys are looked up with their trailing equals sign, as they stand in project text.
        ConfItem* item = c.set->FindItem(c.key);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->mValue, c.value);
        ASSERT_NE(c.set->FindParamGroup(c.group), nullptr);
        // The group's first dimension must start at the same number as the item's text, or the
        // first refresh would change the shown value.
        EXPECT_DOUBLE_EQ(c.set->FindParamGroup(c.group)->mDims[0].ValueAt(0), c.initial);
        EXPECT_EQ(c.set->GetFamily(), AttributeFamily::ParamSet);
    }
    iso.FindParamGroup("Threshold")->SetInitialValues(0.8, 0, 0, 0);
    iso.UpdateParamTexts(0);
    EXPECT_EQ(iso.mThreshold.mValue, "0.8");
    // Read straight from the group, so no refresh is needed, and the edit to the other set has not
    // touched it.
    EXPECT_DOUBLE_EQ(lines.GetValue(0), 2.0);
}

} // namespace
