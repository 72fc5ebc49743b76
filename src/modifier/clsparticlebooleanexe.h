#pragma once
// One particle boolean entry applied to one frame: each particle's filter
// alpha is cleared outside ("Intersect") or inside ("Difference") the shape,
// or set to 1 inside it ("Add"). Box tests use the stored positions; sphere
// and object tests carry them by the owner's world matrix into the target's
// own space.
#include <cstdint>
#include <memory>

#include "core/clsmatrix44d.h"

struct AttributeSnapshot;
struct BooleanTarget_cls;
struct ParticleModifierRun;

class ParticleBooleanExe_cls {
public:
    // Reads the settings and the groups at the time; the target comes
    // resolved with the entry copy.
    ParticleBooleanExe_cls(const AttributeSnapshot& entry, double time, const Matrix44d_cls& ownerWorld);
    // weight and xyz hold count and 3 * count values.
    void Execute(float* weight, const float* xyz, int32_t count, bool oneFewer) const;
    // Runs [start, end) on this thread (what each worker does).
    void ExecuteRange(float* weight, const float* xyz, int32_t start, int32_t end) const;
    static void RunWalk(const AttributeSnapshot& entry, ParticleModifierRun& run);

    bool mOn = false;
    int32_t mType = 0;
    int32_t mShape = 0;
    float mRange[6] = {0, 1, 0, 1, 0, 1}; // X min, X max, Y min, Y max, Z min, Z max
    float mRadius = 1.0f;
    // Owner's world matrix x target's inverse world matrix.
    Matrix44d_cls mToTarget;
    std::shared_ptr<const BooleanTarget_cls> mTarget;
};
