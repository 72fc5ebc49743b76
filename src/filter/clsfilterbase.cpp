/*
 * Gives a scene filter its named settings list and validity switch, and samples parameter groups
 * for the pass descriptions of derived filters.
 */
#include "filter/clsfilterbase.h"

#include <vector>

#include "param/clsparam.h"
#include "param/clsparamgroup.h"

FilterBase_cls::FilterBase_cls(const wxString& className, const wxString& name)
    : Attribute_cls(className, name) {
    SetListName("FilterCtrl::" + name);
    AddItem(&mValidity, "Validity=", "1", "");
}

FilterBase_cls::FilterBase_cls(const FilterBase_cls& other)
    : ConfListContainer_cls(), StrName_cls(), Attribute_cls(other) {
    SetListName(other.GetListName());
    CopyConfItem(mValidity, other.mValidity);
    // The item is a member of this copy, so both its owner and the pointer put on the list must be
    // this object's own, not the source's.
    mValidity.mOwner = this;
    mItems.push_back(&mValidity);
}

// The attribute part takes its items off the list before they go.
FilterBase_cls::~FilterBase_cls() = default;

FilterPass FilterBase_cls::DescribePass(int, const FilterFrame&) {
    return FilterPass{};
}

float FilterBase_cls::GroupValue(const wxString& groupName, float time, size_t index, float fallback) {
    ParamGroup* group = FindParamGroup(groupName);
    if (!group) return fallback;
    const std::vector<float> values = group->EvaluateFloat(time, true);
    // A group with fewer channels than asked for also yields the fallback.
    return index < values.size() ? values[index] : fallback;
}
