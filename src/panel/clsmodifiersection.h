#pragma once
// What the modifier and data-processor pages know of each entry kind: how to
// make the section of an entry (its panel copy and rows), the add-menu item
// that creates one and its place in each object class's menu, and which
// objects its picker offers. A kind joins the pages with its row of the
// program's kind table.
#include <memory>
#include <vector>

#include <wx/log.h>
#include <wx/string.h>

#include "core/clsclassfactory.h"
#include "core/clswatch.h"
#include "param/clsattribute.h"

class ConfItem;
class MultiInputPanel_cls;
class SceneObj_cls;
class wxWindow;

// The section of one entry: a panel copy of the entry's settings, the rows
// built over that copy, and the way edits go back to the entry. It watches
// the entry it was made for: once the entry is deleted the section neither
// reads nor writes it, until its page builds the sections again.
class ModifierSection {
public:
    virtual ~ModifierSection() = default;
    // The entry, or null once it is deleted.
    virtual const Attribute_cls* GetEntry() const = 0;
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
    // commands; nothing once the entry is gone.
    void RefreshCopy();
    void ApplyCopy(SceneObj_cls& object);
};

// Where a kind stands in one object class's add menu: the items of "" (every
// object) come first, then those of the object's own class, each by position.
struct AddMenuPlace {
    const char* objectClass = nullptr; // null ends the list
    int position = 0;
};

// The facts of a kind known before an entry exists.
struct ModifierSectionFlags {
    int menuId = 0;                  // add-menu item
    const char* menuLabel = nullptr; // its English label
    const char* baseName = nullptr;  // the name a new entry starts from
    // The objects the target picker offers ("ALL", "PARTICLE", "SOLID",
    // "VOLUME"); null for kinds without a picker.
    const char* pickKind = nullptr;
    AddMenuPlace places[6] = {};
    // An item the object picker lists under an entry besides its groups, or
    // null.
    const char* pickerItem = nullptr;
};

// Sections by the entry's class name.
using ModifierSectionFactory = ClassFactory<ModifierSection, ModifierSectionFlags, Attribute_cls&>;

// A kind's section: the entry, the copy its rows edit and the rows (see
// clsmodifierrows.h).
template <class Entry, class Copy, class Rows> class ModifierSectionOf final : public ModifierSection {
public:
    explicit ModifierSectionOf(Entry& entry) : mEntry(&entry), mCopy(entry) {}
    const Attribute_cls* GetEntry() const override { return mEntry.get(); }
    Attribute_cls& GetCopy() override { return mCopy; }
    MultiInputPanel_cls* CreateControls(wxWindow* parent, const SceneObj_cls& object) override {
        return mRows.Build(mCopy, parent, object);
    }
    bool UpdateRowVisibility(MultiInputPanel_cls& panel, const SceneObj_cls& object) override {
        return mRows.Update(mCopy, panel, object);
    }
    bool ApplyPickedTarget(const wxString& path) override {
        Entry* entry = mEntry.get();
        return entry && mRows.Pick(*entry, path);
    }

private:
    // The copy refers to the entry as well; it is used only while this
    // watch says the entry lives.
    Watch<Entry> mEntry;
    Copy mCopy;
    Rows mRows;
};

// The section of an entry whose class is registered with Entry: null (and
// logged) when the entry is of another type, so a mismatched registration
// shows no section instead of misreading the entry.
template <class Entry, class Copy, class Rows>
std::unique_ptr<ModifierSection> MakeModifierSection(Attribute_cls& entry) {
    auto* typed = dynamic_cast<Entry*>(&entry);
    if (!typed) {
        wxLogWarning("The entry \"%s\" is not of the class its name says (%s); it gets no section.",
                     entry.GetName(), entry.GetClassName());
        return nullptr;
    }
    return std::make_unique<ModifierSectionOf<Entry, Copy, Rows>>(*typed);
}

// Registers a kind's section and its menu places.
void RegisterModifierSection(const wxString& className, ModifierSectionFactory::Creator create,
                             const ModifierSectionFlags& flags);

// The classes the add menu offers for an object of the class, in menu order:
// data processors or modifiers. Only classes with a registered entry kind
// and section are listed.
std::vector<wxString> AddableEntryClasses(const wxString& objectClass, bool dataProc);
// The class whose add-menu item has the id, or an empty text.
wxString EntryClassOfMenuId(int menuId);
