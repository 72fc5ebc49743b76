#pragma once
#include "filter/clsfilterbase.h"

// Depth of field: blurs each pixel by its distance from the camera's focus.
class FocalBlur_cls : public FilterBase_cls {
public:
    explicit FocalBlur_cls(const wxString& name);
    ~FocalBlur_cls() override;

    FilterPass DescribePass(int pass, const FilterFrame& frame) override;

    static constexpr int kMaxQuality = 32;

    ConfItem mQuality{ConfItemKind_Int};
    ConfItem mType{ConfItemKind_Choice}; // 0 simple, 1 high quality
    ConfItem mUseGamma{ConfItemKind_Bool};
};
