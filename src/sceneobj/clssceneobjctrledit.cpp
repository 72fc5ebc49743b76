// The scene's undoable structure edits, the scene-wide key operations and
// visibility switches, and the scene's part of a project file. None of the
// edits changes the tree itself: each records a pair of command texts and
// steps the history, which runs the forward text through the dispatcher.
#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "core/clsnumtext.h"
#include "core/clsrequire.h"
#include "core/clstokenizer.h"
#include "core/clsundohistory.h"
#include "filter/clsfilterctrl.h"
#include "param/clsattribute.h"
#include "param/clsparam.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/object/clslightsource.h"
#include "sceneobj/object/clsprimitive.h"

namespace {
// Takes the way back first and the forward text second. The forward text is run at once, so
// callers read whatever the undo text needs, such as old places, before calling this.
void RecordAndRun(const wxString& undo, const wxString& redo) {
    REQUIRE_GLOBAL(gUndoHistory).RecordAndDo(undo, redo);
}

// Everything recorded until the matching CloseBlock is undone and redone together. The callers
// pass the same name to both and make their early returns before opening, so a block is not left
// open.
void OpenBlock(const wxString& name) {
    REQUIRE_GLOBAL(gUndoHistory).OpenBlock(name);
}

void CloseBlock(const wxString& name) {
    REQUIRE_GLOBAL(gUndoHistory).CloseBlock(name);
}

// MoveText("Box", "ROOT", 2) gives "SceneObjCtrl::Move::Box::To::ROOT::2". The index counts the
// parent's children while the object is still in its old place.
wxString MoveText(const wxString& object, const wxString& parent, int index) {
    return "SceneObjCtrl::Move::" + object + "::To::" + parent + "::" + wxString::Format("%d", index);
}

// Carries no index, unlike MoveText: the object is appended behind the parent's existing children.
wxString ChildText(const wxString& object, const wxString& parent) {
    return "SceneObjCtrl::SetToChild::" + object + "::To::" + parent;
}

wxString NewText(const wxString& className, const wxString& type, const wxString& name) {
    return "SceneObjCtrl::New::" + className + "::" + type + "::" + name;
}

wxString DeleteText(const wxString& name) {
    return "SceneObjCtrl::Delete::" + name;
}

wxString RenameText(const wxString& from, const wxString& to) {
    return "SceneObjCtrl::Rename::" + from + "::To::" + to;
}

// Gives the type word that a "New" text needs to create the object again. Without a "Type="
// setting the index is -1, and a kind without a typeWord function gives an empty text.
wxString TypeOf(const SceneObj_cls& object) {
    ConfItem* type = object.FindItem("Type=");
    const long index = type ? static_cast<long>(type->GetInt()) : -1;
    const SceneObjKind& kind = object.GetKind();
    return kind.typeWord ? kind.typeWord(index) : wxString();
}
} // namespace

namespace {
// An index outside the list gives the word "InvalidType" instead of reading past the names; a
// negative index is caught before the cast to size_t would make it huge.
wxString TypeName(const wxArrayString& names, long index) {
    return index >= 0 && index < static_cast<long>(names.size()) ? names[static_cast<size_t>(index)]
                                                                 : wxString("InvalidType");
}
} // namespace

wxString PrimitiveTypeName(long index) {
    return TypeName(Primitive_cls::TypeNames(), index);
}

wxString LightTypeName(long index) {
    return TypeName(LightSource_cls::TypeNames(), index);
}

// ---------------------------------------------------------------- creation

void SceneObjCtrl::RecordNewObject(const wxString& name, const wxString& className, const wxString& type) {
    // The undo deletes by name alone, so the name has to be unique before it gets here; the
    // callers pass it through MakeUniqueName first.
    RecordAndRun(DeleteText(name), NewText(className, type, name));
}

wxString SceneObjCtrl::NewPrimitive(int typeIndex, const wxString& wantedName) {
    if (typeIndex == 9999) return wxString();
    const wxString type = PrimitiveTypeName(typeIndex);
    const wxString name = MakeUniqueName(wantedName.empty() ? type : wantedName);
    RecordNewObject(name, "Primitive_cls", type);
    // The name may differ from the wanted one, so callers have to go on with the returned name.
    return name;
}

wxString SceneObjCtrl::NewLight(int typeIndex, const wxString& wantedName) {
    const wxString type = LightTypeName(typeIndex);
    const wxString name = MakeUniqueName(wantedName.empty() ? type : wantedName);
    RecordNewObject(name, "LightSource_cls", type);
    return name;
}

wxString SceneObjCtrl::NewObject(const wxString& kindWord, const wxString& wantedName) {
    const wxString name = MakeUniqueName(wantedName.empty() ? kindWord : wantedName);
    // The class text is derived from the word: "Camera" gives "Camera_cls", with "Camera" also
    // standing as the type text.
    RecordNewObject(name, kindWord + "_cls", kindWord);
    return name;
}

// ---------------------------------------------------------------- places and moves

bool SceneObjCtrl::PlaceOf(const SceneObj_cls* object, wxString& parent, int& index) const {
    // An object without a parent pointer is looked up under the root. The root is no scene object
    // and has no name of its own, so it is written as "ROOT", which is why RenameObject refuses
    // that name to objects.
    const ParentObj_cls* p = object->mParent ? object->mParent : &mRoot;
    parent = p->IsSceneObject() ? static_cast<const SceneObj_cls*>(p)->GetName() : wxString("ROOT");
    index = p->IndexOfChild(object);
    // False means that the parent does not list the object as a child; parent and index are then
    // of no use for a command text.
    return index >= 0;
}

// Moves the object before or after the target, or to the end of the root for "End". The extra
// count shifts the place further behind the target, for the later members of a multiple move. An
// unknown target, or a move that changes nothing, records no step.
void SceneObjCtrl::MoveObjectTo(SceneObj_cls* object, const wxString& target, bool after, int extra) {
    if (!object || object->GetName() == target) return;
    wxString p0, parent;
    int i0 = 0, index = 0;
    if (!PlaceOf(object, p0, i0)) return;
    SceneObj_cls* t = nullptr;
    if (target == "End") {
        parent = "ROOT";
        index = mRoot.GetChildCount();
    } else {
        t = mRoot.FindByName(target);
        if (!t || !PlaceOf(t, parent, index)) return;
        // With the target at index 2, extra 0 gives 3, directly behind it, and extra 1 gives 4,
        // behind an object already placed there.
        if (after) index += extra + 1;
    }
    if (parent == p0) {
        // Index i0 is the place before the object itself and i0 + 1 the place right behind it;
        // both leave the order as it is.
        if (index == i0 || index == i0 + 1) return; // already there
        // The object leaves its place first, so the way back is one further.
        if (index < i0) ++i0;
    }
    // An object must not be moved next to something inside itself, as it would become its own
    // descendant. This looks at the target and its ancestors by name.
    if (t && t->IsSelfOrAncestorNamed(object->GetName())) return;
    // For A B C D, moving D before B records index 1 forward and, with i0 raised from 3 to 4,
    // index 4 back. Undoing from A D B C then puts D behind C again. Moving A before D needs no
    // such shift: its way back stays 0.
    RecordAndRun(MoveText(object->GetName(), p0, i0), MoveText(object->GetName(), parent, index));
}

void SceneObjCtrl::MoveActiveTo(const wxString& target, bool after) {
    if (!mActiveObject || mActiveObject->GetName() == target) return;
    // With several objects selected the whole selection moves, not just the active object.
    if (mSelection.size() >= 2) {
        MoveSelectedTo(target, after);
        return;
    }
    MoveObjectTo(mActiveObject, target, after, 0);
}

void SceneObjCtrl::MoveSelectedTo(const wxString& target, bool after) {
    // Tree order makes the result independent of the order in which the objects were clicked.
    SortSelectionByTree();
    OpenBlock("MoveMultiple");
    // The loop runs over a copy because the commands it dispatches may act on mSelection.
    const std::vector<SceneObj_cls*> selection = mSelection;
    // The target is looked up again for each object, since earlier moves can shift it. For A B T,
    // moving A and B behind T first gives B T A; T is now at 1, so B with k = 1 goes to 1 + 1 + 1
    // = 3, giving T A B.
    for (size_t k = 0; k < selection.size(); ++k)
        if (selection[k]->GetName() != target) MoveObjectTo(selection[k], target, after, static_cast<int>(k));
    CloseBlock("MoveMultiple");
}

void SceneObjCtrl::SetObjectToChild(SceneObj_cls* object, const wxString& parent) {
    SceneObj_cls* t = mRoot.FindByName(parent);
    // Refuses a parent that is the object itself or lies below it, which would close a loop in the
    // tree.
    if (t && t->IsSelfOrAncestorNamed(object->GetName())) return;
    wxString p0;
    int i0 = 0;
    if (!PlaceOf(object, p0, i0)) return;
    // The old index needs no correction here, unlike in MoveObjectTo: appending puts the object
    // behind its old place or under another parent, so nothing is inserted in front of that place.
    RecordAndRun(MoveText(object->GetName(), p0, i0), ChildText(object->GetName(), parent));
}

void SceneObjCtrl::SetActiveToChild(const wxString& parent) {
    if (!mActiveObject || mActiveObject->GetName() == parent) return;
    if (mSelection.size() >= 2) {
        SetSelectedToChild(parent);
        return;
    }
    SetObjectToChild(mActiveObject, parent);
}

void SceneObjCtrl::SetSelectedToChild(const wxString& parent) {
    SortSelectionByTree();
    OpenBlock("ToChildMultiple");
    const std::vector<SceneObj_cls*> selection = mSelection;
    for (SceneObj_cls* object : selection)
        if (object->GetName() != parent) SetObjectToChild(object, parent);
    CloseBlock("ToChildMultiple");
}

void SceneObjCtrl::MoveAttributeTo(wxString path, int position) {
    // TakeFirstToken cuts the object's name off the path, so path holds just the rest from here
    // on: "Box::Bend" leaves "Bend".
    SceneObj_cls* object = mRoot.FindByName(TakeFirstToken(path, "::"));
    if (!object) return;
    if (object->HasAttributeNamed(path)) object->MoveModifierTo(path, position);
    if (object->HasDataProcNamed(path)) object->MoveDataProcTo(path, position);
}

// ---------------------------------------------------------------- rename, duplicate, delete

namespace {
// The settings whose value names another object: links of materials,
// particles and isosurfaces, the particles' sort object, a camera's focus
// object, the targets of modifiers, data processors and legends, and
// boolean shapes.
const char* const kObjectReferenceKeys[] = {
    "Link=", "VolumeLink=", "SortObject=", "BlurFocusObj=", "Target=", "BooleanObject="};

// Whether the value names the object, alone or as the head of a path.
bool NamesObject(const wxString& value, const wxString& name) {
    // The "::" keeps longer names apart: for "Box" both "Box" and "Box::Curve" match, but "Box2"
    // does not.
    return value == name || value.StartsWith(name + "::");
}

// Both the value and the key have to fit, so a text setting that happens to hold the object's name
// is left alone.
void CollectReferences(const ConfListContainer_cls& list, const wxString& name, std::vector<ConfItem*>& out) {
    for (ConfItem* item : list.GetItems()) {
        if (!NamesObject(item->GetValue(), name)) continue;
        for (const char* key : kObjectReferenceKeys)
            if (item->mKey == key) {
                out.push_back(item);
                break;
            }
    }
}

// Every setting of the scene and of the filters that names the object.
std::vector<ConfItem*> ReferencesTo(const ParentObj_cls& root, const wxString& name) {
    std::vector<ConfItem*> out;
    // "None" is what an unset link holds, whatever objects are called.
    if (name == "None") return out;
    std::vector<SceneObj_cls*> objects;
    root.Flatten(objects);
    for (SceneObj_cls* object : objects) {
        CollectReferences(*object, name, out);
        for (int i = 0; i < object->GetAttributeCount(); ++i)
            CollectReferences(*object->GetAttributeAt(i), name, out);
        for (int i = 0; i < object->GetDataProcCount(); ++i)
            CollectReferences(*object->GetDataProcAt(i), name, out);
        Attribute_cls* material = object->GetMaterial();
        // A material that is also in the attribute list was collected above. Collecting it twice
        // would make RenameObject rewrite it twice: from "Box" to "Crate", the second pass would
        // cut three letters off "Crate" and give "Cratete".
        if (material && object->IndexOfAttribute(material) < 0) CollectReferences(*material, name, out);
    }
    if (gFilterCtrl)
        for (int i = 0; i < gFilterCtrl->GetCount(); ++i)
            CollectReferences(*gFilterCtrl->GetFilter(i), name, out);
    return out;
}
} // namespace

void SceneObjCtrl::RenameObject(const wxString& oldName, wxString newName) {
    // An empty name could not be addressed by any later text.
    if (newName.empty() || newName == oldName || newName.Contains("::")) return;
    SceneObj_cls* object = mRoot.FindByName(oldName);
    if (!object) return;
    // Repeats until the name is neither the root's word nor used by another object. The result can
    // be the old name again, hence the second comparison below.
    while (newName == "ROOT" || mRoot.IsNameUsed(newName, object))
        newName = ::MakeUniqueName(newName);
    if (newName == oldName) return;
    // What names the object follows it in the same step, so that a rename
    // never leaves a link pointing at nothing and one undo restores both.
    const std::vector<ConfItem*> references = ReferencesTo(mRoot, oldName);
    UndoHistory_cls& history = REQUIRE_GLOBAL(gUndoHistory);
    if (!references.empty()) history.OpenBlock("RenameObject");
    history.Record(RenameText(newName, oldName), RenameText(oldName, newName));
    history.Redo();
    for (ConfItem* item : references)
        item->SetValueUndoable(newName + item->GetValue().Mid(oldName.length()));
    if (!references.empty()) history.CloseBlock("RenameObject");
}

void SceneObjCtrl::DuplicateSelected() {
    // The sources are copied up front because the last loop below changes the selection.
    const std::vector<SceneObj_cls*> sources = mSelection;
    if (sources.empty()) return;
    OpenBlock("DuplicateItems");
    struct Copy {
        wxString source, parent, name;
    };
    std::vector<Copy> copies;
    for (SceneObj_cls* source : sources) {
        wxString p0;
        int k0 = 0;
        if (!PlaceOf(source, p0, k0)) continue;
        const wxString sourceName = source->GetName();
        wxString name;
        const wxString& className = source->GetClassName();
        // Typed kinds go through RecordNewObject with a type word; the others go through
        // NewObject, which needs the class name without its "_cls" ending.
        if (const auto typeWord = source->GetKind().typeWord) {
            // A typed kind starts as its first type; the properties block sets the type.
            name = MakeUniqueName(sourceName);
            RecordNewObject(name, className, typeWord(0));
        } else if (className.EndsWith("_cls"))
            name = NewObject(className.BeforeLast('_'), sourceName);
        // A class that cannot be created leaves nothing to fill or place.
        SceneObj_cls* copy = name.empty() ? nullptr : mRoot.FindByName(name);
        if (!copy) continue;
        // The properties block written under the copy's name addresses the copy.
        source->SetName(name);
        wxString properties;
        source->WriteProperties(properties);
        // The source gets its name back before any text is run; otherwise a lookup of the copy's
        // name could find the source and fill that instead.
        source->SetName(sourceName);
        // "Skip" stands as the way back because undoing the creation removes the copy along with
        // its settings.
        RecordAndRun("Skip", properties);
        wxString ignored;
        int j = 0;
        PlaceOf(copy, ignored, j);
        // Index k0 + 1 places the copy directly behind its source.
        RecordAndRun(MoveText(name, p0, j), MoveText(name, p0, k0 + 1));
        copies.push_back({sourceName, p0, name});
    }
    // Copies of a parent and its child become a copied parent with its copied child.
    for (Copy& c : copies)
        for (const Copy& other : copies)
            if (c.parent == other.source) {
                c.parent = other.name;
                break;
            }
    for (const Copy& c : copies) {
        SceneObj_cls* copy = mRoot.FindByName(c.name);
        if (!copy) continue;
        wxString parent;
        int index = 0;
        PlaceOf(copy, parent, index);
        if (parent == c.parent) continue;
        // SetActiveToChild works on the active object, so the copy has to be selected first.
        SelectObject(c.name, false, true, false);
        SetActiveToChild(c.parent);
    }
    CloseBlock("DuplicateItems");
}

// The delete itself is one forward text; the remaining records have "Skip" forward and exist for
// their undo. Since undo runs backwards, the object is created first, then gets its children, then
// its settings, and is moved to its old place last.
void SceneObjCtrl::DeleteSelected() {
    const std::vector<SceneObj_cls*> selection = mSelection;
    if (selection.empty()) return;
    OpenBlock("DeleteItems");
    for (SceneObj_cls* object : selection) {
        wxString p0;
        int i0 = 0;
        if (!PlaceOf(object, p0, i0)) continue;
        // Names, type, settings and children are all read before the delete text runs, because the
        // object must not be touched after it.
        const wxString name = object->GetName();
        const wxString className = object->GetClassName();
        const wxString type = TypeOf(*object);
        wxString properties;
        object->WriteProperties(properties);
        std::vector<wxString> children;
        for (int c = 0; c < object->GetChildCount(); ++c)
            children.push_back(object->GetChild(c)->GetName());
        RecordAndRun(MoveText(name, p0, i0), DeleteText(name));
        RecordAndRun(properties, "Skip");
        // Undo runs these in reverse and each appends a child: record the
        // last child first so the children come back in their order.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            RecordAndRun(ChildText(*it, name), "Skip");
        // Recorded last so that it is undone first: the other undo texts address the object by
        // name and need it to exist.
        RecordAndRun(NewText(className, type, name), "Skip");
    }
    CloseBlock("DeleteItems");
}

// ---------------------------------------------------------------- key operations

void SceneObjCtrl::DeselectKeysExcept(wxString path) {
    StripSceneObjCtrlPrefix(path);
    for (int i = 0; i < mRoot.GetChildCount(); ++i) {
        SceneObj_cls* object = mRoot.GetChild(i);
        // A path that is just a top-level object's name spares that object entirely; with a longer
        // path each object gets the path and sorts out its own part.
        if (object->GetName() != path) object->DeselectKeysExcept(path);
    }
}

bool SceneObjCtrl::SetKeyTypeFromClick(wxString path, int keyIndex, bool m1, bool m2, bool m3) {
    // Without a modifier the click is no request to change the type, and false tells the caller
    // so.
    if (!m1 && !m2 && !m3) return false;
    StripSceneObjCtrlPrefix(path);
    Param* param = FindParamByPath(path);
    if (!param) return false;
    // The prefix is put back because the path was stripped for the lookup, while this call takes
    // the full form.
    return param->ToggleKeyType("SceneObjCtrl::Obj::" + path, keyIndex, m1, m2, m3);
}

bool SceneObjCtrl::SelectKey(wxString path, int keyIndex, bool select, bool keep, double tolerance) {
    StripSceneObjCtrlPrefix(path);
    Param* param = FindParamByPath(path);
    return param ? param->SelectKey(keyIndex, select, keep, tolerance) : false;
}

wxString SceneObjCtrl::BuildSelectedKeysText() {
    wxString blocks;
    // Each object appends its keys to blocks and returns a time; the smallest becomes the offset.
    // Results of 0.4 and 0.25 give 0.25, and the start value caps the offset at 1. The header can
    // be put together only after the loop for that reason.
    double earliest = 1.0;
    for (int i = 0; i < mRoot.GetChildCount(); ++i)
        earliest = std::min(earliest, mRoot.GetChild(i)->CopySelectedKeys(blocks));
    return "CopySelectedKeys::Offset::" + wxString(NumText::FormatG(earliest)) + "\n" + blocks;
}

void SceneObjCtrl::CopySelectedKeys() {
    const wxString text = BuildSelectedKeysText();
    if (!wxTheClipboard->Open()) return;
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    wxTheClipboard->SetData(new wxTextDataObject(text));
    wxTheClipboard->Close();
}

void SceneObjCtrl::DeleteSelectedKeys() {
    OpenBlock("DeleteSelectedTLKey");
    for (int i = 0; i < mRoot.GetChildCount(); ++i)
        mRoot.GetChild(i)->DeleteSelectedKeys();
    CloseBlock("DeleteSelectedTLKey");
}

void SceneObjCtrl::MoveSelectedKeys(double dt, double dv) {
    // Runs inside one block, so a move over several objects is undone as a whole.
    OpenBlock("MoveSelectedTLKey");
    for (int i = 0; i < mRoot.GetChildCount(); ++i)
        mRoot.GetChild(i)->MoveSelectedKeys(dt, dv);
    CloseBlock("MoveSelectedTLKey");
}

// ---------------------------------------------------------------- visibility switches

void SceneObjCtrl::SetSelectedFlag(const wxString& key, const wxString& blockName, bool on, bool lightsOnly) {
    SortSelectionByTree();
    OpenBlock(blockName);
    const std::vector<SceneObj_cls*> selection = mSelection;
    for (SceneObj_cls* object : selection) {
        if (lightsOnly && !object->HasRole(SceneObjRole_Light)) continue;
        ConfItem* item = object->FindItem(key);
        // Any nonzero value counts as on. A setting that already has the wanted state gets no
        // step, and objects without the setting are passed over.
        if (item && (item->GetInt() != 0) != on) item->SetValueUndoable(on ? "1" : "0");
    }
    CloseBlock(blockName);
}

void SceneObjCtrl::SetSelectedVisible(bool visible) {
    SetSelectedFlag("Visible=", "SetVisible", visible, false);
}

void SceneObjCtrl::SetSelectedLightsValid(bool valid) {
    SetSelectedFlag("Valid=", "SetValid", valid, true);
}

void SceneObjCtrl::ToggleFlag(const wxString& name, const wxString& key, bool lightsOnly) {
    SceneObj_cls* object = mRoot.FindByName(name);
    if (!object || (lightsOnly && !object->HasRole(SceneObjRole_Light))) return;
    ConfItem* item = object->FindItem(key);
    if (!item) return;
    // The new state comes from the named object alone. If it is hidden while others in the
    // selection are visible, all become visible instead of each one flipping.
    const bool on = item->GetInt() == 0;
    // A selected object takes the whole selection with it, as one step.
    if (IsSelected(object))
        SetSelectedFlag(key, lightsOnly ? "SetValid" : "SetVisible", on, lightsOnly);
    else
        item->SetValueUndoable(on ? "1" : "0");
}

void SceneObjCtrl::ToggleVisible(const wxString& name) {
    ToggleFlag(name, "Visible=", false);
}

void SceneObjCtrl::ToggleLightValid(const wxString& name) {
    ToggleFlag(name, "Valid=", true);
}

// ---------------------------------------------------------------- project text

void SceneObjCtrl::WriteProject(wxString& out) {
    for (int i = 0; i < mRoot.GetChildCount(); ++i)
        mRoot.GetChild(i)->WriteProject(out);
    // Reading this block back re-selects the active object.
    mDummy.SetValue(mActiveObject ? mActiveObject->GetName() : wxString());
    ConfListContainer_cls::WriteBlock(out);
}
