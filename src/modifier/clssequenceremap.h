#pragma once
// Step mapping of the sequence remap: a key-framed real value picks the data
// step (its integer part) and the blend towards the next step (its fraction),
// so a user can hold, slow down, reverse or loop a simulation independently
// of the timeline.
#include <cstdint>

// The step for a remap value: floor(value + 1e-7); wrapped into 0 ... count - 1
// when repeat is on and the step is at or past the count; then clamped to
// 0 ... count - 1 when clamp is on. A count of -1 means no count: no wrap and
// no upper clamp. Steps below 0 are never wrapped.
int32_t SequenceRemapStep(double value, int32_t count, bool repeat, bool clamp);

// The blend fraction of a remap value: value - floor(value + 1e-7), 0 below 1e-7.
double SequenceRemapFraction(double value);

class ParamGroup;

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
