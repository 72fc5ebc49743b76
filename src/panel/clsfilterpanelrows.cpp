/*
 * Turns parameter groups into row text and back for the filter copies, and adds their choice and
 * number rows. The row helpers fill the panel's pending fields before calling AddInputRow(), so
 * that order must be kept.
 */
#include "panel/clsfilterpanelrows.h"

#include <vector>

#include "core/clsconfitem.h"
#include "core/clsrequire.h"
#include "panel/clsmultiinputpanel.h"
#include "param/clsattribute.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"

namespace FilterPanelRows {

int AddChoice(MultiInputPanel_cls& panel, ConfItem& item, const wxString& label,
              std::initializer_list<wxString> choices) {
    for (const wxString& c : choices)
        panel.pendingChoices.Add(c);
    return panel.AddInputRow(&item, label);
}

int AddNumber(MultiInputPanel_cls& panel, ConfItem& item, const wxString& label, double min, double max,
              double step) {
    // Equal bounds still clamp, to a single value; with min 1 and max -1 the pending clamp fields
    // are not touched.
    if (min <= max) {
        panel.pendingClamp = 1;
        panel.pendingMin = min;
        panel.pendingMax = max;
    }
    panel.pendingStep = step;
    return panel.AddInputRow(&item, label);
}

void StoreGroupNow(Attribute_cls& source, const wxString& groupName, ConfItem& item) {
    ParamGroup* group = source.FindParamGroup(groupName);
    // Without the group the item keeps its previous text, which is why callers set defaults first.
    if (!group) return;
    const double t = REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(true);
    wxString text;
    for (double v : group->Evaluate(t, false)) {
        if (!text.empty()) text << " ";
        // FromCDouble() writes a point as decimal separator in every locale. Values 0 and 1 become
        // "0.000000 1.000000".
        text << wxString::FromCDouble(v, 6);
    }
    item.mValue = text;
}

void ApplyGroupValues(Attribute_cls& source, const wxString& groupName, const ConfItem& item) {
    source.SetValuesFromFilterPanel(groupName, item.GetFloatVector());
}

} // namespace FilterPanelRows
