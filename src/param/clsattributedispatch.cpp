/*
 * Carries values between a modifier and its panel copy: the show functions evaluate a group into
 * panel items, and the apply functions send settings and numbers back to the modifier. Showing
 * needs the global time control once the group is found.
 */
#include "param/clsattributedispatch.h"

#include "core/clsnumtext.h"
#include "core/clsrequire.h"
#include "param/clsattribute.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"

static float CurrentTimeF() {
    return static_cast<float>(REQUIRE_GLOBAL(gTimeCtrl).GetCurrentTime(false));
}

void ShowGroupAsReals(Attribute_cls& source, const wxString& groupName, ConfItem& item) {
    if (ParamGroup* group = source.FindParamGroup(groupName))
        item.SetFloatVector(group->EvaluateFloat(CurrentTimeF(), true));
}

void ShowGroupDimText(Attribute_cls& source, const wxString& groupName, int dim, ConfItem& item) {
    ParamGroup* group = source.FindParamGroup(groupName);
    if (!group) return;
    std::vector<float> v = group->EvaluateFloat(CurrentTimeF(), true);
    // A dim outside the group leaves the item's text as it was.
    if (dim >= 0 && static_cast<size_t>(dim) < v.size())
        item.SetValue(wxString(NumText::FormatF(v[static_cast<size_t>(dim)])));
}

void ApplyPanelSettings(const Attribute_cls& panel, Attribute_cls& source) {
    source.ApplyChangesFrom(panel);
}

void ApplyPanelNumbers(Attribute_cls& source, const wxString& groupName,
                       const std::vector<const ConfItem*>& items, const SceneObj_cls& object) {
    std::vector<float> values;
    // The pointers are used without a null test, so the caller must supply real items, in dim
    // order.
    for (const ConfItem* item : items)
        values.push_back(static_cast<float>(item->GetDouble()));
    source.SetValuesFromObjectPanel(groupName, values, object);
}
