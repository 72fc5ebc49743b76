/*
 * Float matrix arithmetic on the flat 16-element array. Products stay in floats, while inversion
 * goes through double temporaries and axis rotations are mostly built in doubles, each narrowed
 * only when stored.
 */
#include "core/clsmatrix44f.h"

#include <cmath>
#include <cstring>

#include "core/clsmatrix44d.h"

Matrix44f_cls::Matrix44f_cls(const float* values) {
    std::memcpy(m, values, sizeof m);
}

void Matrix44f_cls::SetIdentity() {
    // Indices 0, 5, 10 and 15 form the diagonal.
    for (int i = 0; i < 16; ++i)
        m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void Matrix44f_cls::MultiplyInto(Matrix44f_cls& b) const {
    for (int r = 0; r < 4; ++r) {
        // Row r of b is both input and output, so it is copied before its first element is
        // overwritten. b must not be this matrix, or later rows would use changed factors.
        float row[4];
        std::memcpy(row, b.m + 4 * r, sizeof row);
        for (int c = 0; c < 4; ++c)
            b.m[4 * r + c] = row[0] * m[c] + row[1] * m[4 + c] + row[2] * m[8 + c] + row[3] * m[12 + c];
    }
}

bool InvertMatrixFloat(const Matrix44f_cls& src, Matrix44f_cls& dst) {
    Matrix44d_cls s, d;
    for (int i = 0; i < 16; ++i)
        s.m[i] = src.m[i];
    // The inverse lands in d first, so a failure leaves dst untouched and src may be the same
    // matrix as dst.
    if (!InvertMatrix(s, d)) return false;
    for (int i = 0; i < 16; ++i)
        dst.m[i] = static_cast<float>(d.m[i]);
    return true;
}

void MakeAxisRotationFloat(Matrix44f_cls& dst, const float* axis, float angle) {
    const double ax = axis[0], ay = axis[1], az = axis[2];
    const double len = std::sqrt(ax * ax + ay * ay + az * az);
    const double x = ax / len, y = ay / len, z = az / len;
    const float c = std::cos(angle), s = std::sin(angle);
    const float t = static_cast<float>(1.0 - static_cast<double>(c));
    const double T = t, C = c, S = s;
    // With v x M, axis (0, 0, 1) and angle pi/2 take (1, 0, 0) to about (0, -1, 0).
    const double rows[16] = {T * x * x + C,
                             T * x * y - S * z,
                             T * x * z + S * y,
                             0,
                             T * x * y + S * z,
                             T * y * y + C,
                             T * y * z - S * x,
                             0,
                             T * x * z - S * y,
                             T * y * z + S * x,
                             T * z * z + C,
                             0,
                             0,
                             0,
                             0,
                             1};
    for (int i = 0; i < 16; ++i)
        dst.m[i] = static_cast<float>(rows[i]);
}
