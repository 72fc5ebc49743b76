#pragma once
#include "filter/clsfilterbase.h"

// The settings of a focal blur, declared once: the filter and its
// property-page copy both hold them.
struct FocalBlurSettings {
    ConfItem mQuality{ConfItemKind_Int};
    ConfItem mType{ConfItemKind_Choice}; // 0 simple, 1 high quality
    ConfItem mUseGamma{ConfItemKind_Bool};

    // Adds the items to a settings list, changes refreshing the refresh word.
    void AddSettings(ConfListContainer_cls& list, const wxString& refresh);
};

// Depth of field: blurs each pixel by its distance from the camera's focus.
class FocalBlur_cls : public FilterBase_cls, public FocalBlurSettings {
public:
    explicit FocalBlur_cls(const wxString& name);
    ~FocalBlur_cls() override;

    FilterPass DescribePass(int pass, const FilterFrame& frame) override;
    bool NeedsDepth() const override { return true; }

    static constexpr int kMaxQuality = 32;
};
