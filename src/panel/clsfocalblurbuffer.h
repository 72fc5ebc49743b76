#pragma once
#include "filter/clsfilterbase.h"

class FocalBlur_cls;
class MultiInputPanel_cls;
class wxWindow;

// The property page's copy of a focal blur filter's settings.
class FocalBlurBuffer_cls : public FilterBase_cls {
public:
    explicit FocalBlurBuffer_cls(FocalBlur_cls& source);
    ~FocalBlurBuffer_cls() override;

    MultiInputPanel_cls* CreatePanel(wxWindow* parent);
    FocalBlur_cls& GetSource() const { return mSource; }

    ConfItem mQuality{ConfItemKind_Int};
    ConfItem mType{ConfItemKind_Choice};
    ConfItem mUseGamma{ConfItemKind_Bool};

private:
    FocalBlur_cls& mSource;
};
