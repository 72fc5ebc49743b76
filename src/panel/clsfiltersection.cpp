/*
 * Keeps the list of filter classes that have a page section and derives the add menu from it.
 * RegisterFilterSection() feeds both the section factory and this list; the menu queries then
 * combine the list with the flags and the filter factory on each call, so later registrations are
 * picked up.
 */
#include "panel/clsfiltersection.h"

#include <algorithm>

#include "filter/clsfilterbase.h"

namespace {

// The classes with a section, in registration order.
std::vector<wxString>& SectionClasses() {
    // Built on first use, so registering from another file's static initialisation works in any
    // order.
    static std::vector<wxString> classes;
    return classes;
}

} // namespace

void RegisterFilterSection(const wxString& className, FilterSectionFactory::Creator create,
                           const FilterSectionFlags& flags) {
    FilterSectionFactory::Register(className, std::move(create), flags);
    std::vector<wxString>& classes = SectionClasses();
    // A class registered twice is listed once and keeps its first place.
    if (std::find(classes.begin(), classes.end(), className) == classes.end()) classes.push_back(className);
}

std::vector<wxString> AddableFilterClasses() {
    std::vector<std::pair<int, wxString>> items;
    for (const wxString& c : SectionClasses()) {
        const FilterSectionFlags* section = FilterSectionFactory::FindFlags(c);
        if (FilterFactory::IsRegistered(c) && section && section->menuId != 0)
            items.emplace_back(section->menuPosition, c);
    }
    // Equal positions keep registration order: A at 2, B at 1 and C at 2 give B, A, C.
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<wxString> out;
    for (const auto& item : items)
        out.push_back(item.second);
    return out;
}

wxString FilterClassOfMenuId(int menuId) {
    for (const wxString& c : AddableFilterClasses())
        if (FilterSectionFactory::FindFlags(c)->menuId == menuId) return c;
    return wxString();
}
