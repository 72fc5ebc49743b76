#pragma once
#include "filter/clsfilterbase.h"

// The settings of a screen-space ambient occlusion, declared once: the
// filter and its property-page copy both hold them.
struct SSAOSettings {
    ConfItem mQuality{ConfItemKind_Int}; // rings of samples
    ConfItem mFactor{ConfItemKind_Real}; // strength
    ConfItem mRadius{ConfItemKind_Real}; // sampling span, hundredths of the image side
    ConfItem mType{ConfItemKind_Choice}; // 0 darken, 1 lighten, 2 both
    // Animated: a group of the filter, a plain value in the copy.
    static constexpr const char* kBaseColorGroup = "BaseColor";
    // The rows' ranges. Quality is a loop count and the radius a sample
    // span of the program, so they stay within them whatever a project holds.
    static constexpr int kMaxQuality = 64;
    static constexpr double kMaxRadius = 100.0;

    // Adds the items to a settings list, changes refreshing the refresh word.
    void AddSettings(ConfListContainer_cls& list, const wxString& refresh);
};

// Darkens (or lightens) the picture where the scene's depth shows creases.
class SSAO_cls : public FilterBase_cls, public SSAOSettings {
public:
    explicit SSAO_cls(const wxString& name);
    ~SSAO_cls() override;

    FilterPass DescribePass(int pass, const FilterFrame& frame) override;
    bool NeedsDepth() const override { return true; }
};
