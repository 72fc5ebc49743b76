#pragma once
// Operations on attributes and modifier panel objects that depend on their
// class: the one deletion path, and the refresh and apply of modifier panel
// objects through the modifier table.
#include <vector>

#include <wx/string.h>

class Attribute_cls;
class ConfItem;
class SceneObj_cls;

// Destroys any attribute (its own parts first, then the attribute base) and
// frees it. Null is allowed and does nothing.
void DeleteAttribute(Attribute_cls* attribute);
// Destroys a modifier's property-panel object and frees it.
void DeleteModifierPanel(Attribute_cls* panel);
// Copies the source modifier into the panel object and shows its animated
// values at the current time; a class the modifier table does not know does
// nothing.
void UpdateModifierPanel(Attribute_cls& panel);
// Writes the panel object's changed settings and values back to its source
// modifier as undoable commands, one undo step each.
void ApplyModifierPanel(Attribute_cls& panel, SceneObj_cls& object);

// The steps the modifier registrations compose their panel refresh and apply
// from.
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
