#pragma once
// 4x4 matrices of floats for data handed to OpenGL and particle code; same
// layout and convention as Matrix44d_cls.

class Matrix44f_cls {
public:
    Matrix44f_cls() { SetIdentity(); }
    explicit Matrix44f_cls(const float* values);

    void SetIdentity();
    float& At(int r, int c) { return m[4 * r + c]; }
    float At(int r, int c) const { return m[4 * r + c]; }

    // B := B x M, in floats throughout.
    void MultiplyInto(Matrix44f_cls& b) const;

    float m[16];
};

// The inverse through the double-precision inverse; a singular source leaves
// the destination unchanged. Returns whether the inverse was written.
bool InvertMatrixFloat(const Matrix44f_cls& src, Matrix44f_cls& dst);

// Fills dst with the rotation by angle (radians) about the axis; the axis is
// normalised here and must not have zero length.
void MakeAxisRotationFloat(Matrix44f_cls& dst, const float* axis, float angle);
