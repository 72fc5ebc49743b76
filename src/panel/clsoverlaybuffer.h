#pragma once
#include "filter/clsoverlay.h"

class MultiInputPanel_cls;
class wxWindow;

// The property page's copy of an overlay filter: its settings, and its
// opacity at the current time as a plain value.
class OverlayBuffer_cls : public FilterBase_cls, public OverlaySettings {
public:
    explicit OverlayBuffer_cls(Overlay_cls& source);
    ~OverlayBuffer_cls() override;

    // Settings values from the source, then its opacity now.
    void SyncFromFilter();
    // The panel's opacity as the source's "Alpha" values.
    void ApplyPanelValues();
    // The changed settings, then the alpha as keys.
    void ApplyToFilter();
    MultiInputPanel_cls* CreatePanel(wxWindow* parent);
    Overlay_cls& GetSource() const { return mSource; }

    ConfItem mAlpha{ConfItemKind_Real}; // not a settings item: written back as a key
    int mPathRow = -1;                  // the row of the "File Path" line

private:
    Overlay_cls& mSource;
};
