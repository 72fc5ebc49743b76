#pragma once
#include "filter/clsblur.h"

class MultiInputPanel_cls;
class wxWindow;

// The property page's copy of a blur filter: its settings, and its width at
// the current time as a plain value.
class BlurBuffer_cls : public FilterBase_cls, public BlurSettings {
public:
    explicit BlurBuffer_cls(Blur_cls& source);
    ~BlurBuffer_cls() override;

    // Settings values and change counters from the source, then its width now.
    void SyncFromFilter();
    // The changed settings, then the width as keys.
    void ApplyToFilter();
    MultiInputPanel_cls* CreatePanel(wxWindow* parent);
    Blur_cls& GetSource() const { return mSource; }

    ConfItem mWidth{ConfItemKind_Real}; // not a settings item: written back as a key

private:
    Blur_cls& mSource;
};
