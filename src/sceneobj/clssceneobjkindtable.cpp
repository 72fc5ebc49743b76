/*
 * Maps class names to kinds and creates scene objects through them; Create gives null for a kind
 * without a create hook as well as for an unknown name.
 */
#include "sceneobj/clssceneobjkindtable.h"

#include <map>

namespace {
// Built on the first call, so a registration made during static initialisation already finds the
// map.
std::map<wxString, SceneObjKind>& Table() {
    static std::map<wxString, SceneObjKind> table;
    return table;
}
} // namespace

void SceneObjKindTable::Register(const wxString& className, SceneObjKind kind) {
    Table()[className] = std::move(kind);
}

void SceneObjKindTable::Unregister(const wxString& className) {
    Table().erase(className);
}

const SceneObjKind* SceneObjKindTable::Find(const wxString& className) {
    auto it = Table().find(className);
    return it == Table().end() ? nullptr : &it->second;
}

SceneObj_cls* SceneObjKindTable::Create(const wxString& className, ParentObj_cls* parent,
                                        const wxString& type, const wxString& name) {
    const SceneObjKind* kind = Find(className);
    if (!kind || !kind->create) return nullptr;
    return kind->create(parent, type, name);
}
