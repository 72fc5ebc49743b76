#pragma once
// 4x4 matrices of doubles in the row-vector convention: a point is a row
// (x, y, z, w) multiplied from the left, v' = v x M; translation sits in the
// bottom row. Element (r, c) is at index 4r + c.

class Matrix44d_cls {
public:
    Matrix44d_cls() { SetIdentity(); }
    explicit Matrix44d_cls(const double* values);

    void SetIdentity();
    double& At(int r, int c) { return m[4 * r + c]; }
    double At(int r, int c) const { return m[4 * r + c]; }

    // M := M x R(angle), angles in radians.
    void RotateX(double angle);
    void RotateY(double angle);
    void RotateZ(double angle);
    // v := v x M, w included; no division by w.
    void TransformVector(double* v) const;
    // B := B x M; this matrix is left as it is.
    void MultiplyInto(Matrix44d_cls& b) const;

    double m[16];
};

// Destination := inverse of the source (by cofactors). A singular source
// (|det| below 2^-52 in single precision) prints a line and leaves the
// destination unchanged; returns whether the inverse was written.
// Source and destination must be different matrices.
bool InvertMatrix(const Matrix44d_cls& src, Matrix44d_cls& dst);
