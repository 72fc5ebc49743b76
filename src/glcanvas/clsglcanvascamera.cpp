// What a view bound to a camera takes from it: the eye, each eye of a stereo
// pair, the focal-blur jitter of each ensemble sample and the camera frame;
// and the world's fog colour as background.
#include <algorithm>
#include <array>
#include <cmath>

#include "core/clsmatrix44d.h"
#include "mygl/clsdirframe.h"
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
#include "glcanvas/clsglcanvas.h"

// Returns false, with out left as it was, when there is no scene, no active world or a world that
// keeps the background. The class test has to come before the static_cast.
bool WorldFogBackground(float out[4]) {
    if (!gSceneObjCtrl) return false;
    SceneObj_cls* found = gSceneObjCtrl->mRoot.FindActiveWorld();
    if (!found || !found->IsClass("World_cls")) return false;
    auto* world = static_cast<World_cls*>(found);
    if (!world->OverwritesBackground()) return false;
    world->GetFogColour(out);
    return true;
}

// Null for a view that is not locked to its camera, so the null tests in the methods below also
// cover the unlocked case.
Camera_cls* GLCanvas_cls::GetBoundCamera() const {
    return settings.lockToCamera ? GetViewCamera() : nullptr;
}

void GLCanvas_cls::LoadViewFromCamera() {
    Camera_cls* camera = GetBoundCamera();
    if (!camera || !gTimeCtrl) return;
    const double t = gTimeCtrl->GetCurrentTime(false);
    const Matrix44d_cls w = camera->GetWorldMatrix(t);
    double m[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = w.m[r * 4 + c];
    // The world matrix may carry scale, so the frame is made orthonormal before the tilt turns it
    // around its right axis.
    FrameFromMatrix(m, false, viewState.position, viewState.frame);
    viewState.frame.Orthonormalize();
    const double tilt = camera->GetTiltAngle(t);
    if (tilt != 0.0) viewState.frame.RotateAroundRight(tilt);
    // Both states start equal; ApplyCameraEye then changes the copies for the pass in step.
    nextViewState = viewState;
}

void GLCanvas_cls::ApplyCameraEye(const PassCoord& coord) {
    Camera_cls* camera = GetBoundCamera();
    if (!camera || !gTimeCtrl) return;
    const double t = gTimeCtrl->GetCurrentTime(false);
    StereoProp_cls& stereo = camera->GetStereoProp();
    // With both types at 0 the camera has no stereo set and the pass keeps the centre eye.
    if (stereo.mStereoType.GetInt() != 0 || stereo.mEyeType.GetInt() != 0) {
        stereo.ApplyEye(passViewState, coord.eye, t);
        stereo.ApplyEye(passNextViewState, coord.eye, t);
    }
    // Each ensemble sample looks through another point of the aperture.
    const bool ensembleOn = gEnsembleCtrl && gEnsembleCtrl->mUseEnsemble.GetInt() != 0;
    // Samples count from 1 here, as 0 stands for no ensemble: sample 0 passes 1, sample 4 passes
    // 5.
    const int n = ensembleOn ? coord.sample + 1 : 0;
    camera->GetFocalBlurProp().JitterEye(passViewState, n, t);
    camera->GetFocalBlurProp().JitterEye(passNextViewState, n, t);
}

void GLCanvas_cls::DrawCameraFrame(const PassCoord& coord) {
    Camera_cls* camera = GetBoundCamera();
    // The frame is an overlay of the image, so passes with a nonzero lightPass skip it.
    if (!camera || coord.lightPass != 0) return;
    if (camera->GetCameraProp().mPassepartout.GetInt() == 0) return;
    const int type = camera->GetCameraType();
    // DrawViewFrame may change GL state; the push and pop keep that from reaching what is drawn
    // next.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    if (type == 0) {
        const std::array<float, 2> half = camera->GetFrustumHalfSize();
        // Tangent of half the view angle, the half height of the view at distance 1: 90 degrees
        // gives about 1.
        const float c = static_cast<float>(std::tan(GetViewAngle() * 3.14159 / 180.0 / 2.0));
        camera->DrawViewFrame(half[0], half[1], c);
    } else if (type == 1) {
        const float size = static_cast<float>(camera->GetOrthoSize());
        camera->DrawViewFrame(camera->GetAspectRatio() * size, size, static_cast<float>(orthoHalfSize));
    }
    glPopAttrib();
}
