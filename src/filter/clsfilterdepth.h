#pragma once
#include "filter/clsfilterbase.h"

// Replaces the image by the scene's depth, black at the eye and white at
// the distance "DepthMax".
class FilterDepth_cls : public FilterBase_cls {
public:
    // Animated: a group of the filter; its property-page copy shows the value now.
    static constexpr const char* kDepthMaxGroup = "DepthMax";

    explicit FilterDepth_cls(const wxString& name);
    ~FilterDepth_cls() override;

    FilterPass DescribePass(int pass, const FilterFrame& frame) override;
    bool NeedsDepth() const override { return true; }
};
