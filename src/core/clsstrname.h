#pragma once
#include "core/clsconfitem.h"

// Mix-in that holds an instance name as the settings item "Name=". Shared
// (virtual) by the classes that combine several named parts, so such a class
// holds one name.
class StrName_cls {
public:
    StrName_cls() { mNameItem.SetKeyAndValue("Name=", ""); }
    virtual ~StrName_cls() = default;
    StrName_cls(const StrName_cls&) = delete;
    StrName_cls& operator=(const StrName_cls&) = delete;

    const wxString& GetName() const { return mNameItem.mValue; }

    ConfItem mNameItem{ConfItemKind_Text};
};
