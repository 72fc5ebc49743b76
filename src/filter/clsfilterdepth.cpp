#include "filter/clsfilterdepth.h"

#include <cmath>

FilterDepth_cls::FilterDepth_cls(const wxString& name) : FilterBase_cls("FilterDepth_cls", name) {
    AddScalarParamGroup(kDepthMaxGroup, "M", 1.0);
}

FilterDepth_cls::~FilterDepth_cls() = default;

FilterPass FilterDepth_cls::DescribePass(int, const FilterFrame& frame) {
    FilterPass p;
    p.program = FilterProgram::Depth;
    p.depth = FilterDepthUse::AsImage;
    // The program divides by it: a distance of zero or below is the smallest one.
    const float m = GroupValue(kDepthMaxGroup, frame.time, 0, 1.0f);
    p.depthMax = std::isnan(m) ? 1.0f : std::fmax(m, 1e-6f);
    return p;
}
