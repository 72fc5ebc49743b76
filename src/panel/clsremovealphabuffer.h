#pragma once
#include "filter/clsremovealpha.h"

class MultiInputPanel_cls;
class wxWindow;

// The property page's copy of an alpha removal filter's settings.
class RemoveAlphaBuffer_cls : public FilterBase_cls, public RemoveAlphaSettings {
public:
    explicit RemoveAlphaBuffer_cls(RemoveAlpha_cls& source);
    ~RemoveAlphaBuffer_cls() override;

    MultiInputPanel_cls* CreatePanel(wxWindow* parent);
    RemoveAlpha_cls& GetSource() const { return mSource; }

private:
    RemoveAlpha_cls& mSource;
};
