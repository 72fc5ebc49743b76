/*
 * Declares four animated parameter groups with their defaults and samples them at the frame's time
 * into the values of an exposure pass.
 */
#include "filter/clsexposure.h"

#include "core/clsnumclamp.h"
#include "param/clsparamgroup.h"

Exposure_cls::Exposure_cls(const wxString& name) : FilterBase_cls("Exposure_cls", name) {
    AddParamGroup(CreateParamGroup(kLevelGroup, "Min", "Max"), 0.0, 1.0, 0.0);
    AddScalarParamGroup(kGammaGroup, "G", 1.0);
    AddScalarParamGroup(kHueGroup, "H", 0.0);
    AddScalarParamGroup(kSaturationGroup, "S", 0.0);
}

Exposure_cls::~Exposure_cls() = default;

FilterPass Exposure_cls::DescribePass(int, const FilterFrame& frame) {
    FilterPass p;
    p.program = FilterProgram::Exposure;
    // The fallbacks repeat the constructor's defaults, so a missing group or channel still gives
    // levels 0 to 1, gamma 1 and no hue or saturation change.
    p.levelMin = GroupValue(kLevelGroup, frame.time, 0, 0.0f);
    p.levelMax = GroupValue(kLevelGroup, frame.time, 1, 1.0f);
    p.gamma = GroupValue(kGammaGroup, frame.time, 0, 1.0f);
    // Truncated toward zero: 12.7 gives 12, -12.7 gives -12.
    p.hueOffset = NumClamp::ToInt(GroupValue(kHueGroup, frame.time, 0, 0.0f), -1000000, 1000000, 0);
    p.saturation = NumClamp::ToInt(GroupValue(kSaturationGroup, frame.time, 0, 0.0f), -1000000, 1000000, 0);
    return p;
}
