#pragma once
// What the scene filter page knows of each filter kind: how to make the
// section of a filter (its panel copy and rows), how the copy is re-read from
// the filter and written back, and the add-menu item that creates one. A
// kind joins the page with its row of the program's kind table.
#include <memory>
#include <utility>
#include <vector>

#include <wx/log.h>
#include <wx/string.h>

#include "core/clsclassfactory.h"
#include "core/clswatch.h"
#include "param/clsattribute.h"

class MultiInputPanel_cls;
class wxWindow;

// The section of one filter: the copy of its settings the rows edit. It
// watches the filter it was made for: once the filter is deleted the section
// neither reads nor writes it, until its page builds the sections again. The
// copy is destroyed through its own class.
class FilterSection {
public:
    virtual ~FilterSection() = default;
    // The filter, or null once it is deleted.
    virtual const Attribute_cls* GetFilter() const = 0;
    virtual MultiInputPanel_cls* CreatePanel(wxWindow* parent) = 0;
    // The filter's settings and values at the current time into the copy;
    // nothing once the filter is gone.
    virtual void SyncFromFilter() = 0;
    // The copy's edits into the filter as undoable commands; nothing once
    // the filter is gone.
    virtual void ApplyToFilter() = 0;
};

// The facts of a kind known before a filter exists.
struct FilterSectionFlags {
    int menuId = 0;
    const char* menuLabel = nullptr; // English add-menu label
    const char* baseName = nullptr;  // the name a new filter starts from
    int menuPosition = 0;            // place in the add menu
};

// Sections by the filter's class name.
using FilterSectionFactory = ClassFactory<FilterSection, FilterSectionFlags, Attribute_cls&>;

namespace filtersection {

// A copy that also holds values of groups re-reads them itself; the others
// copy the filter's settings.
template <class Copy> auto Sync(Copy& copy, int) -> decltype(copy.SyncFromFilter()) {
    copy.SyncFromFilter();
}
template <class Copy> void Sync(Copy& copy, long) {
    copy.CopyValuesFrom(copy.GetSource());
}
// A copy that shows groups as plain values writes them back itself; the
// others write their changed settings.
template <class Copy> auto Apply(Copy& copy, int) -> decltype(copy.ApplyToFilter()) {
    copy.ApplyToFilter();
}
template <class Copy> void Apply(Copy& copy, long) {
    copy.GetSource().ApplyChangesFrom(copy);
}

} // namespace filtersection

template <class Filter, class Copy> class FilterSectionOf final : public FilterSection {
public:
    explicit FilterSectionOf(Filter& filter) : mFilter(&filter), mCopy(filter) {}
    const Attribute_cls* GetFilter() const override { return mFilter.get(); }
    MultiInputPanel_cls* CreatePanel(wxWindow* parent) override { return mCopy.CreatePanel(parent); }
    void SyncFromFilter() override {
        if (mFilter) filtersection::Sync(mCopy, 0);
    }
    void ApplyToFilter() override {
        if (mFilter) filtersection::Apply(mCopy, 0);
    }

private:
    // The copy refers to the filter as well; it is used only while this
    // watch says the filter lives.
    Watch<Filter> mFilter;
    Copy mCopy;
};

// Null (and logged) when the filter is not of the class its name says, so a
// mismatched registration shows no section instead of misreading it.
template <class Filter, class Copy> std::unique_ptr<FilterSection> MakeFilterSection(Attribute_cls& filter) {
    auto* typed = dynamic_cast<Filter*>(&filter);
    if (!typed) {
        wxLogWarning("The filter \"%s\" is not of the class its name says (%s); it gets no section.",
                     filter.GetName(), filter.GetClassName());
        return nullptr;
    }
    return std::make_unique<FilterSectionOf<Filter, Copy>>(*typed);
}

// Registers a filter kind's section.
void RegisterFilterSection(const wxString& className, FilterSectionFactory::Creator create,
                           const FilterSectionFlags& flags);

// The filter classes of the add menu, in menu order: those with a registered
// filter kind and section.
std::vector<wxString> AddableFilterClasses();
// The class whose add-menu item has the id, or an empty text.
wxString FilterClassOfMenuId(int menuId);
