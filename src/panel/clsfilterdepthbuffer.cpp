/*
 * Mirrors a depth filter for its property page: settings and the current depth value come in
 * through SyncFromFilter(), are edited in the panel row, and go back through ApplyToFilter().
 */
#include "panel/clsfilterdepthbuffer.h"

#include <wx/intl.h>

#include "filter/clsfilterdepth.h"
#include "panel/clsfilterpanelrows.h"
#include "panel/clsmultiinputpanel.h"

FilterDepthBuffer_cls::FilterDepthBuffer_cls(FilterDepth_cls& source)
    : FilterBase_cls(source), mSource(source) {
    AddItem(&mDepthMax, "DepthMax=", "1", "");
    SyncFromFilter();
}

FilterDepthBuffer_cls::~FilterDepthBuffer_cls() {
    // The registered item is a member and is destroyed before the base class part, so it is taken
    // off the list first.
    ClearItems();
}

void FilterDepthBuffer_cls::SyncFromFilter() {
    CopyValuesFrom(mSource);
    // Comes after the settings copy so that the group's value at the current time is what
    // mDepthMax ends up holding.
    FilterPanelRows::StoreGroupNow(mSource, FilterDepth_cls::kDepthMaxGroup, mDepthMax);
}

MultiInputPanel_cls* FilterDepthBuffer_cls::CreatePanel(wxWindow* parent) {
    auto* panel = new MultiInputPanel_cls(parent, mSource.GetName(), 0);
    panel->Hide();
    FilterPanelRows::AddNumber(*panel, mDepthMax, _("DepthMax"), 1.0, -1.0, 0.1);
    panel->BuildLayout();
    panel->Show();
    return panel;
}

void FilterDepthBuffer_cls::ApplyToFilter() {
    mSource.ApplyChangesFrom(*this);
    FilterPanelRows::ApplyGroupValues(mSource, FilterDepth_cls::kDepthMaxGroup, mDepthMax);
}
