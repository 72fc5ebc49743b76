// Step choice of the numbered rulers for typical, huge, negative, empty and
// non-finite ranges.
#include <cmath>

#include <gtest/gtest.h>

#include "widgetctrl/clstics.h"

namespace {

TEST(Tics, StepsAndDecimalsFollowTheRangeAndThePixelLength) {
    struct Case {
        const char* what;
        float from, to;
        int width;
        bool ticks;
        bool compact;
        long long major, half, minor;
        float fine;
        int decimals;
    } const cases[] = {
        {"unit range: fractional labels", 0.0f, 1.0f, 500, true, true, 1, 1, 1, 0.1f, 2},
        {"0..100 over 500 pixels", 0.0f, 100.0f, 500, true, false, 10, 5, 1, 1.0f, 1},
        {"a billion: 64-bit steps past 32 bits", 0.0f, 1e9f, 500, true, false, 200000000, 100000000, 20000000,
         1.0f, 1},
        {"a huge range beyond 32 bits", 0.0f, 1e13f, 100, true, false, 50000000000LL, 25000000000LL,
         5000000000LL, 1.0f, 1},
        {"negative start", -3.7f, 12.2f, 500, true, false, 2, 1, 1, 1.0f, 1},
        {"0..0.03: three decimals", 0.0f, 0.03f, 200, true, true, 1, 1, 1, 0.01f, 3},
        {"above 1000 doubles the units per pixel", 0.0f, 30000.0f, 1000, true, false, 2000, 1000, 200, 1.0f,
         1},
        {"zero span", 5.0f, 5.0f, 500, false, false, 1, 1, 1, 0.1f, 1},
        {"not a number", NAN, 1.0f, 500, false, false, 1, 1, 1, 0.1f, 1},
        {"infinite end", 0.0f, INFINITY, 500, false, false, 1, 1, 1, 0.1f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new object for each row keeps the steps of one range from hiding a missing reset in
        // the next.
        Tics_cls t;
        t.Compute(wxSize(c.width, 20), c.from, c.to);
        EXPECT_EQ(t.HasTicks(), c.ticks);
        EXPECT_EQ(t.compact != 0, c.compact);
        EXPECT_EQ(t.majorStep, c.major);
        EXPECT_EQ(t.halfStep, c.half);
        EXPECT_EQ(t.minorStep, c.minor);
        EXPECT_FLOAT_EQ(t.fineStep, c.fine);
        EXPECT_EQ(t.decimals, c.decimals);
    }
}

TEST(Tics, PositionsOfAnEmptyRangeAreZeroAndOthersScaleWithTheMargins) {
    Tics_cls t;
    t.marginLeft = 6;
    t.marginRight = 18;
    // The margins leave 124 - 6 - 18 = 100 pixels for 10 units, so the value 5 lands at 6 + 50 =
    // 56.
    t.Compute(wxSize(124, 20), 0.0f, 10.0f);
    EXPECT_EQ(t.ValueToX(0.0), 6);
    EXPECT_EQ(t.ValueToX(10.0), 106);
    EXPECT_EQ(t.ValueToX(5.0), 56);
    Tics_cls v(true);
    v.Compute(wxSize(20, 110), 0.0f, 10.0f);
    EXPECT_EQ(v.ValueToY(10.0), 0); // the end of the range at the top edge
    EXPECT_EQ(v.ValueToY(0.0), 110);
    // The object still holds the scale of the earlier range, which must not be used: the position
    // is plain 0, without even the left margin of 6.
    t.Compute(wxSize(124, 20), 3.0f, 3.0f);
    EXPECT_EQ(t.ValueToX(3.0), 0);
    EXPECT_EQ(t.ValueToX(100.0), 0);
}

} // namespace
