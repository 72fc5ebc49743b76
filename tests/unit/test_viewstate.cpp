// View frames and navigation, checked against values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "core/clsdirframe.h"
#include "mygl/clsviewstate.h"

namespace {
void ExpectVec(const double* v, double x, double y, double z, double tol = 1e-6) {
    EXPECT_NEAR(v[0], x, tol);
    EXPECT_NEAR(v[1], y, tol);
    EXPECT_NEAR(v[2], z, tol);
}
DirFrame Frame(double tx, double ty, double tz, double ux, double uy, double uz) {
    DirFrame f;
    f.target[0] = tx, f.target[1] = ty, f.target[2] = tz;
    f.top[0] = ux, f.top[1] = uy, f.top[2] = uz;
    return f;
}
} // namespace

TEST(DirFrame, OrthonormalizeSquaresAndFallsBackWhenTopIsParallel) {
    DirFrame f = Frame(0, 0, 5, 0, 0, 1);
    f.Orthonormalize();
    ExpectVec(f.target, 0, 0, -1);
    ExpectVec(f.top, 0, 1, 0);
    ExpectVec(f.right, 1, 0, 0);

    f = Frame(0, 1, 0, 0, 0, 1);
    f.Orthonormalize();
    ExpectVec(f.target, 0, 1, 0);
    ExpectVec(f.top, 0, 0, 1);
    ExpectVec(f.right, 1, 0, 0);

    // A slanted top loses its part along the target: (0,1,1) against -Z.
    f = Frame(0, 0, -2, 0, 1, 1);
    f.Orthonormalize();
    ExpectVec(f.target, 0, 0, -1);
    ExpectVec(f.top, 0, 1, 0);
    ExpectVec(f.right, 1, 0, 0);

    // A zero target never leaves NaNs behind.
    f = Frame(0, 0, 0, 0, 1, 0);
    f.Orthonormalize();
    ExpectVec(f.target, 0, 0, -1);
    ExpectVec(f.right, 1, 0, 0);
}

TEST(DirFrame, RotationsTurnThePairsAboutTheThirdAxis) {
    DirFrame f;
    f.RotateAroundTop(90);
    ExpectVec(f.target, -1, 0, 0, 1e-6);
    ExpectVec(f.right, 0, 0, -1, 1e-6);
    ExpectVec(f.top, 0, 1, 0);

    f = DirFrame();
    f.RotateAroundRight(90); // pitch: target to -Y, top to -Z
    ExpectVec(f.target, 0, -1, 0, 1e-6);
    ExpectVec(f.top, 0, 0, -1, 1e-6);

    f = DirFrame();
    f.RotateAroundTarget(90); // roll: top to +X, right to -Y
    ExpectVec(f.top, 1, 0, 0, 1e-6);
    ExpectVec(f.right, 0, -1, 0, 1e-6);

    // Heading 90 (target -X, right -Z), then pitch 90 about that right axis.
    f = DirFrame();
    f.RotateByAngles(90, 90, 0);
    ExpectVec(f.target, 0, -1, 0, 1e-6);
    ExpectVec(f.top, -1, 0, 0, 1e-6);
}

TEST(DirFrame, EulerAnglesOfKnownFrames) {
    struct Case {
        DirFrame frame;
        float euler[3];
    };
    DirFrame side = Frame(0, 1, 0, 0, 0, 1);
    side.Orthonormalize();
    DirFrame east = Frame(1, 0, 0, 0, 0, 1); // looking along +X, +Z up
    east.Orthonormalize();
    DirFrame west = Frame(-1, 0, 0, 0, 0, 1);
    west.Orthonormalize();
    DirFrame down = Frame(0, 1, 0, 0, 0, -1); // along +Y, upside down
    down.Orthonormalize();
    const Case cases[] = {
        {DirFrame(), {-90.0f, 90.0f, 0.0f}}, {side, {0.0f, 0.0f, 90.0f}},   {east, {0.0f, 0.0f, 0.0f}},
        {west, {0.0f, 0.0f, 180.0f}},        {down, {180.0f, 0.0f, 90.0f}},
    };
    for (const Case& c : cases) {
        float e[3];
        c.frame.ToEuler(e);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(e[k], c.euler[k], 1e-3) << k;
    }
}

TEST(DirFrame, FromMatrixInBothConventions) {
    const double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {4, 5, 6, 1}};
    double pos[3];
    DirFrame f;
    FrameFromMatrix(m, true, pos, f);
    ExpectVec(pos, 4, 5, 6);
    ExpectVec(f.target, 0, 0, -1);
    ExpectVec(f.top, 0, 1, 0);
    ExpectVec(f.right, 1, 0, 0);
    FrameFromMatrix(m, false, pos, f);
    ExpectVec(f.target, 1, 0, 0);
    ExpectVec(f.top, 0, 0, 1);
    ExpectVec(f.right, 0, -1, 0);
}

TEST(ViewState, OrbitTurnsTheEyeAboutThePivotAtItsDistance) {
    ViewState v;
    v.position[2] = 10.0;
    v.Orbit(0, 0, 0.1f, 0);
    // p = (0,0,10) - 0.1*10*(1,0,0) = (-1,0,10), rescaled to length 10.
    const double n = std::sqrt(101.0);
    ExpectVec(v.position, -10.0 / n, 0.0, 100.0 / n, 1e-5);
    // target (0.1, 0, -1) normalised: the eye still looks at the pivot.
    ExpectVec(v.frame.target, 1.0 / n, 0.0, -10.0 / n, 1e-6);
    ExpectVec(v.frame.top, 0, 1, 0);
    ExpectVec(v.frame.right, 10.0 / n, 0.0, 1.0 / n, 1e-6);

    // No step, pointer at the centre: nothing moves.
    ViewState still;
    still.position[2] = 10.0;
    still.Orbit(0, 0, 0, 0);
    ExpectVec(still.position, 0, 0, 10);
    ExpectVec(still.frame.target, 0, 0, -1);

    // Steps are clamped to 0.2.
    ViewState big, clamped;
    big.position[2] = clamped.position[2] = 10.0;
    big.pivot[0] = clamped.pivot[0] = 1.0f;
    big.Orbit(0.3f, -0.2f, 5.0f, -7.0f);
    clamped.Orbit(0.3f, -0.2f, 0.2f, -0.2f);
    ExpectVec(big.position, clamped.position[0], clamped.position[1], clamped.position[2], 1e-12);
    ExpectVec(big.frame.top, clamped.frame.top[0], clamped.frame.top[1], clamped.frame.top[2], 1e-12);
}

TEST(ViewState, OrbitAwayFromTheCentreRollsTheView) {
    ViewState v;
    v.position[2] = 10.0;
    // x = 1 removes the vertical weight; dy then only rolls: roll = x*dy = 0.1.
    v.Orbit(1.0f, 0.0f, 0.0f, 0.1f);
    ExpectVec(v.position, 0, 0, 10, 1e-6);
    const double n = std::sqrt(1.01);
    ExpectVec(v.frame.top, 0.1 / n, 1.0 / n, 0.0, 1e-6);
}

TEST(ViewState, PanHonoursLocksAndScale) {
    ViewState v;
    v.position[0] = 1, v.position[1] = 2, v.position[2] = 3;
    v.panScale = 2.0;
    v.frame.top[1] = 0.0, v.frame.top[2] = 1.0; // top +Z so a vertical pan moves z
    v.Pan(1.0f, 0.5f);
    ExpectVec(v.position, -1, 2, 2);
    v.lockZ = true;
    v.Pan(-1.0f, 3.0f);
    ExpectVec(v.position, 1, 2, 2);
    ExpectVec(v.frame.target, 0, 0, -1);
}

TEST(ViewState, ZoomScalesTheDistanceToThePivot) {
    struct Case {
        float a, b;
        double z;
    };
    const Case cases[] = {
        {0, 0, 5},
        {0, 1, 9},
        {2.5f, 0, 3},
        {5, 0, 1 + 4 * kMinZoomFactor},  // factor 0: held at the minimum, off the pivot
        {50, 0, 1 + 4 * kMinZoomFactor}, // a long drag: the factor never turns negative
        {0, -3, 1 + 4 * kMinZoomFactor}, // negative factor from the other axis
        {NAN, 0, 5},                     // non-finite step: no change
        {0, INFINITY, 5},                // non-finite step: no change
    };
    for (const Case& c : cases) {
        ViewState v;
        v.pivot[2] = 1.0f;
        v.position[2] = 5.0;
        v.Zoom(c.a, c.b);
        ExpectVec(v.position, 0, 0, c.z, 1e-6);
    }
    // A long run of steps keeps every coordinate finite.
    ViewState many;
    many.position[2] = 10.0;
    for (int i = 0; i < 1000; ++i)
        many.Zoom(3.0f, -2.0f);
    EXPECT_GT(many.position[2], 0.0);
    EXPECT_TRUE(std::isfinite(many.position[2]));
    // On the pivot there is no direction: the eye stays and nothing turns NaN.
    ViewState on;
    on.Zoom(0, 1);
    ExpectVec(on.position, 0, 0, 0);
}

TEST(ViewState, LookAtPivot) {
    ViewState v;
    v.position[0] = 10.0;
    v.LookAtPivot();
    ExpectVec(v.frame.target, -1, 0, 0);
    ExpectVec(v.frame.top, 0, 1, 0);
    ExpectVec(v.frame.right, 0, 0, -1);

    ViewState same;
    same.pivot[0] = 2.5f;
    same.position[0] = 2.5;
    same.frame.target[0] = 0.3; // not orthonormal: must stay untouched
    same.LookAtPivot();
    EXPECT_EQ(same.frame.target[0], 0.3);
}
