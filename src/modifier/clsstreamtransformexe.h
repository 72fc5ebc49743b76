#pragma once
// One streamline transform applied to one frame, read from the entry's copy
// at the frame's time: offset, then scale, then rotation about the three axes
// in the chosen order.
#include <cstdint>

#include "param/clsmodifierfactory.h"

struct AttributeSnapshot;

class StreamTransformExe_cls {
public:
    StreamTransformExe_cls(const AttributeSnapshot& entry, double time);

    // The kind's registration flags: a data processor with the streamline
    // transform role.
    static ModifierFlags Flags();

    // Moves the vertices (consecutive x, y, z floats); nothing while off.
    void Execute(float* xyz, int32_t count) const;

    bool mValid = false;
    double mOffset[3] = {0.0, 0.0, 0.0};
    double mRotate[3] = {0.0, 0.0, 0.0};
    double mScale[3] = {1.0, 1.0, 1.0};
    int32_t mRotateOrder = 0;
};

// Rotate every vertex about one axis (angle in radians, right-handed).
void RotateVerticesX(float* xyz, int32_t count, float angle);
void RotateVerticesY(float* xyz, int32_t count, float angle);
void RotateVerticesZ(float* xyz, int32_t count, float angle);
