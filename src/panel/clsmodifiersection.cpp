/*
 * Keeps the list of modifier classes that have a panel section and answers from it which classes
 * an object can be offered and which class a menu id means. RegisterModifierSection fills the
 * list, so the lookups see only classes registered before the call. The section's own methods pass
 * refresh and apply on to the panel copy and do nothing without an entry.
 */
#include "panel/clsmodifiersection.h"

#include <algorithm>

#include "param/clsmodifierfactory.h"

void ModifierSection::RefreshCopy() {
    if (GetEntry()) GetCopy().RefreshPanelCopy();
}

void ModifierSection::ApplyCopy(SceneObj_cls& object) {
    if (GetEntry()) GetCopy().ApplyPanelCopy(object);
}

namespace {

// The classes with a section, in registration order.
std::vector<wxString>& SectionClasses() {
    // Created on first use, so registration works even during static initialisation.
    static std::vector<wxString> classes;
    return classes;
}

// The kind's position in the menu of objects of the class, or -1.
int PositionIn(const ModifierSectionFlags& flags, const char* objectClass) {
    for (const AddMenuPlace& place : flags.places) {
        // A null class ends the list; later places are ignored.
        if (!place.objectClass) break;
        if (wxString(place.objectClass) == objectClass) return place.position;
    }
    return -1;
}

} // namespace

void RegisterModifierSection(const wxString& className, ModifierSectionFactory::Creator create,
                             const ModifierSectionFlags& flags) {
    ModifierSectionFactory::Register(className, std::move(create), flags);
    std::vector<wxString>& classes = SectionClasses();
    // Registering a class again adds no second menu entry.
    if (std::find(classes.begin(), classes.end(), className) == classes.end()) classes.push_back(className);
}

std::vector<wxString> AddableEntryClasses(const wxString& objectClass, bool dataProc) {
    std::vector<wxString> out;
    // What every object offers, then what objects of the class offer.
    const wxString groups[2] = {"", objectClass};
    for (const wxString& group : groups) {
        // An empty object class would repeat the first group.
        if (&group != &groups[0] && group.empty()) break;
        std::vector<std::pair<int, wxString>> items;
        for (const wxString& c : SectionClasses()) {
            const ModifierFlags* kind = ModifierFactory::FindFlags(c);
            const ModifierSectionFlags* section = ModifierSectionFactory::FindFlags(c);
            if (!kind || !section || kind->dataProc != dataProc || section->menuId == 0) continue;
            const int at = PositionIn(*section, group.utf8_str());
            if (at >= 0) items.emplace_back(at, c);
        }
        // Classes with equal positions keep their registration order.
        std::stable_sort(items.begin(), items.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& item : items)
            out.push_back(item.second);
    }
    return out;
}

// The first registered match wins; an unknown id gives an empty string.
wxString EntryClassOfMenuId(int menuId) {
    for (const wxString& c : SectionClasses()) {
        const ModifierSectionFlags* section = ModifierSectionFactory::FindFlags(c);
        if (section && section->menuId == menuId) return c;
    }
    return wxString();
}
