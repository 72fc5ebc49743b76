/*
 * Moves an eye slightly for each sample of a focal blur and turns it back towards the focus, so
 * that things at the focus distance stay in place while nearer and farther ones spread. JitterEye
 * does this on the caller's ViewState, taking the blur size from GetSize and the distance from
 * GetFocusDistance. Both read animated groups at the time they are given.
 */
#include "sceneobj/object/clsfocalblurprop.h"

#include <cmath>
#include <vector>

#include <wx/log.h>

#include "core/clschoicevalues.h"
#include "core/clsrequire.h"
#include "mygl/clsjittertable.h"
#include "mygl/clsviewstate.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/object/clsstereoprop.h"

namespace {
const char* const kRefresh = "VIEW3D::PROPERTY_OBJECT";
// Degrees have always been turned with this constant.
constexpr double kPi = 3.14159;

// A missing or empty group reads as 0: no shift when it is the size, and a distance that JitterEye
// refuses to turn by when it is the focus.
double FirstValue(ParamGroup* g, double t) {
    if (!g) return 0.0;
    const std::vector<double> v = g->Evaluate(t, true);
    return v.empty() ? 0.0 : v[0];
}

double LengthOf(const double v[3]) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}
} // namespace

// The stereo settings are kept as a plain pointer that may be null; they must outlive this object.
FocalBlurProp_cls::FocalBlurProp_cls(const wxString& ownerName, const wxString&, StereoProp_cls* stereo)
    : Attribute_cls("FocalBlurProp_cls", "FocalBlurProp"), mStereo(stereo) {
    SetPropPath("FocalBlurProp", ownerName);
    AddItem(&mFocalBlur, "FocalBlur=", "0", kRefresh);
    AddItem(&mBlurSize, "BlurSize=", "0.3", kRefresh);
    AddItem(&mBlurDistance, "BlurDistance=", "10", kRefresh);
    AddItem(&mFocusType, "BlurFocusType=", "0", kRefresh);
    AddItem(&mFocusObj, "BlurFocusObj=", "None", kRefresh);
    AddScalarParamGroup("Size", "S", 0.3);
    AddScalarParamGroup("Distance", "D", 10.0);
}

FocalBlurProp_cls::~FocalBlurProp_cls() {
    ClearItems();
}

float FocalBlurProp_cls::GetSize(double t) {
    return static_cast<float>(FirstValue(FindParamGroup("Size"), t));
}

float FocalBlurProp_cls::GetFocusDistance(const ViewState& eye, double t) {
    const double d = FirstValue(FindParamGroup("Distance"), t);
    const double fromOrigin = LengthOf(eye.position);
    switch (mFocusType.GetInt()) {
    case 1:
        return static_cast<float>(fromOrigin);
    case 2: {
        // The target is looked up by name on every call, so a renamed or deleted object falls back
        // to the distance from the origin.
        SceneObj_cls* target = REQUIRE_GLOBAL(gSceneObjCtrl).mRoot.FindByName(mFocusObj.mValue);
        if (!target) return static_cast<float>(fromOrigin);
        double p[3];
        target->GetWorldPosition(REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false), p);
        const double v[3] = {p[0] - eye.position[0], p[1] - eye.position[1], p[2] - eye.position[2]};
        return static_cast<float>(LengthOf(v));
    }
    case 3: {
        // Toe-in eyes cross where the stereo pair is sharp; otherwise at infinity.
        if (!mStereo || mStereo->mStereoType.GetInt() != StereoType_ToeIn ||
            mStereo->mToeAngle.GetDouble() == 0.0)
            return 10000000.0f;
        const double p = mStereo->GetParallax(t);
        return static_cast<float>(p / std::atan(mStereo->mToeAngle.GetDouble() * kPi / 360.0));
    }
    default:
        return static_cast<float>(d);
    }
}

// Sample 0 keeps the eye where it is. n must not be negative, because the remainder below would
// then index before the table.
void FocalBlurProp_cls::JitterEye(ViewState& eye, int n, double t) {
    if (mFocalBlur.GetInt() == 0 || n == 0) return;
    const float s = GetSize(t);
    const float focus = GetFocusDistance(eye, t);
    // Sample 1 takes entry 0, and the table repeats after kSize samples.
    const int i = (n - 1) % JitterTable::kSize;
    const JitterTable& table = REQUIRE_GLOBAL(gJitterTable);
    // A table value of 0.5 means no shift; 0.75 with a size of 0.3 shifts by 0.075.
    const float jx = (table.x[i] - 0.5f) * s;
    const float jy = (table.y[i] - 0.5f) * s;
    for (int k = 0; k < 3; ++k)
        eye.position[k] -= jx * eye.frame.right[k] + jy * eye.frame.top[k];
    // The test is written so that NaN fails it too. The eye has already been shifted at this point
    // and stays so. The 10000000 that stands for infinity is finite, passes, and turns the eye by
    // almost nothing.
    if (!(std::isfinite(focus) && focus > 0.0f)) {
        // atan(j / 0) would turn the eye by NaN or a right angle.
        // Both eye records of a frame and all its samples share one record.
        const double frame = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(true);
        if (frame != mLoggedBadFocusTime) {
            wxLogMessage("%s: focus distance %g is not a positive distance; focal blur does not turn the eye",
                         GetListName(), static_cast<double>(focus));
            mLoggedBadFocusTime = frame;
        }
        return;
    }
    // The angle is the one under which the shift is seen from the focus distance: 0.075 at
    // distance 10 gives about 0.43 degrees.
    eye.frame.RotateAroundTop(-(std::atan(jx / focus) * 180.0f / static_cast<float>(kPi)));
    eye.frame.RotateAroundRight(-(std::atan(jy / focus) * 180.0f / static_cast<float>(kPi)));
}
