#pragma once
// What one walk of a particle frame's modifier pass hands each entry: the
// frame being prepared (its arrays in particle order), the object's state
// copy, the frame's time and sort type.
#include <cstdint>

class ParticleForRender_cls;
struct ObjectStateCopy_cls;

struct ParticleModifierRun {
    ParticleForRender_cls& frame;
    const ObjectStateCopy_cls& state;
    double time = 0.0;     // normalised time of the frame
    int32_t walk = 0;      // 0 before the sort keys, 1 after them
    int32_t sortType = 0;  // the object's "SortType="
    bool oneFewer = false; // the background preparation: one worker fewer
};
