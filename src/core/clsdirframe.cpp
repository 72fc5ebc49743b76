/*
 * Maintains a view direction as three axes, target, top and right, which it can turn about one
 * another, straighten and express as angles in degrees. Rotations change two axes and leave the
 * third, so they rely on the axes being perpendicular unit vectors; Orthonormalize restores that
 * state. Frames taken from vectors or a matrix are copied without such a correction, so it has to
 * be run before angles are read from input that may be scaled or skewed.
 */
#include "core/clsdirframe.h"

#include <cmath>

namespace {
// The π value the view maths has always used; the angle round trips of stored
// views depend on it.
constexpr double kPi = 3.1415926;
constexpr float kPiF = 3.1415926f;
constexpr float kTwoPiF = 6.2831852f;
constexpr float kRadToDeg = 57.295784f;

// The angle is in degrees. With opposite signs this is a true rotation that keeps lengths and
// right angles: at 90 degrees with signs -1 and 1, a becomes -b and b becomes the old a.
void RotatePair(double a[3], double b[3], double angle, double signA, double signB) {
    // a := c·a + signA·s·b ; b := c·b + signB·s·a, both from the old values.
    const double phi = angle * kPi / 180.0;
    const double c = std::cos(phi), s = std::sin(phi);
    for (int k = 0; k < 3; ++k) {
        const double oa = a[k], ob = b[k];
        a[k] = c * oa + signA * s * ob;
        b[k] = c * ob + signB * s * oa;
    }
}
} // namespace

DirFrame DirFrame::FromVectors(const float t[3], const float u[3], const float r[3]) {
    DirFrame f;
    for (int k = 0; k < 3; ++k) {
        f.target[k] = t[k];
        f.top[k] = u[k];
        f.right[k] = r[k];
    }
    return f;
}

// Target keeps its direction, top is bent to fit it, and right is rebuilt from the two, so its
// previous content is lost.
void DirFrame::Orthonormalize() {
    double* t = target;
    double* u = top;
    const double lt = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
    if (lt > 0.0) {
        for (int k = 0; k < 3; ++k)
            t[k] /= lt;
    } else {
        // A zero viewing direction has no meaning; look down -Z as a fresh view does.
        t[0] = 0.0, t[1] = 0.0, t[2] = -1.0;
    }
    // Removes the part of top that lies along target. With target (0, 0, -1) and top (0, 1, 1), d
    // is -1 and top becomes (0, 1, 0).
    const double d = static_cast<float>(t[0] * u[0] + t[1] * u[1] + t[2] * u[2]);
    for (int k = 0; k < 3; ++k)
        u[k] -= d * t[k];
    bool degenerate = true;
    for (int k = 0; k < 3; ++k)
        if (u[k] > 1e-12 || u[k] < -1e-12) degenerate = false;
    // Top was zero or parallel to target, so nothing is left to normalize and the division below
    // could be by zero. Both axes are reset, which also gives up the target direction.
    if (degenerate) {
        t[0] = 0.0, t[1] = 0.0, t[2] = -1.0;
        u[0] = 0.0, u[1] = 1.0, u[2] = 0.0;
    }
    const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    for (int k = 0; k < 3; ++k)
        u[k] /= lu;
    right[0] = t[1] * u[2] - t[2] * u[1];
    right[1] = t[2] * u[0] - t[0] * u[2];
    right[2] = t[0] * u[1] - t[1] * u[0];
}

void DirFrame::RotateAroundTop(double angle) {
    RotatePair(target, right, angle, -1.0, 1.0);
}
void DirFrame::RotateAroundRight(double angle) {
    RotatePair(target, top, angle, -1.0, 1.0);
}
void DirFrame::RotateAroundTarget(double angle) {
    RotatePair(top, right, angle, 1.0, -1.0);
}

// The order matters, because each turn uses the axes left by the one before. Straightening in
// between keeps rounding errors from building up; none follows the last turn.
void DirFrame::RotateByAngles(double a, double b, double c) {
    RotateAroundTop(a);
    Orthonormalize();
    RotateAroundRight(b);
    Orthonormalize();
    RotateAroundTarget(c);
}

// Needs a unit target, since asin accepts only -1 to 1. The branch for vertical views also keeps
// cos(a1) away from zero in the division further down.
void DirFrame::ToAngles(float out[3]) const {
    const double* t = target;
    const double* u = top;
    const double* r = right;
    float a0, a1, a2;
    if (std::fabs(t[0]) < 1e-4 && std::fabs(t[1]) < 1e-4) {
        // Looking straight along Z: the heading is carried by the roll.
        a0 = 0.0f;
        a1 = static_cast<float>(std::asin(-t[2]));
        a2 = static_cast<float>(std::atan2(u[1], u[0]) - kPiF);
    } else {
        a0 = static_cast<float>(std::atan2(-t[1], -t[0]) + kPiF);
        a1 = static_cast<float>(std::asin(-t[2]));
        a2 = static_cast<float>(-std::asin(r[2] / std::cos(a1)));
        // asin covers only -90 to 90 degrees, so a top pointing downwards is mirrored: an
        // upside-down level view gives 180 instead of 0.
        if (u[2] < 0.0) a2 = kPiF - a2;
    }
    // One step is enough, as both angles lie within two half turns of zero; 270 degrees becomes
    // -90.
    auto wrap = [](float& v) {
        if (v > kPiF) v -= kTwoPiF;
        if (v < -kPiF) v += kTwoPiF;
    };
    wrap(a2);
    wrap(a0);
    out[0] = a0 * kRadToDeg;
    out[1] = a1 * kRadToDeg;
    out[2] = a2 * kRadToDeg;
}

void DirFrame::ToEuler(float out[3]) const {
    float a[3];
    ToAngles(a);
    out[0] = a[2];
    out[1] = a[1];
    out[2] = a[0];
}

// Axes are read from the rows of m and the position from its last row. The negated rows make right
// equal target × top in both conventions when the matrix is right-handed, as Orthonormalize builds
// it.
void FrameFromMatrix(const double m[4][4], bool glConvention, double position[3], DirFrame& frame) {
    frame = DirFrame();
    for (int k = 0; k < 3; ++k) {
        position[k] = m[3][k];
        if (glConvention) {
            frame.target[k] = -m[2][k];
            frame.top[k] = m[1][k];
            frame.right[k] = m[0][k];
        } else {
            frame.target[k] = m[0][k];
            frame.top[k] = m[2][k];
            frame.right[k] = -m[1][k];
        }
    }
}
