#pragma once
#include "filter/clsfilterbase.h"

class FilterDepth_cls;
class MultiInputPanel_cls;
class wxWindow;

// The property page's copy of a depth filter; "DepthMax=" mirrors the group
// at the current time.
class FilterDepthBuffer_cls : public FilterBase_cls {
public:
    explicit FilterDepthBuffer_cls(FilterDepth_cls& source);
    ~FilterDepthBuffer_cls() override;

    void SyncFromFilter();
    // The changed settings, then the depth range as keys.
    void ApplyToFilter();
    MultiInputPanel_cls* CreatePanel(wxWindow* parent);
    FilterDepth_cls& GetSource() const { return mSource; }

    ConfItem mDepthMax{ConfItemKind_Real};

private:
    FilterDepth_cls& mSource;
};
