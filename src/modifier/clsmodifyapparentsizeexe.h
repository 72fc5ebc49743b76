#pragma once
// One apparent-size entry applied to one frame, read from the entry's copy at
// the frame's time. Particles behind the eye, at the eye, or of size or scale
// 0 are left as they are by both passes.
#include <cstdint>

#include "core/clssortpair.h"

struct AttributeSnapshot;
struct ParticleModifierRun;

class ModifyApparentSizeExe_cls {
public:
    ModifyApparentSizeExe_cls(const AttributeSnapshot& entry, double time);
    // alpha: filter alpha; scale: size factor; type: material slot; pairs:
    // still in particle order.
    void Execute(float* alpha, const float* size, float* scale, const uint8_t* type, const SortPair* pairs,
                 int32_t sortType, int32_t count, bool oneFewer) const;
    // Runs after the sort keys (walk 1).
    static void RunWalk(const AttributeSnapshot& entry, ParticleModifierRun& run);

    bool mOn = false;
    int32_t mTarget = -1; // particle type, -1 for all
    float mMin = 0.001f;
    float mMax = 0.01f;
    int32_t mPowerMin = 2;
    int32_t mPowerMax = 3;
    bool mLimitMin = true;
    bool mAlphaMin = true;
    bool mLimitMax = false;
    bool mAlphaMax = false;
};
