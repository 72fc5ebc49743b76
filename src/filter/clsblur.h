#pragma once
#include "filter/clsfilterbase.h"

// The settings of a blur, declared once: the filter and its property-page
// copy both hold them.
struct BlurSettings {
    ConfItem mType{ConfItemKind_Choice};   // 0 horizontal, 1 vertical, 2 both
    ConfItem mKernel{ConfItemKind_Choice}; // 0 box, 1 Gaussian
    ConfItem mQuality{ConfItemKind_Int};
    ConfItem mUseGamma{ConfItemKind_Bool};
    // Animated: a scalar group of the filter, a plain value in the copy.
    static constexpr const char* kWidthGroup = "Width";
    static constexpr double kWidthInitial = 0.01;

    // Adds the items to a settings list, changes refreshing the refresh word.
    void AddSettings(ConfListContainer_cls& list, const wxString& refresh);
};

// A blur along one screen direction per pass, optionally in linear light:
// with gamma correction each blur pass is followed by a pass that restores
// the image's gamma.
class Blur_cls : public FilterBase_cls, public BlurSettings {
public:
    explicit Blur_cls(const wxString& name);
    ~Blur_cls() override;

    int GetPassCount() const override;
    FilterPass DescribePass(int pass, const FilterFrame& frame) override;

    // Largest blur width (a fraction of the image side) and sample quality a
    // pass is given, whatever a project holds.
    static constexpr float kMaxWidth = 0.5f;
    static constexpr int kMaxQuality = 32;
};
