#pragma once
#include <wx/string.h>

#include "core/clsclassfactory.h"
#include "param/clsattribute.h"

// The part every scene filter shares: an attribute whose settings list is
// named "FilterCtrl::" and the instance name, with a "Validity=" switch.
class FilterBase_cls : public Attribute_cls {
public:
    FilterBase_cls(const wxString& className, const wxString& name);
    // For property-panel copies: the attribute's settings (not its groups)
    // and an own copy of "Validity=".
    FilterBase_cls(const FilterBase_cls& other);
    FilterBase_cls& operator=(const FilterBase_cls&) = delete;
    ~FilterBase_cls() override;

    AttributeFamily GetFamily() const override { return AttributeFamily::Filter; }

    // Any non-zero value lets the filter run.
    bool IsValid() const { return mValidity.GetInt() != 0; }

    ConfItem mValidity{ConfItemKind_Bool};
};

// Scene filters by class name: (instance name) -> the new filter, its
// settings list named "FilterCtrl::" and the name.
using FilterFactory = ClassFactory<FilterBase_cls, NoClassFlags, const wxString&>;
