#pragma once
// The by-value state of a data viewer at one time: an owning copy of its
// settings, its world matrix and one copy per attribute and data processor,
// in list order. Taken on the main thread; a preparation or worker reads only
// this and deletes it once when done.
#include <memory>
#include <vector>

#include <wx/string.h>

#include "core/clsconflistcontainer.h"
#include "core/clsmatrix44d.h"
#include "param/clsattributesnapshot.h"

class ParamGroup;

struct ObjectStateCopy_cls {
    ObjectStateCopy_cls();
    ~ObjectStateCopy_cls();
    ObjectStateCopy_cls(const ObjectStateCopy_cls&) = delete;
    ObjectStateCopy_cls& operator=(const ObjectStateCopy_cls&) = delete;

    // Copies whose class name equals the text exactly (validity not tested).
    int CountAttributes(const wxString& className) const;
    // The n-th copy (from 0) of that class, or null.
    AttributeSnapshot* FindAttribute(const wxString& className, int n) const;
    // The group of the first copy named attributeName: the one named
    // groupName, or the group bearing the attribute's own name when groupName
    // is empty; null when there is no such copy or group.
    ParamGroup* FindParamGroup(const wxString& attributeName, const wxString& groupName) const;

    // Settings read by key; a missing key reads as the given fallback.
    long long GetInt(const wxString& key, long long fallback = 0) const;
    double GetDouble(const wxString& key, double fallback = 0.0) const;
    wxString GetText(const wxString& key, const wxString& fallback = wxString()) const;
    // Change counter of a settings item, 0 when absent.
    int GetChangeCounter(const wxString& key) const;

    ConfListContainer_cls settings;
    Matrix44d_cls worldMatrix;
    std::vector<std::unique_ptr<AttributeSnapshot>> attributes;
};

// Settings of one attribute copy read by key, with a fallback for absent keys.
long long SnapInt(const AttributeSnapshot& a, const wxString& key, long long fallback = 0);
double SnapDouble(const AttributeSnapshot& a, const wxString& key, double fallback = 0.0);
wxString SnapText(const AttributeSnapshot& a, const wxString& key, const wxString& fallback = wxString());
