/*
 * Answers an object picker's questions about the scene: which objects and texts exist, and which
 * groups, attributes, modifiers and data processors an object has. Each query reads the global
 * scene tree or text list afresh and copies names out, so results hold no pointers into the scene
 * and do not follow later changes.
 */
#include "misc/clsscenepickersource.h"

#include "core/clsrequire.h"
#include "param/clsattribute.h"
#include "param/clsparamgroup.h"
#include "sceneobj/clsparentobj.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clstextdata.h"
#include "sceneobj/clstextdatactrl.h"

namespace {

// Walks depth first, adding each child before its own children. With A holding B, and C beside A,
// the result is A, B, C; the starting parent is not listed.
void ListPreOrder(const ParentObj_cls& parent, std::vector<std::pair<wxString, wxString>>& out) {
    for (int i = 0; i < parent.GetChildCount(); ++i) {
        const SceneObj_cls* child = parent.GetChild(i);
        out.emplace_back(child->GetName(), child->GetClassName());
        ListPreOrder(*child, out);
    }
}

// An attribute or data processor with the names of its parameter groups; an
// attribute that is itself a group of channels (a colour curve) lists that
// group first, under the attribute's own name.
PickerItem ItemOf(const Attribute_cls& attribute) {
    PickerItem item;
    item.name = attribute.GetName();
    item.className = attribute.GetClassName();
    // The cast is needed to call GetOwnChannelGroup on a const attribute; the result is only
    // tested for null.
    if (const_cast<Attribute_cls&>(attribute).GetOwnChannelGroup()) item.subItems.Add(attribute.GetName());
    for (int g = 0; g < attribute.GetGroupCount(); ++g)
        if (const ParamGroup* group = attribute.GetGroup(g)) item.subItems.Add(group->GetName());
    return item;
}

} // namespace

std::vector<std::pair<wxString, wxString>> ScenePickerSource::ListObjects() const {
    std::vector<std::pair<wxString, wxString>> objects;
    ListPreOrder(REQUIRE_GLOBAL(gSceneObjCtrl).mRoot, objects);
    return objects;
}

// Returns false and leaves out untouched when no object has the name.
bool ScenePickerSource::FindObject(const wxString& name, PickerObject& out) const {
    const SceneObj_cls* object = REQUIRE_GLOBAL(gSceneObjCtrl).mRoot.FindByName(name);
    if (!object) return false;
    // Clears what an earlier call left, since the loops below only append.
    out = PickerObject();
    out.name = object->GetName();
    out.className = object->GetClassName();
    for (int g = 0; g < object->GetGroupCount(); ++g)
        if (const ParamGroup* group = object->GetGroup(g)) out.groups.Add(group->GetName());
    // The object's own attributes come before its modifiers.
    const int firstModifier = object->GetFirstModifierIndex();
    // With firstModifier 2 and five entries, indices 0 and 1 go to attributes and 2 to 4 to
    // modifiers.
    for (int i = 0; i < object->GetAttributeCount(); ++i)
        if (const Attribute_cls* a = object->GetAttributeAt(i))
            (i < firstModifier ? out.attributes : out.modifiers).push_back(ItemOf(*a));
    for (int i = 0; i < object->GetDataProcCount(); ++i)
        if (const Attribute_cls* d = object->GetDataProcAt(i)) out.dataProcessors.push_back(ItemOf(*d));
    return true;
}

// Attributes are searched before data processors, so an attribute wins if both share the name.
// False means that either the object or the item was not found.
bool ScenePickerSource::FindItem(const wxString& objectName, const wxString& itemName,
                                 PickerItem& out) const {
    const SceneObj_cls* object = REQUIRE_GLOBAL(gSceneObjCtrl).mRoot.FindByName(objectName);
    if (!object) return false;
    if (const Attribute_cls* a = object->FindAttributeByName(itemName, 0)) {
        out = ItemOf(*a);
        return true;
    }
    if (const Attribute_cls* d = object->FindDataProcByName(itemName)) {
        out = ItemOf(*d);
        return true;
    }
    return false;
}

wxArrayString ScenePickerSource::ListTexts() const {
    wxArrayString names;
    const TextDataCtrl& texts = REQUIRE_GLOBAL(gTextDataCtrl);
    // Null entries are skipped, so a position in the result may differ from the text's index.
    for (size_t i = 0; i < texts.GetCount(); ++i)
        if (const TextData* text = texts.GetText(i)) names.Add(text->GetName());
    return names;
}
