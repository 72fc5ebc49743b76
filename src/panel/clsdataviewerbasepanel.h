#pragma once
// What the pages of the data viewers share: the colour-curve rows.
#include "panel/clsobjectpage.h"

class DataViewerBase_cls;

class DataViewerPage : public ObjectPage {
public:
    explicit DataViewerPage(DataViewerBase_cls& viewer);

    // The colour-curve rows of a data viewer's property page; either item
    // may be null.
    MultiInputPanel_cls* CreateColorCurvePanel(wxWindow* parent, ConfItem* curveChoice, ConfItem* repeat);

    int CountColorCurves() const override;
    ColorCurve_cls* ColorCurveAt(int n) const override;

private:
    DataViewerBase_cls& mObj;
};
