#pragma once
// The steps the property-panel copies of modifiers compose their refresh and
// apply from.
#include <vector>

#include <wx/string.h>

class Attribute_cls;
class ConfItem;
class SceneObj_cls;

// The group's values at the current time (single precision) into the item as
// a list of reals.
void ShowGroupAsReals(Attribute_cls& source, const wxString& groupName, ConfItem& item);
// One dim of the group at the current time into the item in the "%f" form.
void ShowGroupDimText(Attribute_cls& source, const wxString& groupName, int dim, ConfItem& item);
// Each item of the panel whose value differs from the modifier's becomes one
// recorded settings change.
void ApplyPanelSettings(const Attribute_cls& panel, Attribute_cls& source);
// Each item read as one real gives dim i of the group; only changed dims get
// a key command at the current time.
void ApplyPanelNumbers(Attribute_cls& source, const wxString& groupName,
                       const std::vector<const ConfItem*>& items, const SceneObj_cls& object);
