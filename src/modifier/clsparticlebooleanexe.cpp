/*
 * Cuts or restores particles by setting their weight to 0 or 1 according to whether they lie
 * inside a box, a sphere or another object's mesh. RunWalk reads the entry at the frame's time
 * into an executor, and Execute splits the particles among workers that each call ExecuteRange on
 * their own indices. ExecuteRange picks the shape's inside test and passes it to ApplyBooleanType,
 * which applies the action. The box is tested on the coordinates as stored, while sphere and mesh
 * first carry the point through mToTarget.
 */
#include "modifier/clsparticlebooleanexe.h"

#include <algorithm>
#include <vector>

#include "core/clsthreadinstance.h"
#include "modifier/clsbooleanmodifier.h"
#include "modifier/clsmodifierbase.h"
#include "modifier/clsparticlerangeworker.h"
#include "param/clsattributesnapshot.h"
#include "param/clsparamgroup.h"
#include "simdata/clsbooleantarget.h"
#include "simdata/clsobjectstatecopy.h"
#include "simdata/clsparticleforrender.h"
#include "simdata/clsparticlemodifierrun.h"

namespace {

// One fixed test per loop: the type's action on the particles the
// predicate calls inside.
template <class Inside>
void ApplyBooleanType(int32_t type, const Inside& inside, float* w, int32_t s, int32_t e) {
    switch (type) {
    case BooleanType_Intersect:
        for (int32_t i = s; i < e; ++i)
            if (!inside(i)) w[i] = 0.0f;
        break;
    case BooleanType_Difference:
        for (int32_t i = s; i < e; ++i)
            if (inside(i)) w[i] = 0.0f;
        break;
    case BooleanType_Add:
        // Sets full weight whatever was there before, so it also brings back particles that an
        // earlier entry removed; the order of entries matters.
        for (int32_t i = s; i < e; ++i)
            if (inside(i)) w[i] = 1.0f;
        break;
    default:
        break;
    }
}

// p' = p x m (row vector, translation in the bottom row).
inline void CarryPoint(const double* m, const float* p, double out[3]) {
    // Works in double, so that large translations can cancel before the callers narrow the result
    // to float.
    const double x = p[0], y = p[1], z = p[2];
    for (int j = 0; j < 3; ++j)
        out[j] = x * m[j] + y * m[4 + j] + z * m[8 + j] + m[12 + j];
}

} // namespace

ParticleBooleanExe_cls::ParticleBooleanExe_cls(const AttributeSnapshot& entry, double time,
                                               const Matrix44d_cls& ownerWorld) {
    mOn = IsEntryOn(entry);
    mType = static_cast<int32_t>(SnapInt(entry, "BooleanType="));
    mShape = static_cast<int32_t>(SnapInt(entry, "BooleanShape="));
    const char* groups[3] = {"X Min/Max", "Y Min/Max", "Z Min/Max"};
    for (int a = 0; a < 3; ++a)
        if (ParamGroup* g = entry.FindParamGroup(groups[a])) {
            std::vector<double> v = g->Evaluate(time, true);
            // A missing value reads as 0. Each axis takes two neighbouring slots, so Y (a = 1)
            // fills mRange[2] and mRange[3].
            v.resize(2, 0.0);
            mRange[2 * a] = static_cast<float>(v[0]);
            mRange[2 * a + 1] = static_cast<float>(v[1]);
        }
    if (ParamGroup* g = entry.FindParamGroup("Radius")) {
        std::vector<double> v = g->Evaluate(time, true);
        v.resize(1, 0.0);
        mRadius = static_cast<float>(v[0]);
    }
    mTarget = entry.target;
    // Starts from the owner's world matrix and then takes in the target's, so one product per
    // particle is enough later.
    mToTarget = ownerWorld;
    BooleanModifier_cls::FindTargetObject(entry).MultiplyInto(mToTarget);
}

// Runs on several workers at once: it changes no member and writes weights only within s to e.
void ParticleBooleanExe_cls::ExecuteRange(float* w, const float* xyz, int32_t s, int32_t e) const {
    const float* r = mRange;
    const double* m = mToTarget.m;
    // A target whose matrix cannot be inverted contains nothing.
    const bool singular = mTarget && mTarget->singular;
    // With this test "Intersect" sets every weight in the range to 0, while "Difference" and "Add"
    // change nothing.
    auto nothing = [](int32_t) { return false; };
    switch (mShape) {
    case BooleanShape_Box:
        if (mType == BooleanType_Intersect) {
            // A particle on a face stays.
            ApplyBooleanType(
                mType,
                [=](int32_t i) {
                    const float* p = xyz + 3 * int64_t(i);
                    return !(p[0] < r[0] || p[0] > r[1] || p[1] < r[2] || p[1] > r[3] || p[2] < r[4] ||
                             p[2] > r[5]);
                },
                w, s, e);
        } else {
            // The strict comparisons leave a particle on a face alone: with X from 0 to 1, one at
            // x = 1 is kept by "Intersect" and not removed by "Difference". A NaN coordinate
            // counts as inside above and as outside here.
            ApplyBooleanType(
                mType,
                [=](int32_t i) {
                    const float* p = xyz + 3 * int64_t(i);
                    return r[0] < p[0] && p[0] < r[1] && r[2] < p[1] && p[1] < r[3] && r[4] < p[2] &&
                           p[2] < r[5];
                },
                w, s, e);
        }
        break;
    case BooleanShape_Sphere: {
        if (singular) {
            ApplyBooleanType(mType, nothing, w, s, e);
            break;
        }
        // Comparing squares saves a root per particle; it also makes a radius of -2 act like 2.
        const float r2 = mRadius * mRadius;
        auto distance2 = [=](int32_t i) {
            double q[3];
            CarryPoint(m, xyz + 3 * int64_t(i), q);
            return static_cast<float>(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
        };
        // The surface counts as inside for "Intersect" only.
        if (mType == BooleanType_Intersect)
            ApplyBooleanType(
                mType, [&](int32_t i) { return !(r2 < distance2(i)); }, w, s, e);
        else
            ApplyBooleanType(
                mType, [&](int32_t i) { return distance2(i) < r2; }, w, s, e);
        break;
    }
    case BooleanShape_Object: {
        // A target that was not found leaves all weights as they are, unlike a singular one, which
        // empties the range for "Intersect".
        if (!mTarget || !mTarget->found) break;
        if (singular) {
            ApplyBooleanType(mType, nothing, w, s, e);
            break;
        }
        const InsideTest_cls* inside = mTarget->inside.get();
        if (!inside) break;
        // One flag per vertex of the mesh, owned by this worker.
        std::vector<int32_t> scratch(static_cast<size_t>(std::max(inside->ScratchCount(), 1)));
        int32_t* flags = scratch.data();
        ApplyBooleanType(
            mType,
            [=](int32_t i) {
                double q[3];
                CarryPoint(m, xyz + 3 * int64_t(i), q);
                return inside->Contains(static_cast<float>(q[0]), static_cast<float>(q[1]),
                                        static_cast<float>(q[2]), flags);
            },
            w, s, e);
        break;
    }
    default:
        break;
    }
}

void ParticleBooleanExe_cls::Execute(float* weight, const float* xyz, int32_t count, bool oneFewer) const {
    if (!mOn || count <= 0 || !weight || !xyz) return;
    RunParticleWorkers(count, oneFewer, [&](WorkerFlag* flag, int32_t s, int32_t e, int32_t) {
        // The worker keeps this and the two raw arrays, so the executor and the frame must stay
        // alive until the workers are done.
        return new ParticleRangeWorker_cls(
            flag, s, e, [this, weight, xyz](int32_t a, int32_t b) { ExecuteRange(weight, xyz, a, b); });
    });
}

void ParticleBooleanExe_cls::RunWalk(const AttributeSnapshot& entry, ParticleModifierRun& run) {
    // Acts in walk 0, while the two size executors act in walk 1. Particles set to weight 0 here
    // are ones that both of those leave unchanged.
    if (run.walk != 0) return;
    const ParticleBooleanExe_cls exe(entry, run.time, run.state.worldMatrix);
    exe.Execute(run.frame.mpWeight.get(), run.frame.mpXYZ.get(), static_cast<int32_t>(run.frame.mNum),
                run.oneFewer);
}
