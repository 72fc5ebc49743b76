/*
 * Does 4x4 matrix arithmetic on 16 doubles stored row by row, with vectors as rows multiplied from
 * the left. The rotations and MultiplyInto therefore append their transform after the one already
 * held. InvertMatrix divides the transposed cofactors by the determinant.
 */
#include "core/clsmatrix44d.h"

#include <cmath>
#include <cstdio>
#include <cstring>

Matrix44d_cls::Matrix44d_cls(const double* values) {
    std::memcpy(m, values, sizeof m);
}

void Matrix44d_cls::SetIdentity() {
    // The diagonal elements are 0, 5, 10 and 15.
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

void Matrix44d_cls::RotateX(double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    for (int r = 0; r < 4; ++r) {
        double* row = m + 4 * r;
        // Both old values are saved first, since each new one needs both.
        const double m1 = row[1], m2 = row[2];
        row[1] = c * m1 - s * m2;
        row[2] = s * m1 + c * m2;
    }
}

void Matrix44d_cls::RotateY(double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    for (int r = 0; r < 4; ++r) {
        double* row = m + 4 * r;
        const double m0 = row[0], m2 = row[2];
        row[0] = c * m0 + s * m2;
        row[2] = c * m2 - s * m0;
    }
}

void Matrix44d_cls::RotateZ(double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    for (int r = 0; r < 4; ++r) {
        double* row = m + 4 * r;
        const double m0 = row[0], m1 = row[1];
        row[0] = c * m0 - s * m1;
        row[1] = s * m0 + c * m1;
    }
}

void Matrix44d_cls::TransformVector(double* v) const {
    const double x = v[0], y = v[1], z = v[2], w = v[3];
    for (int c = 0; c < 4; ++c)
        v[c] = x * m[c] + y * m[4 + c] + z * m[8 + c] + w * m[12 + c];
}

// Sets b to b times this matrix. Only the current row of b is saved, so b must be another object:
// rows of m are read again for each r.
void Matrix44d_cls::MultiplyInto(Matrix44d_cls& b) const {
    for (int r = 0; r < 4; ++r) {
        double row[4];
        std::memcpy(row, b.m + 4 * r, sizeof row);
        for (int c = 0; c < 4; ++c)
            b.m[4 * r + c] = row[0] * m[c] + row[1] * m[4 + c] + row[2] * m[8 + c] + row[3] * m[12 + c];
    }
}

namespace {
// Cofactor (j, l): signed determinant of the 3x3 minor without row j and column l.
double Cofactor(const double* s, int j, int l) {
    double a[9];
    int k = 0;
    for (int r = 0; r < 4; ++r) {
        if (r == j) continue;
        for (int c = 0; c < 4; ++c) {
            if (c == l) continue;
            a[k++] = s[4 * r + c];
        }
    }
    const double det = a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) +
                       a[2] * (a[3] * a[7] - a[4] * a[6]);
    return ((j + l) % 2 == 0) ? det : -det;
}
} // namespace

bool InvertMatrix(const Matrix44d_cls& src, Matrix44d_cls& dst) {
    double k[16];
    for (int j = 0; j < 4; ++j)
        for (int l = 0; l < 4; ++l)
            k[4 * j + l] = Cofactor(src.m, j, l);
    // Expansion along the first row, reusing its cofactors.
    const double detD = src.m[0] * k[0] + src.m[1] * k[1] + src.m[2] * k[2] + src.m[3] * k[3];
    // The test runs on the float value and depends on scale: a uniform scale of 1e-6 gives about
    // 1e-18 and counts as singular. dst is then left untouched.
    const float det = static_cast<float>(detD);
    // NaN fails this test too and is treated as singular.
    if (!(std::fabs(det) >= 2.220446049250313e-16f)) {
        std::printf("Can't calculate inverse matrix\n");
        return false;
    }
    // The reciprocal is rounded to float, which limits the inverse to about seven digits although
    // the elements are doubles.
    const float g = static_cast<float>(1.0 / static_cast<double>(det));
    // Swapped indices transpose the cofactors. As k is complete before the first write, src and
    // dst may be the same matrix.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            dst.m[4 * r + c] = k[4 * c + r] * static_cast<double>(g);
    return true;
}
