#pragma once
#include <wx/string.h>

#include "core/clsclassfactory.h"
#include "filter/clsfilterpass.h"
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

    // The passes the filter draws per frame, and the program and values of
    // pass k at the frame's time. A kind without a pass of its own draws the
    // image unchanged.
    virtual int GetPassCount() const { return 1; }
    virtual FilterPass DescribePass(int pass, const FilterFrame& frame);
    // True for a kind whose passes read the scene's depth: while one is
    // valid the view keeps a depth texture for the frame.
    virtual bool NeedsDepth() const { return false; }

    // The first value of a group at a time, expression applied; `fallback`
    // when the filter has no such group.
    float GroupValue(const wxString& groupName, float time, size_t index, float fallback);

    ConfItem mValidity{ConfItemKind_Bool};
};

// Scene filters by class name: (instance name) -> the new filter, its
// settings list named "FilterCtrl::" and the name.
using FilterFactory = ClassFactory<FilterBase_cls, NoClassFlags, const wxString&>;
