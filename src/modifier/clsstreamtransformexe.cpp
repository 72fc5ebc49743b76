/*
 * Reads an offset, a scale and a rotation for a given time out of a snapshot entry and applies
 * them in place to a packed vertex array. The constructor does all the reading, so Execute depends
 * on the stored members alone. The callback set up in Flags builds a temporary object per call, so
 * no state is carried from one frame to the next. Execute calls the three RotateVertices functions
 * in the order chosen by the entry, and each one turns about the origin.
 */
#include "modifier/clsstreamtransformexe.h"

#include <cmath>
#include <vector>

#include "modifier/clsmodifierbase.h"
#include "param/clsattributesnapshot.h"
#include "param/clsparamgroup.h"
#include "simdata/clsobjectstatecopy.h"

namespace {

// A missing group or a short value list leaves the remaining slots of out untouched, so the member
// defaults (offset 0, rotation 0, scale 1) stand in for them.
void ReadGroup(const AttributeSnapshot& entry, const char* name, double time, double* out) {
    ParamGroup* g = entry.FindParamGroup(name);
    if (!g) return;
    const std::vector<double> v = g->Evaluate(time, true);
    for (size_t i = 0; i < 3 && i < v.size(); ++i)
        out[i] = v[i];
}

} // namespace

StreamTransformExe_cls::StreamTransformExe_cls(const AttributeSnapshot& entry, double time) {
    mValid = IsEntryOn(entry);
    ReadGroup(entry, "Offset", time, mOffset);
    ReadGroup(entry, "Rotate", time, mRotate);
    ReadGroup(entry, "Scale", time, mScale);
    mRotateOrder = static_cast<int32_t>(SnapInt(entry, "RotateOrder="));
}

void RotateVerticesX(float* xyz, int32_t count, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    for (int64_t i = 0; i < count; ++i) {
        float* p = xyz + 3 * i;
        // Both old coordinates are saved first because the second assignment still needs the y
        // that the first overwrites. A quarter turn takes (y, z) = (1, 0) to (0, 1).
        const float y = p[1], z = p[2];
        p[1] = y * c - z * s;
        p[2] = y * s + z * c;
    }
}

void RotateVerticesY(float* xyz, int32_t count, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    for (int64_t i = 0; i < count; ++i) {
        float* p = xyz + 3 * i;
        const float x = p[0], z = p[2];
        // The signs are mirrored against the other two axes because a right-handed turn about y
        // carries z towards x: a quarter turn takes (0, 0, 1) to (1, 0, 0).
        p[0] = x * c + z * s;
        p[2] = -x * s + z * c;
    }
}

void RotateVerticesZ(float* xyz, int32_t count, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    for (int64_t i = 0; i < count; ++i) {
        float* p = xyz + 3 * i;
        const float x = p[0], y = p[1];
        p[0] = x * c - y * s;
        p[1] = x * s + y * c;
    }
}

void StreamTransformExe_cls::Execute(float* xyz, int32_t count) const {
    if (!mValid || !xyz || count <= 0) return;
    if (mOffset[0] != 0.0 || mOffset[1] != 0.0 || mOffset[2] != 0.0)
        for (int64_t i = 0; i < count; ++i)
            for (int a = 0; a < 3; ++a)
                xyz[3 * i + a] = static_cast<float>(xyz[3 * i + a] + mOffset[a]);
    // The scale acts on the shifted vertices, so it stretches the offset as well: 3 with offset 1
    // and scale 2 becomes 8, not 7.
    if (mScale[0] != 1.0 || mScale[1] != 1.0 || mScale[2] != 1.0)
        for (int64_t i = 0; i < count; ++i)
            for (int a = 0; a < 3; ++a)
                xyz[3 * i + a] = static_cast<float>(xyz[3 * i + a] * mScale[a]);
    if (mRotate[0] == 0.0 && mRotate[1] == 0.0 && mRotate[2] == 0.0) return;
    // Axis orders of "RotateOrder=", the first letter first: 0 x, 1 y, 2 z.
    static const int kOrders[6][3] = {{2, 1, 0}, {2, 0, 1}, {0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}};
    if (mRotateOrder < 0 || mRotateOrder > 5) return;
    // Each turn works on the result of the previous one about the fixed axes, so swapping two of
    // them changes the outcome. Order 0 turns about z, then y, then x.
    for (int axis : kOrders[mRotateOrder]) {
        const float angle = static_cast<float>(mRotate[axis] * 3.14159 / 180.0);
        if (axis == 0)
            RotateVerticesX(xyz, count, angle);
        else if (axis == 1)
            RotateVerticesY(xyz, count, angle);
        else
            RotateVerticesZ(xyz, count, angle);
    }
}

ModifierFlags StreamTransformExe_cls::Flags() {
    ModifierFlags f;
    f.dataProc = true;
    f.streamlineRole = StreamlineRole::Transform;
    f.streamlineMove = [](const AttributeSnapshot& entry, double time, float* xyz, int32_t count) {
        StreamTransformExe_cls(entry, time).Execute(xyz, count);
    };
    return f;
}
