#pragma once
#include "filter/clsfilterbase.h"

// Levels, gamma, hue and saturation of the whole image.
class Exposure_cls : public FilterBase_cls {
public:
    explicit Exposure_cls(const wxString& name);
    ~Exposure_cls() override;

    FilterPass DescribePass(int pass, const FilterFrame& frame) override;
};
