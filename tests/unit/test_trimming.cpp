/*
 * Sets up Trimming_cls objects through their settings and parameter groups and checks what callers
 * get back: ranges, thinning values, project text and the panel's display strings. SetRange finds
 * a group by its label and gives it initial values, which GetRange later delivers as minimum and
 * maximum per axis. The round trip writes one object to text and reads it into a second, so the
 * compared values can only have come through the text or the defaults.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/globalsfixture.h"
#include "core/clslinesource.h"
#include "core/clstokenizer.h"
#include "modifier/clstrimming.h"
#include "param/clsparamgroup.h"

namespace {

class TrimmingTest : public testutil::GlobalsFixture {};

void SetRange(Trimming_cls& t, const char* group, double lo, double hi) {
    t.FindParamGroup(group)->SetInitialValues(lo, hi, 0.0, 0.0);
}

} // namespace

TEST_F(TrimmingTest, RangesAndThinningAsTheDrawsReadThem) {
    struct Case {
        const char* name;
        const char* validity;
        const char* smooth;
        double min[3], max[3];
        float width, factor;
    };
    // With mValidity at 0 neither getter writes its arguments, so the first row expects the
    // presets of the loop below, although the groups were given other values.
    const Case cases[] = {
        {"off leaves the caller's values", "0", "1", {-9999, -9999, -9999}, {9999, 9999, 9999}, 0.0f, 0.0f},
        {"on with smoothing", "1", "1", {-1, 0.25, 2}, {1, 0.5, 1}, 0.3f, 0.7f},
        {"on without smoothing has width 0", "1", "0", {-1, 0.25, 2}, {1, 0.5, 1}, 0.0f, 0.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Trimming_cls t("Trimming", "S");
        t.mValidity.SetValue(c.validity);
        t.mSmooth.SetValue(c.smooth);
        SetRange(t, "X Min/Max", -1, 1);
        SetRange(t, "Y Min/Max", 0.25, 0.5);
        // A minimum above the maximum is passed on as it is.
        SetRange(t, "Z Min/Max", 2, 1);
        t.FindParamGroup("Thinning")->SetInitialValues(0.3, 0.7, 0.0, 0.0);
        double mn[3] = {-9999, -9999, -9999}, mx[3] = {9999, 9999, 9999};
        float width = 0.0f, factor = 0.0f;
        t.GetRange(mn, mx);
        t.GetThinningAt(0.0, width, factor);
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(mn[a], c.min[a]) << a;
            EXPECT_EQ(mx[a], c.max[a]) << a;
        }
        EXPECT_FLOAT_EQ(width, c.width);
        EXPECT_FLOAT_EQ(factor, c.factor);
    }
}

TEST_F(TrimmingTest, SettingsAndRangesRoundTripThroughTheProjectText) {
    Trimming_cls t("Trimming", "S");
    t.mGlobal.SetValue("1");
    t.mTrimType.SetValue("2");
    t.mSmooth.SetValue("1");
    SetRange(t, "Y Min/Max", -3.5, 4.25);
    wxString text;
    t.WriteBlock(text);
    Trimming_cls read("Trimming", "S");
    LineSource lines(text);
    wxString line;
    // The first line is consumed here and split at "::"; ReadBlock gets both pieces and the source
    // for the lines after it.
    ASSERT_TRUE(lines.ReadLine(line));
    const wxString first = TakeFirstToken(line, "::");
    ASSERT_TRUE(read.ReadBlock(lines, first, line));
    EXPECT_EQ(read.mGlobal.GetInt(), 1);
    EXPECT_EQ(read.mTrimType.GetInt(), 2);
    EXPECT_EQ(read.mSmooth.GetInt(), 1);
    double mn[3] = {0, 0, 0}, mx[3] = {0, 0, 0};
    read.GetRange(mn, mx);
    EXPECT_EQ(mn[1], -3.5);
    EXPECT_EQ(mx[1], 4.25);
    // X was never set, so 1.0 is its default maximum; the preset 0 shows that GetRange wrote it.
    EXPECT_EQ(mx[0], 1.0);
}

TEST_F(TrimmingTest, ThePageCopyShowsTheGroupsAtTheCurrentTime) {
    Trimming_cls t("Trimming", "S");
    SetRange(t, "X Min/Max", -2, 3);
    // The range is set before the page is built, since nothing here refreshes the page later.
    TrimmingPanel_cls page(t);
    EXPECT_EQ(page.mXRange.GetValue(), "-2.000000 3.000000");
    EXPECT_EQ(page.mSmoothWidth.GetValue(), "0.100000");
}
