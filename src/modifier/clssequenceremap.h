#pragma once
// Step mapping of the sequence remap: a key-framed real value picks the data
// step (its integer part) and the blend towards the next step (its fraction),
// so a user can hold, slow down, reverse or loop a simulation independently
// of the timeline.
#include <cstdint>

#include <wx/string.h>

#include "core/clsconfitem.h"
#include "modifier/clsmodifierbase.h"

// The step for a remap value: floor(value + 1e-7); wrapped into 0 ... count - 1
// when repeat is on and the step is at or past the count; then clamped to
// 0 ... count - 1 when clamp is on. A count of -1 means no count: no wrap and
// no upper clamp. Steps below 0 are never wrapped.
int32_t SequenceRemapStep(double value, int32_t count, bool repeat, bool clamp);

// The blend fraction of a remap value: value - floor(value + 1e-7), 0 below 1e-7.
double SequenceRemapFraction(double value);

class ParamGroup;
class SceneObj_cls;
class SequenceRemapPanel_cls;

// What the sequences' prefetch and release read of an object's remap
// modifier: its "Remap" group and its switches. The modifier hands this out;
// the mapping itself is the functions above.
struct SequenceRemapParams {
    ParamGroup* remap = nullptr; // the "Remap" group; not owned
    bool valid = false;          // "Validity="
    bool repeat = false;         // "Repeat="
    bool clamp = true;           // "Clamp="

    // The step for a normalised time: the caller's own step when the
    // modifier is off.
    int32_t RemapIndex(double t, int32_t index, int32_t count) const;
    // The blend fraction for a time: the caller's own when the modifier is off.
    double RemapFraction(double t, double fraction) const;
};

// The modifier that decouples a data viewer's step from the scene frame: its
// key-framed group "Remap" (one channel "idx") gives the step and the blend
// towards the next step. Callers find it by its attribute name
// "SequenceRemap", not by class, and read "Repeat=" to wrap the neighbouring
// steps they derive.
class SequenceRemap_cls : public ModifierBase_cls {
public:
    SequenceRemap_cls(const wxString& name, const wxString& objectName);
    ~SequenceRemap_cls() override;

    // The step for a normalised time t, given the caller's own step and its
    // sequence's step count (-1: no count); the caller's step while off.
    int32_t RemapIndex(double t, int32_t index, int32_t count);
    // The blend fraction for t; the caller's own while off.
    double RemapFraction(double t, double fraction);
    bool IsRepeat() const { return mRepeat.GetInt() != 0; }
    // What the sequences' prefetch and release read; valid while the
    // modifier lives.
    SequenceRemapParams GetParams();
    // Writes the page copy's edits back: changed items as undoable settings
    // blocks, its "Remap=" as a key of "Remap" at the current time.
    void ApplyPanelValues(SequenceRemapPanel_cls& panel, SceneObj_cls& object);

    ConfItem mClamp{ConfItemKind_Bool};
    ConfItem mRepeat{ConfItemKind_Bool};
};
