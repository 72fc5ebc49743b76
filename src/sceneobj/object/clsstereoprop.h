#pragma once
#include <wx/string.h>

#include "param/clsattribute.h"

struct ViewState;

// The camera's stereo settings: stereo type, eye choice, half the eye
// separation (animated) and the toe-in angle, and the per-eye shift.
class StereoProp_cls : public Attribute_cls {
public:
    StereoProp_cls(const wxString& ownerName, const wxString& className);
    ~StereoProp_cls() override;

    AttributeFamily GetFamily() const override { return AttributeFamily::ParamSet; }
    bool IsWrittenByObject() const override { return true; }

    // Moves the eye (0 left, 1 right; "EyeType=" LEFT or RIGHT overrides it)
    // by half the separation along its right direction, and for toe-in turns
    // it about its top direction by the toe angle.
    void ApplyEye(ViewState& eye, int eyeIndex, double t);
    // The first value of "Parallax" at t with expression.
    double GetParallax(double t);
    // A pair of images is composed: stereo on and an eye type above RIGHT.
    bool ComposesPair() const;

    ConfItem mStereoType{ConfItemKind_Choice};
    ConfItem mEyeType{ConfItemKind_Choice};
    ConfItem mParallax{ConfItemKind_Real};
    ConfItem mToeAngle{ConfItemKind_Real};
};
