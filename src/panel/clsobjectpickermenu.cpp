/*
 * Fills, pages and answers the picker popup. A list is two parallel arrays, labels and paths, and
 * a menu id maps to an index in both through pageStart. The Build functions reset the state, fill
 * the arrays from the installed source and pop up the first page. The chosen id then goes to
 * GetPickedPath, which returns a finished path, or presents a further menu and returns an empty
 * string. depth counts the drill-down steps and decides how a path is read, so a new choice has to
 * start with a Build function.
 */
#include "panel/clsobjectpickermenu.h"

#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "panel/clsmodifiersection.h"
#include "param/clsmaterialkinds.h"
#include "sceneobj/clssceneobjfactory.h"

namespace {
// Null while no scene is installed behind the panels (a panel made on its
// own): the lists then hold only their fixed entries, so every use checks it.
ObjectPickerSource* gPickerSource = nullptr;

bool EndsWithSeparator(const wxString& path) {
    return path.EndsWith("::");
}

// The 2 is the length of "::": "Cube::" becomes "Cube", and a path without the ending comes back
// unchanged.
wxString WithoutFinalSeparator(const wxString& path) {
    return EndsWithSeparator(path) ? path.Left(path.length() - 2) : path;
}
} // namespace

// Only the pointer is kept, so the source has to outlive its use here or be replaced by null
// first.
void SetObjectPickerSource(ObjectPickerSource* source) {
    gPickerSource = source;
}
ObjectPickerSource* GetObjectPickerSource() {
    return gPickerSource;
}

// Both arrays are cleared together, as one index serves both. The kind tells GetPickedPath what an
// entry ending in "::" opens: 1 an object's items, 2 its colour curves.
void ObjectPickerMenu::Reset(wxWindow* window, int kind) {
    owner = window;
    pageStart = 0;
    depth = 0;
    labels.clear();
    paths.clear();
    listKind = kind;
}

void ObjectPickerMenu::AddNoItem() {
    labels.Add("No Item");
    paths.Add(wxString());
}

void ObjectPickerMenu::FillObjects(const std::function<bool(const wxString& className)>& accept,
                                   const wxString& excluded) {
    // Without an installed source only the fixed entries are listed.
    if (gPickerSource) {
        for (const auto& obj : gPickerSource->ListObjects()) {
            if (obj.first == excluded || !accept(obj.second)) continue;
            labels.Add(obj.first);
            paths.Add(obj.first);
        }
    }
    if (labels.empty()) AddNoItem();
}

namespace {
// The role a picker category asks of a kind; 0 for a list of class names.
unsigned CategoryRole(const wxString& kindText) {
    // The whole text must match; anything else gives 0, and Build then reads it as class names.
    if (kindText == "SOLID") return SceneObjRole_Solid;
    if (kindText == "VOLUME") return SceneObjRole_Volume;
    if (kindText == "PARTICLE") return SceneObjRole_Particle;
    return 0;
}

// A class the factory does not know has no role.
bool KindHasRole(const wxString& className, unsigned role) {
    const SceneObjKind* kind = SceneObjFactory::FindFlags(className);
    return kind && (kind->roles & role) != 0;
}
} // namespace

void ObjectPickerMenu::Build(wxWindow* window, const wxString& forPurpose, const wxString& kindText,
                             const wxString& excluded) {
    Reset(window, 0);
    purpose = forPurpose;
    if (const unsigned role = CategoryRole(kindText)) {
        FillObjects([role](const wxString& cls) { return KindHasRole(cls, role); }, excluded);
    } else {
        const bool all = kindText == "ALL";
        // A class is accepted when its name stands anywhere in kindText. The empty name is ruled
        // out first, because every text contains it.
        FillObjects([&](const wxString& cls) { return all || (!cls.empty() && kindText.Contains(cls)); },
                    excluded);
    }
    PopupAtMouse(window);
}

void ObjectPickerMenu::BuildObjectList(wxWindow* window) {
    Reset(window, 1);
    if (gPickerSource) {
        for (const auto& obj : gPickerSource->ListObjects()) {
            labels.Add(obj.first + "  >");
            // The final "::" makes GetPickedPath open the object's items instead of returning this
            // path.
            paths.Add(obj.first + "::");
        }
    }
    if (labels.empty()) AddNoItem();
    PopupAtMouse(window);
}

void ObjectPickerMenu::BuildDataObjectList(wxWindow* window) {
    Reset(window, 2);
    if (gPickerSource) {
        for (const auto& obj : gPickerSource->ListObjects()) {
            if (!KindHasRole(obj.second, SceneObjRole_DataSequence)) continue;
            labels.Add(obj.first + " >");
            paths.Add(obj.first + "::");
        }
    }
    if (labels.empty()) AddNoItem();
    PopupAtMouse(window);
}

void ObjectPickerMenu::BuildTextList(wxWindow* window) {
    Reset(window, 3);
    if (gPickerSource) {
        for (const wxString& name : gPickerSource->ListTexts()) {
            labels.Add(name);
            paths.Add(name);
        }
    }
    // Added with or without a source, so this list is never empty and needs no "No Item" entry.
    labels.Add("New Text");
    paths.Add(wxString());
    PopupAtMouse(window);
}

void ObjectPickerMenu::FillFirstPage(wxMenu* menu) const {
    const int n = static_cast<int>(labels.size());
    for (int i = 0; i < n && i < kPageSize; ++i) {
        wxString label = labels[static_cast<size_t>(i)];
        // Parentheses are dropped from the shown label only: "Key (1)" appears as "Key 1", while
        // its path keeps the full name for the pick.
        label.Replace(")", "");
        label.Replace("(", "");
        menu->Append(kFirstEntryId + i, label, wxString());
    }
    if (n > kPageSize) {
        menu->AppendSeparator();
        menu->Append(kNextId, _("Next"));
    }
}

// Takes ownership of the menu and deletes it on each way out, so neither the caller nor a
// presentMenu handler may keep the pointer.
void ObjectPickerMenu::Present(wxMenu* menu, wxWindow* control) {
    if (presentMenu)
        presentMenu(menu);
    else if (control)
        control->PopupMenu(menu, popupPos.first, popupPos.second);
    delete menu;
}

void ObjectPickerMenu::PopupAtMouse(wxWindow* control) {
    auto* menu = new wxMenu();
    FillFirstPage(menu);
    if (!presentMenu && control) {
        // The popup position is relative to the control: mouse at (500, 300) and control at (420,
        // 250) give (80, 50). It is stored so that later pages and sub-lists open at the same
        // place.
        const wxPoint p = wxGetMousePosition() - control->GetScreenPosition();
        popupPos = {p.x, p.y};
    }
    Present(menu, control);
}

void ObjectPickerMenu::ShowNextPage() {
    const int n = static_cast<int>(labels.size());
    pageStart += kPageSize;
    // Wraps round to the first page: with 20 entries pageStart runs 0, 9, 18, and the next step,
    // 27, becomes 0. That is why "Next" is offered on the last page as well.
    if (pageStart >= n) pageStart = 0;
    auto* menu = new wxMenu();
    for (int i = pageStart; i < n && i < pageStart + kPageSize; ++i)
        menu->Append(kFirstEntryId + (i - pageStart), labels[static_cast<size_t>(i)], wxString());
    menu->AppendSeparator();
    menu->Append(kNextId, _("Next"));
    Present(menu, owner);
}

wxString ObjectPickerMenu::GetPickedPath(int menuId) {
    // Any id below the first entry counts as "Next", so kNextId must stay smaller than
    // kFirstEntryId.
    if (menuId < kFirstEntryId) {
        ShowNextPage();
        return wxString();
    }
    // The ids start again on each page: with pageStart 9, the third entry has id kFirstEntryId + 2
    // and index 11.
    const long index = static_cast<long>(pageStart) + (menuId - kFirstEntryId);
    if (index < 0 || index >= static_cast<long>(paths.size())) return wxString();
    // Has to be a copy: the functions below clear paths before they read their argument, and a
    // reference into the array would dangle.
    const wxString path = paths[static_cast<size_t>(index)];
    if (!EndsWithSeparator(path)) return path;
    if (listKind == 1)
        ShowObjectItems(path);
    else if (listKind == 2)
        ShowColorCurves(path);
    return wxString();
}

void ObjectPickerMenu::ShowObjectItems(const wxString& pickedPath) {
    pageStart = 0;
    ++depth;
    labels.clear();
    paths.clear();
    const wxString base = WithoutFinalSeparator(pickedPath);
    // At depth 1 the path names an object, as in "Cube::"; at depth 2 it names an object and one
    // of its items, as in "Cube::Skin::".
    if (gPickerSource && depth == 1) {
        PickerObject obj;
        if (gPickerSource->FindObject(base, obj)) {
            // The object's own groups are picked here; its attributes (a
            // material, a colour curve, a modifier) hold their groups one
            // level further down, as data processors do.
            for (const wxString& group : obj.groups) {
                labels.Add(group);
                // Without a final "::" the group is a finished pick.
                paths.Add(base + "::" + group);
            }
            if (obj.className == "Particle_cls") {
                labels.Add("Classify");
                paths.Add(base + "::Classify");
            }
            for (const auto* list : {&obj.attributes, &obj.modifiers, &obj.dataProcessors}) {
                for (const PickerItem& m : *list) {
                    labels.Add(m.name + "  >");
                    // The final "::" brings a pick of this entry back here at depth 2.
                    paths.Add(base + "::" + m.name + "::");
                }
            }
        }
    } else if (gPickerSource && depth == 2) {
        wxString itemName = base;
        // Splits at the first "::": for "Cube::Skin" sep is 4, the object is "Cube" and the item,
        // from position 6, is "Skin".
        const int sep = itemName.Find("::");
        if (sep != wxNOT_FOUND) {
            const wxString objectName = itemName.Left(static_cast<size_t>(sep));
            itemName = itemName.Mid(static_cast<size_t>(sep) + 2);
            PickerItem item;
            if (gPickerSource->FindItem(objectName, itemName, item)) {
                for (const wxString& sub : item.subItems) {
                    labels.Add(sub);
                    // pickedPath still ends in "::", so "Cube::Skin::" and "Size" join to
                    // "Cube::Skin::Size".
                    paths.Add(pickedPath + sub);
                }
                // Items of the entry's kind beyond its groups.
                const ModifierSectionFlags* entryKind = ModifierSectionFactory::FindFlags(item.className);
                const MaterialKindFlags* materialKind = MaterialKindFactory::FindFlags(item.className);
                // A class may be known to both factories, to one or to neither; a null entry is
                // skipped.
                for (const char* extra : {entryKind ? entryKind->pickerItem : nullptr,
                                          materialKind ? materialKind->pickerItem : nullptr})
                    if (extra) {
                        labels.Add(extra);
                        paths.Add(pickedPath + extra);
                    }
            }
        }
    }
    auto* menu = new wxMenu();
    FillFirstPage(menu);
    Present(menu, owner);
}

void ObjectPickerMenu::ShowColorCurves(const wxString& pickedPath) {
    pageStart = 0;
    ++depth;
    labels.clear();
    paths.clear();
    const wxString base = WithoutFinalSeparator(pickedPath);
    PickerObject obj;
    if (gPickerSource && depth == 1 && gPickerSource->FindObject(base, obj)) {
        // An object's colour curves stand among its own attributes, before
        // its modifiers.
        for (const auto* list : {&obj.attributes, &obj.modifiers})
            for (const PickerItem& m : *list) {
                if (m.className != "ColorCurve_cls") continue;
                labels.Add(m.name);
                // No final "::" here, so picking a curve ends the drill-down.
                paths.Add(base + "::" + m.name);
            }
    }
    auto* menu = new wxMenu();
    FillFirstPage(menu);
    Present(menu, owner);
}
