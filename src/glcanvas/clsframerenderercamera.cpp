// What a view bound to a camera takes from it: the eye, each eye of a stereo
// pair, the focal-blur jitter of each ensemble sample and the camera frame;
// and the world's fog colour as background.
#include <algorithm>
#include "core/clsrequire.h"
#include <array>
#include <cmath>

#include "core/clschoicevalues.h"
#include "core/clsmatrix44d.h"
#include "glcanvas/clsframerenderer.h"
#include "glcanvas/clsglcanvas.h"
#include "core/clsdirframe.h"
#include "mygl/clsensemblectrl.h"
#include "mygl/clsglextention.h"
#include "param/clstimectrl.h"
#include "sceneobj/clslightpassstate.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/object/clscamera.h"
#include "sceneobj/object/clscameraprop.h"
#include "sceneobj/object/clsfocalblurprop.h"
#include "sceneobj/object/clsstereoprop.h"
#include "sceneobj/object/clsworld.h"

// Writes out only when it returns true, so on false the caller keeps its own background. The role
// is tested before the cast, because static_cast checks nothing at run time.
bool WorldFogBackground(float out[4]) {
    SceneObj_cls* found = REQUIRE_GLOBAL(gSceneObjCtrl).mRoot.FindActiveWorld();
    if (!found || !found->HasRole(SceneObjRole_World)) return false;
    auto* world = static_cast<World_cls*>(found);
    if (!world->OverwritesBackground()) return false;
    world->GetFogColour(out);
    return true;
}

namespace {
bool InOutputMode() {
    return REQUIRE_GLOBAL(gTimeCtrl).mOutputMode;
}
long ItemInt(const SceneObj_cls& object, const char* key) {
    const ConfItem* item = object.FindItem(key);
    return item ? static_cast<long>(item->GetInt()) : 0;
}
} // namespace

// Null means the view is free, and callers then fall back to the canvas settings or do nothing.
Camera_cls* FrameRenderer_cls::GetBoundCamera() const {
    return canvas.Settings().follow || canvas.Settings().lockToCamera ? GetViewCamera() : nullptr;
}

// Gives degrees. Camera types from CameraType_Fisheye4 upwards use the camera's field angle in
// either mode, which relies on the order of the enum; the other types use it only for output.
double FrameRenderer_cls::GetViewAngle() const {
    Camera_cls* camera = GetBoundCamera();
    if (!camera) return canvas.Settings().viewAngle;
    const int type = camera->GetCameraType();
    if (type >= CameraType_Fisheye4) return camera->GetFieldAngle(SceneTimeNow());
    // Interactive views keep their own angle; the camera's frame shows what
    // an output image will hold.
    if (!InOutputMode()) return canvas.Settings().viewAngle;
    double angle = camera->GetFieldAngle(SceneTimeNow());
    // Renders are square: a wide image takes the angle that covers its width.
    const float aspect = camera->GetAspectRatio();
    // The tangent is scaled, not the angle: 90 degrees at aspect 2 gives 2 x atan(1 x 2), about
    // 126.9 degrees. An aspect of 1 or less keeps the angle.
    if (aspect > 1.0f)
        angle = 2.0 * std::atan(std::tan(angle * 3.14159 / 180.0 / 2.0) * aspect) * 180.0 / 3.14159;
    return static_cast<float>(angle);
}

// The first two values stay -1 when no camera is bound. The third is set in both cases: the
// tangent of half the view angle, about 1 for 90 degrees.
std::array<float, 3> FrameRenderer_cls::GetFrustumInfo() const {
    std::array<float, 3> info = {-1.0f, -1.0f, 0.0f};
    if (Camera_cls* camera = GetBoundCamera()) {
        const std::array<float, 2> half = camera->GetFrustumHalfSize();
        info[0] = half[0];
        info[1] = half[1];
    }
    info[2] = static_cast<float>(std::tan(GetViewAngle() * 3.14159 / 180.0 / 2.0));
    return info;
}

// A camera type stored outside the enum range is clamped to its nearest end; the view's own
// setting is passed on unclamped.
int FrameRenderer_cls::FrameWideType() const {
    if (const Camera_cls* camera = GetBoundCamera())
        return std::clamp<int>(camera->GetCameraType(), CameraType_Perspective, CameraType_Equirectangular);
    return canvas.Settings().wideCameraType;
}

int FrameRenderer_cls::FramePartSize() const {
    if (const Camera_cls* camera = GetBoundCamera()) return camera->GetBufferSide();
    return BufferSideOfIndex(canvas.Settings().partBufSizeIdx);
}

bool FrameRenderer_cls::FrameClipRange(double& nearDist, double& farDist) const {
    Camera_cls* camera = GetBoundCamera();
    if (!camera) return false;
    // The tests below are negated comparisons so that a NaN is refused too. Near 5 with far 2 is
    // also refused. The outputs are written only afterwards, so on false the caller's values
    // stand.
    const std::array<double, 2> clip = camera->GetClipRange(SceneTimeNow());
    // A range that cannot make a projection leaves the preferences' one.
    if (!(clip[0] > 0.0) || !(clip[1] > clip[0]) || !std::isfinite(clip[1])) return false;
    nearDist = clip[0];
    farDist = clip[1];
    return true;
}

// Interactive views get false and keep their own size. For output, a size of 5 at aspect 2 becomes
// 10, so the square render covers the width; at aspect 0.5 it stays 5.
bool FrameRenderer_cls::FrameOrthoHalfSize(double& half) const {
    Camera_cls* camera = GetBoundCamera();
    if (!camera || !InOutputMode()) return false;
    const float aspect = camera->GetAspectRatio();
    half = static_cast<float>(camera->GetOrthoSize() * (aspect > 1.0f ? aspect : 1.0f));
    return true;
}

bool FrameRenderer_cls::DrawsGuides() const {
    return !InOutputMode();
}

void FrameRenderer_cls::LoadViewFromCamera() {
    Camera_cls* camera = GetBoundCamera();
    if (!camera || !gTimeCtrl) return;
    // A navigation drag shows its own view until the button is released.
    if (canvas.Navigator().ViewChanged() && !InOutputMode()) return;
    const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    const Matrix44d_cls w = camera->GetWorldMatrix(t);
    double m[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = w.m[r * 4 + c];
    FrameFromMatrix(m, false, viewState.position, viewState.frame);
    viewState.frame.Orthonormalize();
    // Tilt comes after Orthonormalize, so it turns a frame already free of the matrix's scale.
    const double tilt = camera->GetTiltAngle(t);
    if (tilt != 0.0) viewState.frame.RotateAroundRight(tilt);
    nextViewState = viewState;
}

// Changes only the pass copies, not viewState, so eye and blur shifts do not add up from pass to
// pass. SetupPassView must have made fresh copies first.
void FrameRenderer_cls::ApplyCameraEye(const PassCoord& coord) {
    Camera_cls* camera = GetBoundCamera();
    if (!camera || !gTimeCtrl) return;
    const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false);
    StereoProp_cls& stereo = camera->GetStereoProp();
    if (stereo.mStereoType.GetInt() != StereoType_None || stereo.mEyeType.GetInt() != EyeType_None) {
        stereo.ApplyEye(passViewState, coord.eye, t);
        stereo.ApplyEye(passNextViewState, coord.eye, t);
    }
    // Each ensemble sample looks through another point of the aperture.
    const bool ensembleOn = REQUIRE_GLOBAL(gEnsembleCtrl).mUseEnsemble.GetInt() != 0;
    // Sample 0 passes 1 and sample 4 passes 5; 0 is kept for drawing without the ensemble.
    const int n = ensembleOn ? coord.sample + 1 : 0;
    camera->GetFocalBlurProp().JitterEye(passViewState, n, t);
    camera->GetFocalBlurProp().JitterEye(passNextViewState, n, t);
}

void FrameRenderer_cls::DrawCameraFrame(const PassCoord& coord) {
    Camera_cls* camera = GetBoundCamera();
    // A guide for the user, never part of a saved image.
    if (!camera || coord.lightPass != 0 || !DrawsGuides()) return;
    if (camera->GetCameraProp().mPassepartout.GetInt() == 0) return;
    // Only the perspective and orthographic types draw a frame. The second passes world sizes:
    // aspect 1.5 and size 4 give 6 by 4, set against orthoHalfSize.
    const int type = camera->GetCameraType();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    if (type == CameraType_Perspective) {
        const std::array<float, 2> half = camera->GetFrustumHalfSize();
        const float c = static_cast<float>(std::tan(GetViewAngle() * 3.14159 / 180.0 / 2.0));
        camera->DrawViewFrame(half[0], half[1], c);
    } else if (type == CameraType_Orthographic) {
        const float size = static_cast<float>(camera->GetOrthoSize());
        camera->DrawViewFrame(camera->GetAspectRatio() * size, size, static_cast<float>(orthoHalfSize));
    }
    glPopAttrib();
}

// The camera's eye type replaces the view's own mode only if the camera has a stereo type set. The
// range test relies on the composing kinds lying together in the enum.
int FrameRenderer_cls::FrameStereoMode() const {
    int mode = canvas.Settings().stereoMode;
    if (canvas.Settings().follow || canvas.Settings().lockToCamera) {
        if (const Camera_cls* camera = GetViewCamera()) {
            const SceneObj_cls& object = *camera;
            if (ItemInt(object, "StereoType=") != StereoType_None)
                mode = static_cast<int>(ItemInt(object, "EyeType="));
        }
    }
    // Only the composing kinds make a pair; a single eye is not one.
    return mode >= EyeType_LineByLine && mode <= EyeType_QuadBuffering ? mode : EyeType_None;
}
