#pragma once
#include <memory>
#include <vector>

#include <wx/string.h>

#include "core/clsconfitem.h"
#include "core/clsconflistcontainer.h"
#include "param/clsparamgroup.h"

struct BooleanTarget_cls;

// A by-value copy of an attribute for background work: owning copies of the
// settings items and the groups (a colour curve's channel group last), so a
// worker may read it while the attribute itself changes.
struct AttributeSnapshot {
    AttributeSnapshot() = default;
    AttributeSnapshot(const AttributeSnapshot&) = delete;
    AttributeSnapshot& operator=(const AttributeSnapshot&) = delete;
    ~AttributeSnapshot() = default;

    bool IsClass(const wxString& className) const { return mClassName.mValue == className; }
    bool IsValidClass(const wxString& className) const;
    ParamGroup* FindParamGroup(const wxString& groupName) const;
    // Changes whenever a setting or a key of the source had changed.
    wxString GetSignature() const;

    ConfItem mName{ConfItemKind_Text};
    ConfListContainer_cls mSettings;
    std::vector<std::unique_ptr<ParamGroup>> mGroups;
    ConfItem mClassName{ConfItemKind_Text};
    // The scene object a boolean entry names, resolved when the copy was
    // taken (null for other entries).
    std::shared_ptr<const BooleanTarget_cls> target;
};
