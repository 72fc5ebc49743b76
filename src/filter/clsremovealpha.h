#pragma once
#include "filter/clsfilterbase.h"

// The settings of an alpha removal, declared once: the filter and its
// property-page copy both hold them.
struct RemoveAlphaSettings {
    ConfItem mExtremeAlpha{ConfItemKind_Bool};
    ConfItem mConvert{ConfItemKind_Bool};
    ConfItem mBackgroundTile{ConfItemKind_Bool};

    // Adds the items to a settings list, changes refreshing the refresh word.
    void AddSettings(ConfListContainer_cls& list, const wxString& refresh);
};

// Makes the image opaque, optionally grey and optionally with a tiled
// background where it was transparent.
class RemoveAlpha_cls : public FilterBase_cls, public RemoveAlphaSettings {
public:
    explicit RemoveAlpha_cls(const wxString& name);
    ~RemoveAlpha_cls() override;

    FilterPass DescribePass(int pass, const FilterFrame& frame) override;
};
