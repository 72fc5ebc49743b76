#pragma once
// Row and value helpers shared by the property-page copies of the filters.
#include <initializer_list>

#include <wx/string.h>

class Attribute_cls;
class ConfItem;
class MultiInputPanel_cls;

namespace FilterPanelRows {

// A choice row over the given entries.
int AddChoice(MultiInputPanel_cls& panel, ConfItem& item, const wxString& label,
              std::initializer_list<wxString> choices);
// A number row; a range of min > max leaves the number unbounded.
int AddNumber(MultiInputPanel_cls& panel, ConfItem& item, const wxString& label, double min, double max,
              double step);
// The group's values at the current time without its expression, "%f" each,
// blank-separated.
void StoreGroupNow(Attribute_cls& source, const wxString& groupName, ConfItem& item);
// The item's values as a group's panel values.
void ApplyGroupValues(Attribute_cls& source, const wxString& groupName, const ConfItem& item);

} // namespace FilterPanelRows
