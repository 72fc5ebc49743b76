#pragma once
#include "filter/clslegend.h"

class MultiInputPanel_cls;
class wxWindow;

// The property page's copy of a legend filter: its settings, whose edits
// become settings changes of the source.
class LegendBuffer_cls : public FilterBase_cls, public LegendSettings {
public:
    explicit LegendBuffer_cls(Legend_cls& source);
    ~LegendBuffer_cls() override;

    MultiInputPanel_cls* CreatePanel(wxWindow* parent);
    Legend_cls& GetSource() const { return mSource; }

private:
    Legend_cls& mSource;
};
