// The colour-curve rows of a data viewer's property page.
#include <wx/intl.h>

#include "core/clscommandids.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "sceneobj/dataviewer/clsdataviewerbase.h"
#include "panel/clsdataviewerbasepanel.h"
#include "widgetctrl/clsbitmappanel.h"

DataViewerPage::DataViewerPage(DataViewerBase_cls& viewer) : ObjectPage(viewer), mObj(viewer) {}

MultiInputPanel_cls* DataViewerPage::CreateColorCurvePanel(wxWindow* parent, ConfItem* curveChoice,
                                                           ConfItem* repeat) {
    auto* panel = new MultiInputPanel_cls(parent, "ColorCurve", 0);
    // The count is 2 when curveChoice puts an input beside the button and 1 for the button alone;
    // repeat does not change it.
    panel->AddLineLabel(curveChoice ? 2 : 1, _("ColorCurve"));
    // The page sends curve (id - 5178) to the editor; these rows show curve 0.
    const int button = panel->AddBitmapButton(CommandId::kSendCurve, "Send to Editor", 96);
    if (curveChoice) panel->AddInputRow(curveChoice, "");
    if (repeat) panel->AddInputRow(repeat, _("Repeat"));
    panel->BuildLayout();
    // A missing control or one of another type makes the cast null, and the margin and curve are
    // then skipped.
    if (auto* face = dynamic_cast<BitmapPanel_cls*>(panel->GetRow(button).mainControl)) {
        face->mMargin = wxSize(1, 1);
        face->SetColorCurve(mObj.GetColorCurve(0));
    }
    return panel;
}

// Probes indices from 0 up to the first null, so curves must be numbered without gaps: curves at 0
// and 1 and null at 2 give 2, and a curve at 3 would not be counted.
int DataViewerPage::CountColorCurves() const {
    int count = 0;
    while (mObj.GetColorCurve(count))
        ++count;
    return count;
}

ColorCurve_cls* DataViewerPage::ColorCurveAt(int n) const {
    return mObj.GetColorCurve(n);
}
