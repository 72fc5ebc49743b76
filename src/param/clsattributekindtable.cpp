/*
 * Keeps one program-wide table of attribute kinds by class name, in which an unregistered name
 * counts as a modifier.
 */
#include "param/clsattributekindtable.h"

#include <map>

namespace {
std::map<wxString, AttributeKind>& Table() {
    // Built on first use, so registering during static initialisation works.
    static std::map<wxString, AttributeKind> table;
    return table;
}
} // namespace

void AttributeKindTable::Register(const wxString& className, AttributeKind kind) {
    Table()[className] = std::move(kind);
}

void AttributeKindTable::Unregister(const wxString& className) {
    Table().erase(className);
}

// The pointer survives other registrations, but not Unregister of its class.
const AttributeKind* AttributeKindTable::Find(const wxString& className) {
    auto it = Table().find(className);
    return it == Table().end() ? nullptr : &it->second;
}

bool IsModifierClass(const wxString& className) {
    return AttributeKindTable::Find(className) == nullptr;
}
