// The value range of the curve editors: whatever a layout text, a zoom or a
// pan gives, the range stays finite, in order and wide enough to divide by.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "timeline/clsgrapheditortics.h"

namespace {

TEST(ValueSpan, EveryRangeKeepsAUsableSpan) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        double lo, hi;
        double centre; // NaN: the default range
        double span;   // 0: at least the minimum
    } cases[] = {
        {"ordinary range unchanged", -0.5, 2.5, 1.0, 3.0},
        {"equal ends", 4.0, 4.0, 4.0, 0.0},
        {"equal ends at zero", 0.0, 0.0, 0.0, 0.0},
        {"large equal ends", 1e6, 1e6, 1e6, 0.0},
        {"turned over", 3.0, 1.0, 2.0, 2.0},
        {"not a number", nan, 1.0, nan, 1.0},
        {"infinite end", 0.0, inf, nan, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double lo = c.lo, hi = c.hi;
        GraphEditorTics_cls::KeepSpan(lo, hi);
        ASSERT_TRUE(std::isfinite(lo) && std::isfinite(hi));
        EXPECT_GT(static_cast<float>(hi), static_cast<float>(lo)) << "ends differ in single precision";
        if (std::isnan(c.centre)) {
            EXPECT_EQ(lo, -0.5);
            EXPECT_EQ(hi, 0.5);
            continue;
        }
        EXPECT_NEAR((lo + hi) / 2, c.centre, 1e-9);
        if (c.span > 0)
            EXPECT_NEAR(hi - lo, c.span, 1e-9);
        else
            EXPECT_GE(hi - lo, GraphEditorTics_cls::kMinSpan);
    }
}

TEST(ValueSpan, ZoomKeepsTheCentreAndAPositiveSpan) {
    const struct {
        const char* name;
        double a;
        double factor; // expected span factor
    } cases[] = {
        {"one wheel step up", 1.0, 1.2},
        {"one wheel step down", -1.0, 0.8},
        {"no step", 0.0, 1.0},
        {"drag to the factor's end", -5.0, GraphEditorTics_cls::kMinZoomFactor},
        {"long drag down", -6.0, GraphEditorTics_cls::kMinZoomFactor},
        {"very long drag down", -300.0, GraphEditorTics_cls::kMinZoomFactor},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double lo = 0.0, hi = 10.0;
        GraphEditorTics_cls::ZoomRange(lo, hi, c.a);
        EXPECT_NEAR((lo + hi) / 2, 5.0, 1e-5);
        EXPECT_NEAR(hi - lo, 10.0 * c.factor, 1e-4);
    }
    // Repeated long drags end at the smallest span, never below or turned over.
    double lo = 0.0, hi = 10.0;
    for (int i = 0; i < 200; ++i)
        GraphEditorTics_cls::ZoomRange(lo, hi, -6.0);
    EXPECT_GT(hi, lo);
    EXPECT_GE(hi - lo, GraphEditorTics_cls::kMinSpan * 0.99);
}

TEST(ValueSpan, PanMovesBothEndsByHalfTheSpanPerStep) {
    double lo = 0.0, hi = 4.0;
    GraphEditorTics_cls::PanRange(lo, hi, 0.5f);
    EXPECT_DOUBLE_EQ(lo, -1.0);
    EXPECT_DOUBLE_EQ(hi, 3.0);
    lo = hi = 2.0;
    GraphEditorTics_cls::PanRange(lo, hi, 1.0f);
    EXPECT_GT(hi, lo) << "an empty range is widened, not kept empty";
}

} // namespace
