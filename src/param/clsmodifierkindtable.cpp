/*
 * Holds the map from class name to modifier kind that registration fills and lookups read.
 */
#include "param/clsmodifierkindtable.h"

#include <map>

namespace {
std::map<wxString, ModifierKind>& Table() {
    // Created on first use, so static initialisers elsewhere may register before this file's own
    // have run.
    static std::map<wxString, ModifierKind> table;
    return table;
}
} // namespace

void ModifierKindTable::Register(const wxString& className, ModifierKind kind) {
    // Registering a name again replaces its earlier entry.
    Table()[className] = std::move(kind);
}

void ModifierKindTable::Unregister(const wxString& className) {
    Table().erase(className);
}

const ModifierKind* ModifierKindTable::Find(const wxString& className) {
    auto it = Table().find(className);
    return it == Table().end() ? nullptr : &it->second;
}
