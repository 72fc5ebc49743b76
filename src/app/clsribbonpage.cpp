/*
 * Builds a ribbon page with one panel per label, in label order, and one tool bar inside each
 * panel, then gives both out by index.
 */
#include "app/clsribbonpage.h"

#include <wx/ribbon/bar.h>
#include <wx/ribbon/panel.h>
#include <wx/ribbon/toolbar.h>

RibbonPage_cls::RibbonPage_cls(wxRibbonBar* parent, const wxString& label, const wxArrayString& panelLabels)
    : wxRibbonPage(parent, wxID_ANY, label) {
    for (const wxString& panelLabel : panelLabels) {
        // A panel that minimised itself would hide its tools behind one button.
        auto* panel = new wxRibbonPanel(this, wxID_ANY, panelLabel, wxNullBitmap, wxDefaultPosition,
                                        wxDefaultSize, wxRIBBON_PANEL_NO_AUTO_MINIMISE);
        // Both vectors grow in the same step, so index i names a panel and the tool bar inside it;
        // adding to one alone would break that pairing.
        mPanels.push_back(panel);
        mToolBars.push_back(new wxRibbonToolBar(panel, wxID_ANY));
    }
}

RibbonPage_cls::~RibbonPage_cls() = default;

wxRibbonPanel* RibbonPage_cls::GetPanel(size_t index) const {
    return index < mPanels.size() ? mPanels[index] : nullptr;
}

wxRibbonToolBar* RibbonPage_cls::GetToolBar(size_t index) const {
    return index < mToolBars.size() ? mToolBars[index] : nullptr;
}
