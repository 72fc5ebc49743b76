#pragma once
#include "filter/clsfilterbase.h"

// Makes the image opaque, optionally grey and optionally with a tiled
// background where it was transparent.
class RemoveAlpha_cls : public FilterBase_cls {
public:
    explicit RemoveAlpha_cls(const wxString& name);
    ~RemoveAlpha_cls() override;

    FilterPass DescribePass(int pass, const FilterFrame& frame) override;

    ConfItem mExtremeAlpha{ConfItemKind_Bool};
    ConfItem mConvert{ConfItemKind_Bool};
    ConfItem mBackgroundTile{ConfItemKind_Bool};
};
