#pragma once
// The part every modifier and data processor shares: the attribute with its
// class-name text, and the "Validity=" switch that turns the entry on ("1")
// or off ("0"). An entry that is off stays in its list and is written and
// edited, but changes no data. Kinds add settings and groups only; the class
// name alone tells them apart.
#include <atomic>
#include <cstdint>

#include <wx/string.h>

#include "core/clsconfitem.h"
#include "param/clsattribute.h"

struct AttributeSnapshot;

class ModifierBase_cls : public Attribute_cls {
public:
    // Registers "Validity=" after the attribute's own items; the kind
    // registers its items after it and then names the list.
    ModifierBase_cls(const wxString& className, const wxString& name);
    // For the property page's copy of an entry: class name, name, "Shy="
    // and an own "Validity=" with the entry's value, tag and change counter;
    // no groups.
    explicit ModifierBase_cls(const ModifierBase_cls& entry);
    ~ModifierBase_cls() override;

    bool IsEnabled() const { return mValidity.GetInt() != 0; }

    ConfItem mValidity{ConfItemKind_Bool};
    // Set while a kind evaluates other scene objects, so that an object that
    // reaches itself through them does not recurse.
    std::atomic<int32_t> mBusy{0};
};

// Whether a copy's "Validity=" is on (a copy without one counts as on).
bool IsEntryOn(const AttributeSnapshot& entry);

// The usual part of a frame signature for an entry copy: empty while it is
// off, else its settings' change stamp and its groups' values at time t, so
// that an edit or an animated value makes the frame be rebuilt.
wxString EntrySignatureAt(const AttributeSnapshot& entry, double t);

// Groups the undo records made while it lives (a page apply that writes
// settings and keys) into one undo step.
class ModifierUndoStep {
public:
    explicit ModifierUndoStep(const wxString& name);
    ~ModifierUndoStep();
    ModifierUndoStep(const ModifierUndoStep&) = delete;
    ModifierUndoStep& operator=(const ModifierUndoStep&) = delete;

private:
    wxString mName;
};
