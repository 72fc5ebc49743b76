/*
 * Answers lookups in a copied object state: its own settings by key, and its attribute copies by
 * class or name. The lookups change nothing and report a missing entry through a null pointer, the
 * caller's fallback or 0. The free functions at the end read one attribute's settings in the same
 * way.
 */
#include "simdata/clsobjectstatecopy.h"

#include "core/clsconfitem.h"
#include "param/clsparamgroup.h"

// The matrix starts as all zeros, not as the identity.
ObjectStateCopy_cls::ObjectStateCopy_cls() {
    for (double& v : worldMatrix.m)
        v = 0.0;
}

// Members go in reverse order: the attribute copies, then the settings copy.
ObjectStateCopy_cls::~ObjectStateCopy_cls() = default;

int ObjectStateCopy_cls::CountAttributes(const wxString& className) const {
    int n = 0;
    for (const auto& a : attributes)
        n += a->IsClass(className) ? 1 : 0;
    return n;
}

// Here n counts only attributes of the class, from 0 to CountAttributes - 1. If positions 0 and 2
// match, n = 1 yields position 2. The attribute stays owned by the list.
AttributeSnapshot* ObjectStateCopy_cls::FindAttribute(const wxString& className, int n) const {
    if (n < 0) return nullptr;
    for (const auto& a : attributes)
        if (a->IsClass(className) && n-- == 0) return a.get();
    return nullptr;
}

ParamGroup* ObjectStateCopy_cls::FindParamGroup(const wxString& attributeName,
                                                const wxString& groupName) const {
    // The first attribute of that name decides: later ones of the same name are not searched, even
    // if it lacks the group.
    for (const auto& a : attributes)
        if (a->mName.GetValue() == attributeName)
            return a->FindParamGroup(groupName.empty() ? attributeName : groupName);
    return nullptr;
}

long long ObjectStateCopy_cls::GetInt(const wxString& key, long long fallback) const {
    const ConfItem* item = settings.FindItem(key);
    return item ? item->GetInt() : fallback;
}

double ObjectStateCopy_cls::GetDouble(const wxString& key, double fallback) const {
    const ConfItem* item = settings.FindItem(key);
    return item ? item->GetDouble() : fallback;
}

wxString ObjectStateCopy_cls::GetText(const wxString& key, const wxString& fallback) const {
    const ConfItem* item = settings.FindItem(key);
    return item ? item->GetValue() : fallback;
}

// A result of 0 can mean a missing key as well as a counter that stands at 0.
int ObjectStateCopy_cls::GetChangeCounter(const wxString& key) const {
    const ConfItem* item = settings.FindItem(key);
    return item ? item->mChangeCounter : 0;
}

long long SnapInt(const AttributeSnapshot& a, const wxString& key, long long fallback) {
    const ConfItem* item = a.mSettings.FindItem(key);
    return item ? item->GetInt() : fallback;
}

double SnapDouble(const AttributeSnapshot& a, const wxString& key, double fallback) {
    const ConfItem* item = a.mSettings.FindItem(key);
    return item ? item->GetDouble() : fallback;
}

wxString SnapText(const AttributeSnapshot& a, const wxString& key, const wxString& fallback) {
    const ConfItem* item = a.mSettings.FindItem(key);
    return item ? item->GetValue() : fallback;
}
