/*
 * Holds the settings and animated groups of a glare and, for a frame's time, turns them into pass
 * values kept within usable bounds.
 */
#include "filter/clsglare.h"

#include <cmath>

#include "param/clsattribute.h"

void GlareSettings::AddSettings(ConfListContainer_cls& list, const wxString& refresh) {
    list.AddItem(&mType, "Type=", "0", refresh);
    list.AddItem(&mQuality, "Quality=", "3", refresh);
    list.AddItem(&mNumber, "Number=", "3", refresh);
    // DescribePass hands both numbers on without clamping them, so it depends on these ranges to
    // bound the program's loops.
    mQuality.SetIntRange(1, kMaxQuality);
    mNumber.SetIntRange(1, kMaxRays);
}

Glare_cls::Glare_cls(const wxString& name) : FilterBase_cls("Glare_cls", name) {
    AddSettings(*this, "VIEW3D::PROPERTY_SCENE");
    AddScalarParamGroup(kWidthGroup, "W", 0.01);
    AddScalarParamGroup(kOffsetGroup, "O", 0.0);
    AddScalarParamGroup(kCritGroup, "C", 0.7);
    AddParamGroup(CreateParamGroup(kEnhanceFadeGroup, "En", "Fa"), 1.0, 0.9, 0.0);
}

Glare_cls::~Glare_cls() = default;

namespace {
// A value a key or an expression made unusable falls back to the default.
float Finite(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}
} // namespace

FilterPass Glare_cls::DescribePass(int, const FilterFrame& frame) {
    FilterPass p;
    p.program = FilterProgram::Glare;
    p.type = mType.GetInt() == 1 ? 1 : 0;
    p.quality = static_cast<int32_t>(mQuality.GetInt());
    p.rayNum = static_cast<int32_t>(mNumber.GetInt());
    const float width = GroupValue(kWidthGroup, frame.time, 0, 0.01f);
    // Bounded on both sides, unlike the values below: 0.8 or infinity becomes 0.5, while -0.1 or
    // NaN becomes 0 and not the default width.
    p.width = std::isnan(width) ? 0.0f : std::fmin(std::fmax(width, 0.0f), kMaxWidth);
    p.offset = Finite(GroupValue(kOffsetGroup, frame.time, 0, 0.0f), 0.0f);
    p.crit = Finite(GroupValue(kCritGroup, frame.time, 0, 0.7f), 0.7f);
    p.enhance = Finite(GroupValue(kEnhanceFadeGroup, frame.time, 0, 1.0f), 1.0f);
    // Enhance and fade share one group, so the fade is its second channel, at index 1.
    p.fade = Finite(GroupValue(kEnhanceFadeGroup, frame.time, 1, 0.9f), 0.9f);
    return p;
}
