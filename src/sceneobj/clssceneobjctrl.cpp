// The scene controller: selection, path lookups, naming and the scene's
// command verbs.
#include "core/clsapphooks.h"
#include "sceneobj/clssceneobjctrl.h"

#include <algorithm>

#include <wx/log.h>

#include "core/clslinesource.h"
#include "core/clsloadreport.h"
#include "core/clsnumtext.h"
#include "core/clstokenizer.h"
#include "param/clsattribute.h"
#include "param/clsparamgroup.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjfactory.h"

namespace {
// The top level's name in move texts; no object may carry it.
const char* const kRootName = "ROOT";

// A request is one string of window names joined by "::", so a caller that has to refresh several
// windows sends it once.
void Post(const char* request) {
    AppHooks::PostRequest(request);
}

void Notify(const wxString& name, const wxString& arg) {
    AppHooks::Broadcast(name, arg);
}
} // namespace

// The settings list has a single item, mDummy. ExecuteCommand reads its value as the name of the
// active object as soon as ReadBlockLine has taken a line.
SceneObjCtrl::SceneObjCtrl() {
    SetListName("SceneObjCtrl");
    AddItem(&mDummy, "DUMMY", "", "");
}

// The selection and the active slot hold plain pointers to objects that the tree owns, so both are
// emptied before the children are deleted.
SceneObjCtrl::~SceneObjCtrl() {
    mSelection.clear();
    mActiveObject = nullptr;
    mRoot.DeleteChildren();
}

// ---------------------------------------------------------------- selection

void SceneObjCtrl::Clear() {
    ClearSelection();
    // An empty name only resets the active slot. It has to happen before the children go, since
    // the slot points into the tree.
    SelectObject(wxString(), false, false, false);
    mRoot.DeleteChildren();
}

void SceneObjCtrl::ClearSelection() {
    mSelection.clear();
}

bool SceneObjCtrl::IsSelected(const SceneObj_cls* object) const {
    return std::find(mSelection.begin(), mSelection.end(), object) != mSelection.end();
}

// Makes the named object active and puts it in the selection. With add false the rest of the
// selection is dropped, unless the object was active already. With toggle true, naming the active
// object takes it out again and leaves nothing active; naming any other object selects it as
// usual.
void SceneObjCtrl::SelectObject(wxString name, bool add, bool notify, bool toggle) {
    if (!name.empty()) {
        SceneObj_cls* previous = mActiveObject;
        mActiveObject = mRoot.FindByName(name);
        // Selecting the active object again keeps the rest of the selection.
        if (!toggle && mActiveObject == previous) add = true;
        // A toggle removes the object only when it is the active one. One that is merely selected
        // becomes active and stays in the selection.
        if (toggle && mActiveObject && mActiveObject == previous) {
            DeselectObject(name, notify);
            mActiveObject = nullptr;
        }
    } else {
        mActiveObject = nullptr;
    }
    // Clearing comes before the push below, so an active object that was just cleared out is put
    // back and remains a selected one.
    if (!add) ClearSelection();
    if (mActiveObject && !IsSelected(mActiveObject)) {
        mSelection.push_back(mActiveObject);
        // Sent only when the object enters the selection; making an object active that is still
        // selected sends nothing.
        Notify("SelectObject", "SceneObjCtrl::Obj::" + name);
    }
    if (notify) Post("OUTLINER::TIMELINE::VIEW3D");
}

// Touches the selection only. The active slot is left as it is, and SelectObject empties it itself
// after this call.
void SceneObjCtrl::DeselectObject(wxString name, bool notify) {
    if (SceneObj_cls* object = mRoot.FindByName(name))
        mSelection.erase(std::remove(mSelection.begin(), mSelection.end(), object), mSelection.end());
    if (notify) Post("OUTLINER::TIMELINE");
}

void SceneObjCtrl::SortSelectionByTree() {
    mSelection = mRoot.OrderByTree(mSelection);
}

// ---------------------------------------------------------------- path lookups

void StripSceneObjCtrlPrefix(wxString& path) {
    // The fields are taken from a copy, so a path without the prefix comes back unchanged.
    // "SceneObjCtrl::Obj::Cube::Size" becomes "Cube::Size".
    wxString rest = path;
    if (TakeFirstToken(rest, "::") != "SceneObjCtrl") return;
    TakeFirstToken(rest, "::");
    path = rest;
}

// Accepts a path with or without its leading fields: "SceneObjCtrl::Obj::Cube::Size",
// "SceneObj::Cube::Size" and "Cube::Size" reach the same item. Null when the object, or the
// attribute of a longer path, is not found.
ConfItem* SceneObjCtrl::FindConfItemByPath(wxString path) const {
    wxString name = TakeFirstToken(path, "::");
    if (name == "SceneObjCtrl") {
        TakeFirstToken(path, "::");
        name = TakeFirstToken(path, "::");
    }
    if (name == "SceneObj") name = TakeFirstToken(path, "::");
    SceneObj_cls* object = mRoot.FindByName(name);
    if (!object) return nullptr;
    const wxString field = TakeFirstToken(path, "::");
    // Nothing left after the field means it is a key of the object itself, as in "Cube::Size".
    // Otherwise the field names an attribute and the rest is the key in it, as in
    // "Cube::Mat::Color".
    if (path.empty()) return object->FindItemByKey(field);
    Attribute_cls* attribute = object->FindAttributeByName(field, 0);
    return attribute ? attribute->FindItemByKey(path) : nullptr;
}

ParamGroup* SceneObjCtrl::FindParamGroupByPath(wxString path) const {
    wxString name = TakeFirstToken(path, "::");
    if (name == "SceneObjCtrl") {
        TakeFirstToken(path, "::");
        name = TakeFirstToken(path, "::");
    }
    SceneObj_cls* object = mRoot.FindByName(name);
    if (!object) return nullptr;
    const wxString group = TakeFirstToken(path, "::");
    return object->FindParamGroup(group, path);
}

// Unlike the two lookups above, this one skips no "SceneObjCtrl" prefix: the path has to begin
// with the object's name.
Param* SceneObjCtrl::FindParamByPath(wxString path) const {
    SceneObj_cls* object = mRoot.FindByName(TakeFirstToken(path, "::"));
    if (!object) return nullptr;
    const wxString field = TakeFirstToken(path, "::");
    ParamGroup* group = object->FindParamGroup(field, path);
    if (!group) return nullptr;
    // Object, attribute, group and channel, or object, group and channel:
    // both end with the channel name.
    const wxString prefix = group->GetName() + "::";
    // For "Cube::Mat::Scale::X" the path is "Scale::X" here and is cut to "X". For
    // "Cube::Scale::X" it is "X" already and stays so.
    if (path.StartsWith(prefix)) path.Replace(prefix, wxString());
    return group->FindParam(path);
}

// ---------------------------------------------------------------- naming

wxString MakeUniqueName(const wxString& name) {
    // The search runs from the end, so only the last dot counts: "a.b.001" gives "a.b.002".
    const int dot = name.Find('.', true);
    if (dot == wxNOT_FOUND) return name + ".001";
    const wxString suffix = name.Mid(static_cast<size_t>(dot) + 1);
    if (suffix.length() == 3) {
        const std::string ascii = NumText::ToAscii(suffix);
        char* end = nullptr;
        const long n = NumText::ParseLong(ascii.c_str(), &end);
        // The suffix must print back as itself, which keeps one like "+12" from being counted up.
        // "Cube.007" gives "Cube.008" and "Cube.12" gives "Cube.12.001". "Cube.999" gives
        // "Cube.1000", whose four digits are no longer counted, so the next form is
        // "Cube.1000.001".
        if (end && *end == '\0' && wxString::Format("%03ld", n) == suffix)
            return name.Left(static_cast<size_t>(dot) + 1) + wxString::Format("%03ld", n + 1);
    }
    return name + ".001";
}

wxString SceneObjCtrl::MakeUniqueName(const wxString& name) const {
    // A hint skips the names before it because they were taken. Once any name has been freed that
    // may no longer hold, so all hints are dropped and the chains are walked from their start
    // again.
    if (mHintsFreedMark != mRoot.NamesFreed()) {
        mUniqueNameHints.clear();
        mHintsFreedMark = mRoot.NamesFreed();
    }
    auto hint = mUniqueNameHints.find(name);
    wxString candidate = hint == mUniqueNameHints.end() ? name : hint->second;
    // The hint is tested too, as it has usually been given to an object since. With "Cube" and
    // "Cube.001" in use the answer is "Cube.002"; when that is used, the next call starts there
    // and gives "Cube.003". The leading "::" picks the free function; without it the member would
    // call itself.
    while (candidate == kRootName || mRoot.IsNameUsed(candidate, nullptr))
        candidate = ::MakeUniqueName(candidate);
    if (candidate != name) mUniqueNameHints[name] = candidate;
    return candidate;
}

// ---------------------------------------------------------------- command dispatcher

bool SceneObjCtrl::ExecuteCommand(LineSource& lines, const wxString& owner, const wxString& rest) {
    if (ReadBlockLine(lines, owner, rest)) {
        // The writer stored the active object's name here.
        SelectObject(mDummy.GetValue(), false, true, false);
        return true;
    }
    // The scene's own lines name their object and go to it below; offering
    // them to every object first made loading and adding quadratic in the
    // number of objects. Other lines (blocks that undo records carry) reach
    // the object that takes them.
    if (owner != "SceneObjCtrl") {
        // The objects are offered the line in turn and the first that takes it ends the search.
        // False tells the caller that none did.
        std::vector<SceneObj_cls*> objects;
        mRoot.Flatten(objects);
        for (SceneObj_cls* object : objects) {
            if (!object->ExecuteCommand(lines, owner, rest)) continue;
            Post("OUTLINER::CONSOLE::VIEW3D::PROPERTY_OBJECT::PROPERTY_MATERIAL::PROPERTY_MODIFIER::"
                 "PROPERTY_DATAPROC");
            return true;
        }
        return false;
    }
    wxString r = rest;
    const wxString verb = TakeFirstToken(r, "::");
    const wxString name = TakeFirstToken(r, "::");
    bool done = false;
    if (verb == "Move") {
        done = MoveCommand(name, r);
    } else if (verb == "SetToChild") {
        done = SetToChildCommand(name, r);
    } else if (verb == "Rename") {
        done = RenameCommand(name, r);
    } else if (verb == "New") {
        // For this verb the second field is the class of the new object, not the name of an
        // existing one.
        done = CreateObject(lines, name, r);
    } else if (verb == "Delete") {
        done = DeleteByName(name, r);
    } else if (verb == "ReadProperties") {
        done = ReadProperties(lines, name, r);
    } else if (verb == "Obj") {
        if (SceneObj_cls* object = mRoot.FindByName(name)) {
            const wxString subOwner = TakeFirstToken(r, "::");
            done = object->ExecuteCommand(lines, subOwner, r);
        }
    }
    // The flag only decides whether the windows are refreshed. A scene line counts as handled even
    // when its verb is unknown or its object is missing.
    if (done)
        Post("OUTLINER::TIMELINE::CONSOLE::GRAPH::COLOR_CURVE::VIEW3D::PROPERTY_OBJECT::"
             "PROPERTY_MATERIAL::PROPERTY_MODIFIER::PROPERTY_DATAPROC");
    return true;
}

bool SceneObjCtrl::CreateObject(LineSource& lines, const wxString& className, wxString rest) {
    const wxString type = TakeFirstToken(rest, "::");
    wxString name = TakeFirstToken(rest, "::");
    if (name == kRootName) {
        // Moves address the top level by this name; an object carrying it
        // would capture them.
        const wxString unique = MakeUniqueName(name);
        wxLogWarning("The object name \"%s\" is reserved; the new object is named \"%s\"", name, unique);
        name = unique;
    }
    std::unique_ptr<SceneObj_cls> object = SceneObjFactory::Create(className, &mRoot, type, name);
    if (!object) {
        // The count starts at 1 for the "New" line itself; the lines of the properties block that
        // follows are added to it.
        const int count = 1 + SkipPropertiesBlock(lines, name);
        if (LoadReport::IsOpen())
            LoadReport::NoteUnknownKind("object", className, count, false);
        else
            wxLogWarning("Unknown object class \"%s\": nothing was created", className);
        return true;
    }
    // SelectObject finds objects by name in the tree, so the new one has to be appended first. No
    // refresh is requested here because ExecuteCommand posts one after the verb.
    SelectObject(mRoot.AppendChild(std::move(object))->GetName(), false, false, false);
    return true;
}

int SceneObjCtrl::SkipPropertiesBlock(LineSource& lines, const wxString& name) {
    const size_t before = lines.Tell();
    wxString line;
    if (!lines.ReadLine(line) || line != "SceneObjCtrl::ReadProperties::" + name) {
        // The line belongs to something else, so it is put back for the next reader.
        lines.Seek(before);
        return 0;
    }
    // The 1 stands for the header line just read.
    return 1 + SkipPropertiesBody(lines);
}

int SceneObjCtrl::SkipPropertiesBody(LineSource& lines) {
    int count = 0;
    wxString line;
    // The position before each line is kept so that a line too many can be given back.
    for (size_t before = lines.Tell(); lines.ReadLine(line); before = lines.Tell()) {
        // A block that lost its end line stops before the next object.
        if (line.StartsWith("SceneObjCtrl::")) {
            lines.Seek(before);
            break;
        }
        // The end line is counted too: two item lines and the end line give 3. A line that was put
        // back is not.
        ++count;
        if (line.StartsWith("ReadProperties")) break;
    }
    return count;
}

void SceneObjCtrl::DeleteObject(std::unique_ptr<SceneObj_cls> object) {
    if (!object) return;
    // Copied now because the notification goes out when the object no longer exists.
    const wxString name = object->GetName();
    if (mActiveObject == object.get()) mActiveObject = nullptr;
    mSelection.erase(std::remove(mSelection.begin(), mSelection.end(), object.get()), mSelection.end());
    object.reset();
    Notify("DeleteObject", name);
}

bool SceneObjCtrl::DeleteByName(const wxString& name, const wxString&) {
    SceneObj_cls* object = mRoot.FindByName(name);
    if (!object) return false;
    // An object without a parent pointer sits at the top level, whose children belong to mRoot.
    ParentObj_cls* parent = object->mParent ? object->mParent : &mRoot;
    // The children take the deleted object's place, in their order.
    int position = parent->IndexOfChild(object) + 1;
    // Child 0 is taken each time, as the remaining ones move up. With A, B, C in the parent and x,
    // y under B, position starts at 2 and the row becomes A, B, x, y, C; unlinking B then leaves
    // A, x, y, C.
    while (object->GetChildCount() > 0) {
        parent->InsertChild(object->UnlinkChild(object->GetChild(0)), position++);
    }
    DeleteObject(parent->UnlinkChild(object));
    return true;
}

bool SceneObjCtrl::RenameCommand(const wxString& name, wxString rest) {
    SceneObj_cls* object = mRoot.FindByName(name);
    if (!object) return false;
    TakeFirstToken(rest, "::"); // "To"
    wxString newName = TakeFirstToken(rest, "::");
    if (newName == kRootName) {
        newName = MakeUniqueName(newName);
        wxLogWarning("The object name \"%s\" is reserved; \"%s\" is renamed \"%s\"", kRootName, name,
                     newName);
    }
    object->SetName(newName);
    Notify("RenameObject", name + "::" + newName);
    return true;
}

// The rest reads "To::parent::index". An index that is negative or past the last child puts the
// object at the end.
bool SceneObjCtrl::MoveCommand(const wxString& name, wxString rest) {
    SceneObj_cls* object = mRoot.FindByName(name);
    if (!object) return false;
    TakeFirstToken(rest, "::"); // "To"
    const wxString parent = TakeFirstToken(rest, "::");
    const std::string digits = NumText::ToAscii(TakeFirstToken(rest, "::"));
    const long index = NumText::ParseLong(digits.c_str(), nullptr);
    PlaceObject(object, parent, index);
    return true;
}

bool SceneObjCtrl::SetToChildCommand(const wxString& name, wxString rest) {
    SceneObj_cls* object = mRoot.FindByName(name);
    if (!object) return false;
    TakeFirstToken(rest, "::"); // "To"
    PlaceObject(object, TakeFirstToken(rest, "::"), -1);
    return true;
}

void SceneObjCtrl::PlaceObject(SceneObj_cls* object, const wxString& parentName, long index) {
    // The top level is also the target when no object has the parent's name, so such a move still
    // takes place.
    ParentObj_cls* target = &mRoot;
    if (parentName != kRootName)
        if (SceneObj_cls* named = mRoot.FindByName(parentName)) target = named;
    // Never under itself or its own subtree.
    for (ParentObj_cls* node = target; node && node->IsSceneObject();
         node = static_cast<SceneObj_cls*>(node)->mParent)
        if (node == object) return;
    // The reference child is taken before the object is unlinked; the undo
    // texts of the structure edits are computed for exactly this rule.
    SceneObj_cls* reference =
        index >= 0 && index < target->GetChildCount() ? target->GetChild(static_cast<int>(index)) : nullptr;
    // The object already stands at that place. Going on would unlink the very child that the new
    // position is measured from.
    if (reference == object) return;
    ParentObj_cls* from = object->mParent ? object->mParent : &mRoot;
    std::unique_ptr<SceneObj_cls> moved = from->UnlinkChild(object);
    if (!moved) return;
    // The index is looked up again because unlinking may have shifted it. Moving A to index 2 of
    // A, B, C takes C as reference; without A it is at index 1, and the result is B, A, C.
    target->InsertChild(std::move(moved), reference ? target->IndexOfChild(reference) : -1);
}

bool SceneObjCtrl::ReadProperties(LineSource& lines, const wxString& name, const wxString&) {
    SceneObj_cls* object = mRoot.FindByName(name);
    if (!object) {
        // Lines meant for a missing object must not reach the objects there are.
        const int count = 1 + SkipPropertiesBody(lines);
        const wxString what =
            wxString::Format("properties of a missing object \"%s\": %d line(s) left out", name, count);
        if (LoadReport::IsOpen())
            LoadReport::NoteDamage(what);
        else
            wxLogWarning("%s", what);
        return true;
    }
    wxString line;
    while (lines.ReadLine(line)) {
        wxString rest = line;
        const wxString first = TakeFirstToken(rest, "::");
        // The result is not looked at: a line the object does not take is dropped and reading goes
        // on.
        object->ExecuteCommand(lines, first, rest);
        // Tested after the call, so the object receives the end line of its block as well.
        if (first == "ReadProperties") break;
    }
    return true;
}
