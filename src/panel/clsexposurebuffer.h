#pragma once
#include "filter/clsexposure.h"

class MultiInputPanel_cls;
class wxWindow;

// The property page's copy of an exposure filter: its groups at the current
// time as plain values.
class ExposureBuffer_cls : public FilterBase_cls, public ExposureSettings {
public:
    explicit ExposureBuffer_cls(Exposure_cls& source);
    ~ExposureBuffer_cls() override;

    void SyncFromFilter();
    // Each changed channel becomes a key of the source at the current time.
    void ApplyPanelValues();
    // What the page calls to write the copy back.
    void ApplyToFilter() { ApplyPanelValues(); }
    MultiInputPanel_cls* CreatePanel(wxWindow* parent);
    Exposure_cls& GetSource() const { return mSource; }

    // Not settings items: written back as keys.
    ConfItem mLevel{ConfItemKind_RealVector}; // minimum and maximum
    ConfItem mGamma{ConfItemKind_Real};
    ConfItem mHue{ConfItemKind_Real};
    ConfItem mSaturation{ConfItemKind_Real};

private:
    Exposure_cls& mSource;
};
