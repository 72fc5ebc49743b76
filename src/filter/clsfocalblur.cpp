/*
 * Turns the quality, type and gamma settings and the camera's focus into a depth-of-field pass
 * that reads the scene's depth beside the image.
 */
#include "filter/clsfocalblur.h"

#include <cmath>

#include "core/clsgamma.h"
#include "core/clsnumclamp.h"

void FocalBlurSettings::AddSettings(ConfListContainer_cls& list, const wxString& refresh) {
    list.AddItem(&mQuality, "Quality=", "3", refresh);
    list.AddItem(&mType, "Type=", "1", refresh);
    list.AddItem(&mUseGamma, "UseGamma=", "1", refresh);
}

FocalBlur_cls::FocalBlur_cls(const wxString& name) : FilterBase_cls("FocalBlur_cls", name) {
    AddSettings(*this, "VIEW3D::PROPERTY_SCENE");
}

FocalBlur_cls::~FocalBlur_cls() = default;

FilterPass FocalBlur_cls::DescribePass(int, const FilterFrame& frame) {
    FilterPass p;
    p.program = mType.GetInt() == 1 ? FilterProgram::FocalBlurB : FilterProgram::FocalBlur;
    p.depth = FilterDepthUse::SecondUnit;
    p.quality = NumClamp::ToInt(static_cast<double>(mQuality.GetInt()), 1, kMaxQuality, 1);
    p.gamma = mUseGamma.GetInt() != 0 ? kLinearGamma : 1.0f;
    // A focus at or behind the eye would divide by zero; a blur size below
    // zero blurs nothing.
    float d = frame.focalDistance;
    // Written as a negated comparison so that NaN, which fails every comparison, is replaced as
    // well; the same holds for the size below.
    if (!(d > 1e-6f)) d = 1e-6f;
    float s = frame.focalSize;
    if (!(s > 0.0f)) s = 0.0f;
    p.focalDistance = d;
    // A size of 0.03 at distance 10 gives 0.003; a size larger than the distance is held at 1.
    p.widthBase = std::fmin(s / d, 1.0f);
    return p;
}
