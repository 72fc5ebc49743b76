#pragma once
// What the modifier and data-processor pages know of each entry kind: how to
// make the section of an entry (its panel copy and rows), the add-menu item
// that creates one, and which objects its picker offers. A kind joins the
// pages with one row in the table of clsmodifiersection.cpp.
#include <memory>
#include <vector>

#include <wx/string.h>

#include "core/clsclassfactory.h"

class Attribute_cls;
class ConfItem;
class MultiInputPanel_cls;
class SceneObj_cls;
class wxWindow;

// The section of one entry: a panel copy of the entry's settings, the rows
// built over that copy, and the way edits go back to the entry. It refers to
// the entry it was made for, so it must not outlive it.
class ModifierSection {
public:
    virtual ~ModifierSection() = default;
    virtual const Attribute_cls& GetEntry() const = 0;
    // The copy the rows edit.
    virtual Attribute_cls& GetCopy() = 0;
    virtual MultiInputPanel_cls* CreateControls(wxWindow* parent, const SceneObj_cls& object) = 0;
    // Shows and hides the rows that depend on the settings or on the object;
    // true when one changed.
    virtual bool UpdateRowVisibility(MultiInputPanel_cls&, const SceneObj_cls&) { return false; }
    // Writes a picked object's name into the entry as one undo step; false
    // for kinds without a target.
    virtual bool ApplyPickedTarget(const wxString&) { return false; }
    // Copy from the entry (values at the current time) and back as undoable
    // commands.
    void RefreshCopy();
    void ApplyCopy(SceneObj_cls& object);
};

// The facts of a kind known before an entry exists.
struct ModifierSectionFlags {
    int menuId = 0;                  // add-menu item
    const char* menuLabel = nullptr; // its English label
    const char* baseName = nullptr;  // the name a new entry starts from
    // The objects the target picker offers ("ALL", "PARTICLE", "SOLID",
    // "VOLUME"); null for kinds without a picker.
    const char* pickKind = nullptr;
};

// Sections by the entry's class name.
using ModifierSectionFactory = ClassFactory<ModifierSection, ModifierSectionFlags, Attribute_cls&>;

// Registers the section of every kind that has one.
void RegisterModifierSections();

// The classes the add menu offers for an object of the class, in menu order:
// data processors or modifiers. Only classes with a registered entry kind
// and section are listed.
std::vector<wxString> AddableEntryClasses(const wxString& objectClass, bool dataProc);
// The class whose add-menu item has the id, or an empty text.
wxString EntryClassOfMenuId(int menuId);
