#pragma once
// What the scene filter page knows of each filter kind: how to make the
// section of a filter (its panel copy and rows), how the copy is re-read from
// the filter and written back, and the add-menu item that creates one. A
// kind joins the page with one row in the table of clsfiltersection.cpp.
#include <memory>
#include <vector>

#include <wx/string.h>

#include "core/clsclassfactory.h"

class Attribute_cls;
class MultiInputPanel_cls;
class wxWindow;

// The section of one filter: the copy of its settings the rows edit. It
// refers to the filter it was made for, so it must not outlive it; the copy
// is destroyed through its own class.
class FilterSection {
public:
    virtual ~FilterSection() = default;
    virtual const Attribute_cls& GetFilter() const = 0;
    virtual MultiInputPanel_cls* CreatePanel(wxWindow* parent) = 0;
    // The filter's settings and values at the current time into the copy.
    virtual void SyncFromFilter() = 0;
    // The copy's edits into the filter as undoable commands.
    virtual void ApplyToFilter() = 0;
};

// The facts of a kind known before a filter exists.
struct FilterSectionFlags {
    int menuId = 0;
    const char* menuLabel = nullptr; // English add-menu label
    const char* baseName = nullptr;  // the name a new filter starts from
};

// Sections by the filter's class name.
using FilterSectionFactory = ClassFactory<FilterSection, FilterSectionFlags, Attribute_cls&>;

// Registers the section of every filter kind that has one.
void RegisterFilterSections();

// The filter classes of the add menu, in menu order: those with a registered
// filter kind and section.
std::vector<wxString> AddableFilterClasses();
// The class whose add-menu item has the id, or an empty text.
wxString FilterClassOfMenuId(int menuId);
