// Time <-> pixel mapping of the timeline strips: a table of visible ranges and
// widths, the one-frame and empty ranges, and pixels far off the strip.
#include <climits>
#include <cmath>

#include <gtest/gtest.h>

#include "timeline/clstlpanelgeom.h"

namespace {

struct MapCase {
    const char* name;
    double start, end; // visible range as set (may be empty)
    int steps;         // frames of the scene
    int width, left, right, x0;
    double t; // a time inside the visible range
    int x;    // its pixel
};

// x(t) = x0 + L + (t - s) / (e - s) * (W - L - R - x0), truncated.
const MapCase kCases[] = {
    {"whole scene, 212 pixels", 0.0, 1.0, 100, 212, 6, 6, 0, 0.5, 106},
    {"zoomed range 20..70", 0.2, 0.7, 100, 212, 6, 6, 0, 0.45, 106},
    {"ruler margins", 0.0, 1.0, 100, 224, 6, 18, 0, 0.25, 56},
    {"channel list from the sash", 0.0, 1.0, 100, 600, 6, 18, 180, 0.5, 384},
    {"one-frame range", 0.5, 0.51, 100, 212, 6, 6, 0, 0.505, 106},
    {"empty range maps one frame, unusable", 0.5, 0.5, 100, 212, 6, 6, 0, 0.505, 106},
    {"reversed range maps one frame, unusable", 0.5, 0.3, 100, 212, 6, 6, 0, 0.505, 106},
    {"empty range of a very long scene", 0.25, 0.25, 1048576, 4006, 6, 0, 0, 0.250000476837158203125, 2006},
    {"very wide strip", 0.0, 1.0, 100, 2000006, 6, 0, 0, 0.5, 1000006},
};

TEST(TLPanelGeomTest, MapsTimesAndPixelsBothWays) {
    for (const MapCase& c : kCases) {
        SCOPED_TRACE(c.name);
        TLPanelGeom_cls g;
        g.mWidth = c.width;
        g.mLeftMargin = c.left;
        g.mRightMargin = c.right;
        g.SetVisibleRange(c.start, c.end, c.steps);
        ASSERT_GT(g.mVisibleEnd, g.mVisibleStart);
        EXPECT_GE(g.mVisibleEnd - g.mVisibleStart, 1.0 / c.steps - 1e-12);
        // An empty range still maps (one frame wide), but the strip takes no
        // marker, handles or drags on it.
        EXPECT_EQ(g.IsUsable(c.x0), c.end > c.start);
        EXPECT_EQ(g.TimeToX(c.t, c.x0), c.x);
        // Back from the pixel: within one pixel's worth of time.
        const double perPixel = (g.mVisibleEnd - g.mVisibleStart) / g.DrawableWidth(c.x0);
        EXPECT_NEAR(g.XToTime(c.x, c.x0), c.t, perPixel);
        // The ends of the range land on the ends of the drawable width.
        EXPECT_EQ(g.TimeToX(g.mVisibleStart, c.x0), c.x0 + c.left);
        EXPECT_EQ(g.XToTime(c.x0 + c.left, c.x0), g.mVisibleStart);
        EXPECT_DOUBLE_EQ(g.XToTime(c.width - c.right, c.x0), g.mVisibleEnd);
    }
}

// The drag example: frame 50 at x = 106; x = 108 is 0.51, x = 109 is 0.515.
TEST(TLPanelGeomTest, PixelsNearAFrameGiveTheirTimes) {
    TLPanelGeom_cls g;
    g.mWidth = 212;
    g.SetVisibleRange(0.0, 1.0, 100);
    EXPECT_DOUBLE_EQ(g.XToTime(106, 0), 0.5);
    EXPECT_DOUBLE_EQ(g.XToTime(108, 0), 0.51);
    EXPECT_DOUBLE_EQ(g.XToTime(109, 0), 0.515);
}

struct ExtremeCase {
    const char* name;
    double t;
    int x;
};

// Times and pixels far outside the strip saturate instead of overflowing.
TEST(TLPanelGeomTest, FarTimesAndPixelsDoNotOverflow) {
    TLPanelGeom_cls g;
    g.mWidth = 1000;
    g.SetVisibleRange(0.5, 0.5, 1000000); // one frame of a long scene
    const ExtremeCase cases[] = {
        {"far after the range", 1e12, INT_MAX},
        {"far before the range", -1e12, INT_MIN},
        {"not a number", std::nan(""), INT_MIN},
        {"infinite", HUGE_VAL, INT_MIN},
    };
    for (const ExtremeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(g.TimeToX(c.t, 0), c.x);
    }
    for (int x : {INT_MIN, -1, INT_MAX}) {
        const double t = g.XToTime(x, 0);
        EXPECT_TRUE(std::isfinite(t));
    }
    EXPECT_LT(g.XToTime(INT_MIN, 0), g.mVisibleStart);
    EXPECT_GT(g.XToTime(INT_MAX, 0), g.mVisibleEnd);
}

// Without a drawable width every pixel is the visible start, and the strip
// says it cannot map.
TEST(TLPanelGeomTest, NoDrawableWidthMapsToTheStart) {
    const struct {
        const char* name;
        int width, x0;
    } cases[] = {{"zero width", 0, 0}, {"width of the margins", 12, 0}, {"sash past the right", 300, 400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TLPanelGeom_cls g;
        g.mWidth = c.width;
        g.SetVisibleRange(0.2, 0.4, 100);
        EXPECT_FALSE(g.IsUsable(c.x0));
        EXPECT_EQ(g.XToTime(50, c.x0), 0.2);
    }
}

TEST(TLPanelGeomTest, StepCountBelowOneCountsAsOne) {
    TLPanelGeom_cls g;
    g.SetVisibleRange(0.0, 0.0, 0);
    EXPECT_EQ(g.mVisibleEnd, 1.0);
    g.SetVisibleRange(std::nan(""), std::nan(""), -5);
    EXPECT_EQ(g.mVisibleStart, 0.0);
    EXPECT_EQ(g.mVisibleEnd, 1.0);
}

} // namespace
