#pragma once
#include <wx/string.h>

#include "param/clsattribute.h"

class StereoProp_cls;
struct ViewState;

// The camera's depth-of-field settings and the per-sample eye jitter that
// keeps what lies at the focus distance in place.
class FocalBlurProp_cls : public Attribute_cls {
public:
    // stereo: the camera's stereo settings, not owned (the stereo focus).
    FocalBlurProp_cls(const wxString& ownerName, const wxString& className, StereoProp_cls* stereo);
    ~FocalBlurProp_cls() override;

    AttributeFamily GetFamily() const override { return AttributeFamily::ParamSet; }
    bool IsWrittenByObject() const override { return true; }

    // The aperture: first value of "Size" at t with expression.
    float GetSize(double t);
    // Distance from the eye to what stays sharp, by "BlurFocusType=".
    float GetFocusDistance(const ViewState& eye, double t);
    // Moves and turns the eye for focal-blur sample n (1-based; 0 or blur
    // off leaves it as it is). A focus distance that is not a finite positive
    // number gives the shift without the turn, with one log record per time.
    void JitterEye(ViewState& eye, int n, double t);

    ConfItem mFocalBlur{ConfItemKind_Bool};
    ConfItem mBlurSize{ConfItemKind_Real};
    ConfItem mBlurDistance{ConfItemKind_Real};
    ConfItem mFocusType{ConfItemKind_Choice};
    ConfItem mFocusObj{ConfItemKind_Text};

private:
    StereoProp_cls* mStereo = nullptr; // not owned
    double mLoggedBadFocusTime = -1e300;
};
