/*
 * Turns a camera view into that of one eye by a sideways shift and, for toe-in, a rotation, with
 * the shift evaluated for the given time.
 */
#include "sceneobj/object/clsstereoprop.h"

#include <vector>

#include "core/clschoicevalues.h"
#include "mygl/clsviewstate.h"
#include "param/clsparamgroup.h"

namespace {
const char* const kRefresh = "VIEW3D::PROPERTY_OBJECT";
}

StereoProp_cls::StereoProp_cls(const wxString& ownerName, const wxString&)
    : Attribute_cls("StereoProp_cls", "StereoProp") {
    SetPropPath("StereoProp", ownerName);
    AddItem(&mStereoType, "StereoType=", "0", kRefresh);
    AddItem(&mEyeType, "EyeType=", "0", kRefresh);
    AddItem(&mParallax, "Parallax=", "0.05", kRefresh);
    AddItem(&mToeAngle, "ToeAngle=", "0.5", kRefresh);
    AddScalarParamGroup("Parallax", "P", 0.05);
}

StereoProp_cls::~StereoProp_cls() {
    ClearItems();
}

double StereoProp_cls::GetParallax(double t) {
    ParamGroup* g = FindParamGroup("Parallax");
    // A missing group or an empty result gives 0, which lets both eyes coincide.
    if (!g) return 0.0;
    const std::vector<double> v = g->Evaluate(t, true);
    return v.empty() ? 0.0 : v[0];
}

bool StereoProp_cls::ComposesPair() const {
    return mStereoType.GetInt() != 0 && mEyeType.GetInt() > 2;
}

void StereoProp_cls::ApplyEye(ViewState& eye, int eyeIndex, double t) {
    const long long eyeType = mEyeType.GetInt();
    if (eyeType == 1) eyeIndex = 0;
    if (eyeType == 2) eyeIndex = 1;
    const float p = static_cast<float>(GetParallax(t));
    // An index other than 0 or 1 gives 0 and leaves the view in the centre. With a parallax of
    // 0.05 the eyes move by -0.05 and 0.05, so they stand 0.1 apart.
    const double sign = eyeIndex == 0 ? -1.0 : eyeIndex == 1 ? 1.0 : 0.0;
    for (int k = 0; k < 3; ++k)
        eye.position[k] += sign * p * eye.frame.right[k];
    if (mStereoType.GetInt() == StereoType_ToeIn && sign != 0.0)
        eye.frame.RotateAroundTop(sign * mToeAngle.GetDouble());
}
