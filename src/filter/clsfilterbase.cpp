#include "filter/clsfilterbase.h"

#include "param/clsparam.h"

FilterBase_cls::FilterBase_cls(const wxString& className, const wxString& name)
    : Attribute_cls(className, name) {
    SetListName("FilterCtrl::" + name);
    AddItem(&mValidity, "Validity=", "1", "");
}

FilterBase_cls::FilterBase_cls(const FilterBase_cls& other)
    : ConfListContainer_cls(), StrName_cls(), Attribute_cls(other) {
    SetListName(other.GetListName());
    CopyConfItem(mValidity, other.mValidity);
    mValidity.mOwner = this;
    mItems.push_back(&mValidity);
}

// The attribute part takes its items off the list before they go.
FilterBase_cls::~FilterBase_cls() = default;
