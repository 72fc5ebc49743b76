#pragma once
// The strip of controls at the top of every dockable panel: kind icon and
// selector, the panel's own controls and the panel-management buttons, which
// collapsing hides.
#include "panel/clswxpanelex.h"

class wxSizer;

class PanelBar_cls : public wxPanelEX {
public:
    explicit PanelBar_cls(wxWindow* panel);

    static void AddZoomButtons(PanelBar_cls* bar, wxSizer* sizer);
    static void AddSplitButtons(PanelBar_cls* bar, wxSizer* sizer);
    static void AddHideShowButtons(PanelBar_cls* bar, wxSizer* sizer);

    void Collapse();
    void Expand();
    bool Layout() override;

    bool expanded = true;

protected:
    // Only the management buttons need room: the bar may be narrower than
    // its controls (see KeepManagementButtonsInView).
    wxSize DoGetBestSize() const override;

private:
    // Index of the first management button in the bar's sizer, or the item
    // count when there is none.
    size_t FirstManagementItem() const;
    void KeepManagementButtonsInView();
};

// Inserts a square spacer of size by size pixels at the index.
void InsertSquareSpacer(wxSizer* sizer, size_t index, int size);
