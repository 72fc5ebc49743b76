/*
 * Turns the blur settings into render passes: GetPassCount tells how many there are, and
 * DescribePass fills in one for the frame's time. Both read the type and gamma items afresh, so a
 * pass number fits only while these stay unchanged.
 */
#include "filter/clsblur.h"

#include <cmath>

#include "core/clsgamma.h"
#include "core/clsnumclamp.h"

namespace {
const char* const kBlurRefresh = "VIEW3D::PROPERTY_SCENE";
} // namespace

void BlurSettings::AddSettings(ConfListContainer_cls& list, const wxString& refresh) {
    list.AddItem(&mType, "Type=", "0", refresh);
    list.AddItem(&mKernel, "Kernel=", "1", refresh);
    list.AddItem(&mQuality, "Quality=", "3", refresh);
    list.AddItem(&mUseGamma, "UseGamma=", "1", refresh);
}

Blur_cls::Blur_cls(const wxString& name) : FilterBase_cls("Blur_cls", name) {
    AddSettings(*this, kBlurRefresh);
    AddScalarParamGroup(kWidthGroup, "W", kWidthInitial);
}

Blur_cls::~Blur_cls() = default;

int Blur_cls::GetPassCount() const {
    // Type 2 with gamma gives 2 * 2 = 4 passes: horizontal blur, restore, vertical blur, restore.
    const int directions = mType.GetInt() == 2 ? 2 : 1;
    return mUseGamma.GetInt() != 0 ? 2 * directions : directions;
}

FilterPass Blur_cls::DescribePass(int pass, const FilterFrame& frame) {
    FilterPass p;
    const bool gamma = mUseGamma.GetInt() != 0;
    if (gamma && pass % 2 == 1) {
        p.program = FilterProgram::Exposure;
        p.gamma = kRestoreGamma;
        return p;
    }
    const long long type = mType.GetInt();
    const int direction = gamma ? pass / 2 : pass;
    p.program = FilterProgram::Blur;
    // A type other than 1 or 2 blurs horizontally, matching the one direction GetPassCount counts
    // for it.
    p.type = type == 2 ? direction : (type == 1 ? 1 : 0);
    p.kernel = mKernel.GetInt() == 0 ? 0 : 1;
    p.quality = NumClamp::ToInt(static_cast<double>(mQuality.GetInt()), 1, kMaxQuality, 1);
    // A width of zero or below leaves the image as it is; a huge one is capped.
    const float width = GroupValue(kWidthGroup, frame.time, 0, static_cast<float>(kWidthInitial));
    // A width of 0.8 becomes 0.5, and NaN counts as 0.
    p.width = std::isnan(width) ? 0.0f : std::fmin(std::fmax(width, 0.0f), kMaxWidth);
    p.gamma = gamma ? kLinearGamma : 1.0f;
    return p;
}
