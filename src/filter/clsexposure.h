#pragma once
#include "filter/clsfilterbase.h"

// The settings of an exposure, declared once: animated groups of the filter,
// plain values in its property-page copy.
struct ExposureSettings {
    static constexpr const char* kLevelGroup = "Level"; // minimum and maximum
    static constexpr const char* kGammaGroup = "Gamma";
    static constexpr const char* kHueGroup = "Hue";
    static constexpr const char* kSaturationGroup = "Saturation";
};

// Levels, gamma, hue and saturation of the whole image.
class Exposure_cls : public FilterBase_cls, public ExposureSettings {
public:
    explicit Exposure_cls(const wxString& name);
    ~Exposure_cls() override;

    FilterPass DescribePass(int pass, const FilterFrame& frame) override;
};
