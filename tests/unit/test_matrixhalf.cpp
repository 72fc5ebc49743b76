// Matrix maths, half floats and job-time texts.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "core/clshalffloat.h"
#include "core/clsjobtime.h"
#include "core/clsmatrix44d.h"
#include "core/clsmatrix44f.h"

namespace {

const double kPi = 3.14159265358979323846;

// The tolerance absorbs rounding: the cosine of kPi / 2 comes out near 6e-17 in doubles, not as an
// exact 0.
void ExpectRow(const double* v, double x, double y, double z, double w) {
    EXPECT_NEAR(v[0], x, 1e-12);
    EXPECT_NEAR(v[1], y, 1e-12);
    EXPECT_NEAR(v[2], z, 1e-12);
    EXPECT_NEAR(v[3], w, 1e-12);
}

TEST(Matrix44d, RotationsTurnRowVectorsCounterClockwise) {
    Matrix44d_cls rz;
    rz.RotateZ(kPi / 2);
    double v[4] = {1, 0, 0, 1};
    rz.TransformVector(v);
    ExpectRow(v, 0, 1, 0, 1);

    Matrix44d_cls rx;
    rx.RotateX(kPi / 2);
    double u[4] = {0, 1, 0, 1};
    rx.TransformVector(u);
    ExpectRow(u, 0, 0, 1, 1);

    Matrix44d_cls ry;
    ry.RotateY(kPi / 2);
    double w[4] = {0, 0, 1, 1};
    ry.TransformVector(w);
    ExpectRow(w, 1, 0, 0, 1);
}

TEST(Matrix44d, RotationsComposeAsRightProducts) {
    // M := M x R, so a point first meets M, then R.
    Matrix44d_cls m;
    // With row vectors the translation sits in the last row, elements 12 to 14. The origin moves
    // to (1, 0, 0) and the turn then carries it to (0, 1, 0); in the opposite order it would end
    // at (1, 0, 0).
    m.m[12] = 1; // translate x by 1
    m.RotateZ(kPi / 2);
    double v[4] = {0, 0, 0, 1};
    m.TransformVector(v);
    ExpectRow(v, 0, 1, 0, 1);
}

// The argument is overwritten with B x M. Element (0, 0) tells the order: row 0 of b (-2, 0, 2,
// -1) on column 0 of a (1, 5, 9, 13) gives 3, while M x B would give 5.
TEST(Matrix44d, MultiplyIntoComputesBTimesM) {
    double a[16], b[16];
    for (int i = 0; i < 16; ++i) {
        a[i] = i + 1;
        b[i] = (i * 7) % 5 - 2;
    }
    Matrix44d_cls M(a), B(b);
    M.MultiplyInto(B);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            // Summed from the plain arrays, since B already holds the product. The entries are
            // small integers, so the sums are exact.
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += b[4 * r + k] * a[4 * k + c];
            EXPECT_DOUBLE_EQ(B.At(r, c), s);
        }
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(M.m[i], a[i]);

    Matrix44f_cls Mf, Bf;
    for (int i = 0; i < 16; ++i) {
        Mf.m[i] = static_cast<float>(a[i]);
        Bf.m[i] = static_cast<float>(b[i]);
    }
    Mf.MultiplyInto(Bf);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(Bf.m[i], static_cast<float>(B.m[i]));
}

TEST(Matrix44d, InverseOfTranslationAndGeneralMatrix) {
    Matrix44d_cls t;
    t.At(3, 0) = 1;
    t.At(3, 1) = 2;
    t.At(3, 2) = 3;
    Matrix44d_cls inv;
    ASSERT_TRUE(InvertMatrix(t, inv));
    EXPECT_NEAR(inv.At(3, 0), -1, 1e-6);
    EXPECT_NEAR(inv.At(3, 1), -2, 1e-6);
    EXPECT_NEAR(inv.At(3, 2), -3, 1e-6);
    EXPECT_NEAR(inv.At(0, 0), 1, 1e-6);

    Matrix44d_cls g;
    g.RotateX(0.3);
    g.RotateY(-1.1);
    // Stretching one element means the transpose is no longer the inverse of the 3 x 3 part; the
    // determinant becomes about 1.31, far from singular.
    g.At(0, 0) *= 2.5;
    g.At(3, 1) = 4;
    ASSERT_TRUE(InvertMatrix(g, inv));
    // MultiplyInto overwrites its argument, so the product is built in a copy of g.
    Matrix44d_cls prod = g;
    inv.MultiplyInto(prod); // g x inv
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(prod.At(r, c), r == c ? 1.0 : 0.0, 1e-6);
}

TEST(Matrix44d, SingularInverseLeavesDestinationUnchanged) {
    Matrix44d_cls s;
    // The determinant is tiny but not zero, so the refusal has to come from a threshold, not from
    // a comparison with 0.
    s.At(0, 0) = s.At(1, 1) = s.At(2, 2) = 1e-6; // det 1e-18
    Matrix44d_cls dst;
    // A value that neither an identity nor a computed inverse would put here, so a write to the
    // destination shows.
    dst.At(2, 3) = 42;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(InvertMatrix(s, dst));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can't calculate inverse matrix\n");
    EXPECT_EQ(dst.At(2, 3), 42);
    EXPECT_EQ(dst.At(0, 0), 1);

    Matrix44f_cls sf, df;
    sf.m[5] = 0;
    df.m[1] = 7;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(InvertMatrixFloat(sf, df));
    // Ends the capture begun above; the text itself is not compared here.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(df.m[1], 7);
}

TEST(Matrix44f, InverseThroughDoublesAndAxisRotation) {
    Matrix44f_cls m;
    m.m[0] = 2;
    m.m[13] = 5;
    Matrix44f_cls inv;
    ASSERT_TRUE(InvertMatrixFloat(m, inv));
    EXPECT_FLOAT_EQ(inv.m[0], 0.5f);
    EXPECT_FLOAT_EQ(inv.m[13], -5.0f);

    // The axis has length 2, yet a pure rotation is expected, so the length must not scale the
    // result.
    const float axis[3] = {0, 0, 2};
    Matrix44f_cls r;
    MakeAxisRotationFloat(r, axis, static_cast<float>(kPi / 2));
    // The signs are the transpose of what RotateZ gives for the same angle: this matrix turns
    // column vectors counterclockwise, so a row vector (1, 0, 0) goes to (0, -1, 0).
    const float expected[16] = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(r.m[i], expected[i], 1e-6) << i;
}

float FromBits(uint32_t bits) {
    float f;
    // Copying the bytes keeps the exact pattern, which subnormals and particular NaNs need,
    // without breaking the aliasing rules.
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

TEST(HalfFloat, ConversionTable) {
    struct Case {
        float in;
        uint16_t out;
    };
    // The largest finite half is 65504, and 65520 lies midway to 65536, hence infinity. 2^-24 is
    // the smallest subnormal, and 2^-26, a quarter of it, rounds to zero. Zeros and infinities
    // keep their sign, but NaNs of either sign give 0xFE00.
    const Case cases[] = {
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {0.5f, 0x3800},
        {std::ldexp(1.0f, -24), 0x0001},
        {std::ldexp(1.0f, -26), 0x0000},
        {-0.0f, 0x8000},
        {1e6f, 0x7C00},
        {-1e6f, 0xFC00},
        {65504.0f, 0x7BFF},
        {65520.0f, 0x7C00},              // rounding carries into infinity
        {std::ldexp(1.0f, -14), 0x0400}, // smallest normal
        {FromBits(0x00000001u), 0x0000}, // float subnormal
        {FromBits(0x80000001u), 0x8000},
        {std::numeric_limits<float>::infinity(), 0x7C00},
        {-std::numeric_limits<float>::infinity(), 0xFC00},
        {FromBits(0xFFC00001u), 0xFE00}, // negative NaN
        {FromBits(0x7F800001u), 0xFE00},
        {1.0f + std::ldexp(1.0f, -11), 0x3C01}, // a tie rounds away from zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToHalf(c.in), c.out) << c.in;

    float src[3] = {1.0f, -2.0f, 0.5f};
    uint16_t dst[3] = {0, 0, 0};
    FloatToHalfArray(dst, src, 3);
    EXPECT_EQ(dst[0], 0x3C00);
    EXPECT_EQ(dst[1], 0xC000);
    EXPECT_EQ(dst[2], 0x3800);
}

TEST(JobTime, ExpectedTimeTexts) {
    // The text is the whole expected time, not what remains: 10000 ms at 10 percent makes 100 s.
    EXPECT_EQ(FormatExpectedTime(10000, 10.0), "1min40sec");
    EXPECT_EQ(FormatExpectedTime(90061000LL, 100.0), "1day1hour1min1sec");
    // Zero minutes are left out, but the seconds are written even at 0.
    EXPECT_EQ(FormatExpectedTime(3600000, 100.0), "1hour0sec");
    // So early in a job no figure is given, though the division would yield about 2632 s.
    EXPECT_EQ(FormatExpectedTime(5000, 0.19), "estimating...");
    // FormatDuration takes seconds, unlike the milliseconds above.
    EXPECT_EQ(FormatDuration(59), "59sec");
}

} // namespace
