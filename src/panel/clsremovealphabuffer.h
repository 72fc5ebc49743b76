#pragma once
#include "filter/clsfilterbase.h"

class MultiInputPanel_cls;
class RemoveAlpha_cls;
class wxWindow;

// The property page's copy of an alpha removal filter's settings.
class RemoveAlphaBuffer_cls : public FilterBase_cls {
public:
    explicit RemoveAlphaBuffer_cls(RemoveAlpha_cls& source);
    ~RemoveAlphaBuffer_cls() override;

    MultiInputPanel_cls* CreatePanel(wxWindow* parent);
    RemoveAlpha_cls& GetSource() const { return mSource; }

    ConfItem mExtremeAlpha{ConfItemKind_Bool};
    ConfItem mConvert{ConfItemKind_Bool};
    ConfItem mBackgroundTile{ConfItemKind_Bool};

private:
    RemoveAlpha_cls& mSource;
};
