#pragma once
#include "filter/clsfocalblur.h"

class MultiInputPanel_cls;
class wxWindow;

// The property page's copy of a focal blur filter's settings.
class FocalBlurBuffer_cls : public FilterBase_cls, public FocalBlurSettings {
public:
    explicit FocalBlurBuffer_cls(FocalBlur_cls& source);
    ~FocalBlurBuffer_cls() override;

    MultiInputPanel_cls* CreatePanel(wxWindow* parent);
    FocalBlur_cls& GetSource() const { return mSource; }

private:
    FocalBlur_cls& mSource;
};
