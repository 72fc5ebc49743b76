// Shadow, ensemble and motion-blur settings without a GL context: defaults,
// the sample count, the transparent-shadow test over the jitter table, and
// the overlay button's placement.
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "glcanvas/clsgloverlaybutton.h"
#include "mygl/clspicknametable.h"
#include "mygl/clsensemblectrl.h"
#include "mygl/clsjittertable.h"
#include "param/clsmotionblurctrl.h"
#include "mygl/clsshadowmapctrl.h"
#include "mygl/clsshadowvolumectrl.h"

namespace {

// Points at a control and one of its items, both locals of the test; the list serves only to name
// the control in a failure message.
struct ItemCase {
    const ConfListContainer_cls* list;
    const ConfItem* item;
    const char* value;
};

// Values are compared as text, so a default written in another form, such as "0.010" for "0.01",
// fails even though the number is equal.
TEST(ShadowEnsembleSettings, NewProjectDefaults) {
    ShadowMapCtrl_cls sm;
    ShadowVolumeCtrl sv;
    EnsembleCtrl ens;
    MotionBlurCtrl mb;
    const ItemCase cases[] = {
        {&sm, &sm.mUseShadowMap, "0"},
        {&sm, &sm.mFixShadowMap, "0"},
        {&sm, &sm.mBufferSizeIdx, "2"},
        {&sm, &sm.mOrthoMapSize, "15"},
        {&sm, &sm.mClipMin, "0.01"},
        {&sm, &sm.mClipMax, "100"},
        {&sv, &sv.mUseShadowVolume, "0"},
        {&sv, &sv.mShadowVolumeLength, "20"},
        {&sv, &sv.mShadowVolumeOffset, "0.0003"},
        {&sv, &sv.mUseGamma, "0"},
        {&sv, &sv.mForClosed, "0"},
        {&sv, &sv.mClipCheck, "1"},
        {&sv, &sv.mUseTransparentShadow, "0"},
        {&ens, &ens.mUseEnsemble, "0"},
        {&ens, &ens.mEnsembleHalf, "0"},
        {&ens, &ens.mSampleNum, "4"},
        {&ens, &ens.mUseGamma, "1"},
        {&mb, &mb.mUseMotionBlur, "0"},
        {&mb, &mb.mUseGammaForBlur, "1"},
        {&mb, &mb.mBlurLength, "0.5"},
        {&mb, &mb.mBlurQuality, "4"},
    };
    for (const ItemCase& c : cases) {
        EXPECT_EQ(c.item->GetValue(), c.value) << c.list->GetListName() << " " << c.item->GetKey();
        EXPECT_EQ(c.item->mRefreshTag, "VIEW3D::PROPERTY_RENDER") << c.item->GetKey();
    }
    EXPECT_EQ(sm.GetListName(), "ShadowMapCtrl_cls");
    EXPECT_EQ(sv.GetListName(), "ShadowVolumeCtrl");
    // These values mean that nothing is selected or created yet: no current light, no shadow
    // target and empty slots, which is what a control must show before any GL context exists.
    EXPECT_EQ(sm.currentLight, -1);
    EXPECT_EQ(sm.shadowTarget, nullptr);
    for (const auto& light : sm.slots)
        for (const auto& slot : light)
            EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(sv.volumePass, 0);
    EXPECT_EQ(ens.sampleIndex, 0);
    // The sample setting defaults to "4", but the ensemble is switched off, so the effective count
    // is 1.
    EXPECT_EQ(ens.GetSampleCount(), 1);
}

// The world's factor scales the count; the count never drops below 1.
TEST(ShadowEnsembleSettings, SampleCountFollowsTheWorldFactorAndStaysPositive) {
    struct Case {
        const char* use;
        const char* samples;
        float factor;
        int expected;
        const char* why;
    } cases[] = {
        {"0", "4", 2.5f, 1, "off: one sample whatever the factor"},
        {"1", "4", 1.0f, 4, "plain setting"},
        {"1", "4", 2.5f, 10, "scaled by the world"},
        {"1", "4", 0.1f, 1, "0.4 truncates to 0: at least one"},
        {"1", "0", 1.0f, 1, "zero setting"},
        {"1", "-6", 1.0f, 1, "negative setting"},
        {"1", "4", -2.0f, 1, "negative factor"},
        {"1", "4", std::nanf(""), 1, "factor not a number"},
        {"1", "2000000000", 4.0f, 2147483647, "beyond the int range: clamped"},
    };
    EnsembleCtrl ens;
    float factor = 1.0f;
    // The source is shared by the whole class and the lambda refers to the local factor, so each
    // case only has to assign factor before asking for the count. The checks in the loop are
    // EXPECTs, which lets the test always reach the reset below.
    EnsembleCtrl::SetFactorSource([&factor] { return factor; });
    for (const Case& c : cases) {
        ens.mUseEnsemble.SetValue(c.use);
        ens.mSampleNum.SetValue(c.samples);
        factor = c.factor;
        EXPECT_EQ(ens.GetSampleCount(), c.expected) << c.why;
    }
    // Must happen before factor goes out of scope, or a later count would call a lambda with a
    // dangling reference. The ensemble is still switched on from the last case, so "3" times the
    // default factor 1 gives 3.
    EnsembleCtrl::SetFactorSource(nullptr);
    ens.mSampleNum.SetValue("3");
    EXPECT_EQ(ens.GetSampleCount(), 3) << "no world: factor 1";
}

TEST(ShadowEnsembleSettings, BlurQualityReadsAsAtLeastOne) {
    MotionBlurCtrl mb;
    const struct {
        const char* text;
        // Text that is not a number ends up at the lower limit, just like zero and negative
        // values.
        int expected;
    } cases[] = {{"0", 1}, {"-3", 1}, {"junk", 1}, {"1", 1}, {"7", 7}};
    for (const auto& c : cases) {
        mb.mBlurQuality.SetValue(c.text);
        EXPECT_EQ(mb.GetBlurQuality(), c.expected) << c.text;
    }
}

TEST(ShadowEnsembleSettings, JitterTableHoldsPointsOfTheOctant) {
    JitterTable table;
    // The first entry holds the radical inverses of 1 in the bases 7, 3 and 5 for x, y and z. An
    // entry made from 0 would have zero coordinates and fail the strict lower limit below.
    EXPECT_FLOAT_EQ(table.x[0], 1.0f / 7.0f);
    EXPECT_FLOAT_EQ(table.y[0], 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(table.z[0], 1.0f / 5.0f);
    // n = 8 is "11" in base 7: 1/7 + 1/49.
    EXPECT_FLOAT_EQ(RadicalInverse(8, 7), 1.0f / 7.0f + 1.0f / 49.0f);
    for (int i = 0; i < JitterTable::kSize; ++i) {
        const float a = table.x[i], b = table.y[i], c = table.z[i];
        // Points lie inside the unit sphere as well as in the positive octant. The strict range of
        // x also matters to the transparent-shadow test, where alpha 0 must lie below and alpha 1
        // above every entry.
        EXPECT_LE(a * a + b * b + c * c, 1.0f) << i;
        for (float v : {a, b, c}) {
            EXPECT_GT(v, 0.0f) << i;
            EXPECT_LT(v, 1.0f) << i;
        }
    }
}

// TestTransparentShadow reads the table through the global gJitterTable. The fixture points it at
// its own table and puts the former pointer back afterwards, so no pointer to a destroyed table
// remains.
class TransparentShadowTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = gJitterTable;
        gJitterTable = &table;
    }
    void TearDown() override { gJitterTable = saved; }
    JitterTable table;
    JitterTable* saved = nullptr;
    ShadowVolumeCtrl sv;
};

TEST_F(TransparentShadowTest, AlphaDecidesTheShareOfSamplesThatCast) {
    // A multiple of 8, shaped like an object address. Its eighth is 121 modulo 256, so extra 5 and
    // sample 2 in the check further down select entry 128.
    const uintptr_t identity = 0x7fff1234abc8u;
    for (float alpha : {0.0f, 0.5f, 1.0f})
        EXPECT_FALSE(sv.TestTransparentShadow(alpha, 3, identity, 0)) << "off, alpha " << alpha;
    sv.mUseTransparentShadow.SetValue("1");
    int leftOutHalf = 0;
    for (int i = 0; i < JitterTable::kSize; ++i) {
        // True means that the sample leaves the object out, false that it casts a shadow. Opaque
        // objects therefore cast in every sample and fully clear ones in none.
        EXPECT_FALSE(sv.TestTransparentShadow(1.0f, i, identity, 0)) << "opaque, sample " << i;
        EXPECT_TRUE(sv.TestTransparentShadow(0.0f, i, identity, 0)) << "clear, sample " << i;
        if (sv.TestTransparentShadow(0.5f, i, 0, i)) ++leftOutHalf;
    }
    // Over the whole table about half of the samples leave alpha 0.5 out.
    EXPECT_GT(leftOutHalf, 64);
    // A quarter and three quarters of the 256 samples: wide limits, since the table is only
    // roughly uniform.
    EXPECT_LT(leftOutHalf, 192);
    // The entry is chosen from identity / 8 + extra + sample, modulo the table.
    const float x = table.x[(identity / 8 + 5 + 2) % 256];
    // The comparison is strict: alpha just below the entry leaves the object out, alpha equal to
    // it still casts.
    EXPECT_EQ(sv.TestTransparentShadow(x - 1e-4f, 2, identity, 5), true);
    EXPECT_EQ(sv.TestTransparentShadow(x, 2, identity, 5), false);
    // Negative extras and sample indices stay inside the table.
    EXPECT_TRUE(sv.TestTransparentShadow(0.0f, -7, 0, -300));
}

TEST(PickNameTableTest, ResetSetsEveryBitAndEmptiesTheList) {
    PickNameTable table;
    // Dirties the buffer and the list first, so that the checks after Reset cannot pass on a fresh
    // table's state alone.
    table.selectBuffer[3] = 7;
    table.Append(nullptr);
    table.Reset();
    for (uint32_t v : table.selectBuffer)
        EXPECT_EQ(v, 0xFFFFFFFFu);
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(table.target, nullptr);
}

TEST(OverlayButtonTest, CornerAndHitTestEdges) {
    // Mouse y runs down while the corner's y runs up. Anchor 3 has its corner at x = 400 - 8 - 32
    // = 360, y = 8, so in mouse coordinates it covers x from 360 to 392 and y from 300 - 8 - 32 =
    // 260 to 292. Points on an edge do not hit. An unknown anchor drops the margins too, which is
    // why (1, 299) hits.
    struct Case {
        int anchor;
        int x, y;
        bool hit;
        const char* why;
    } cases[] = {
        // 32 x 32, margins 8, window 400 x 300: anchor 3 lies at (360, 8).
        {3, 370, 280, true, "inside"},
        {3, 360, 280, false, "left edge"},
        {3, 392, 280, false, "right edge"},
        {3, 391, 261, true, "inside at the top-right corner"},
        {3, 370, 260, false, "top edge (y down)"},
        {3, 370, 292, false, "bottom edge"},
        {0, 9, 9, true, "top left"},
        {0, 8, 20, false, "top left, left edge"},
        {1, 380, 20, true, "top right"},
        {2, 20, 280, true, "bottom left"},
        {2, 20, 20, false, "bottom left, far from it"},
        {9, 1, 299, true, "unknown anchor: the window's lower-left corner"},
    };
    GLOverlayButton b;
    b.width = b.height = 32;
    b.marginX = b.marginY = 8;
    b.windowWidth = 400;
    b.windowHeight = 300;
    b.anchor = 3;
    int x = 0, y = 0;
    b.GetCorner(x, y);
    EXPECT_EQ(x, 360);
    EXPECT_EQ(y, 8);
    for (const Case& c : cases) {
        b.anchor = c.anchor;
        EXPECT_EQ(b.HitTest(c.x, c.y), c.hit) << c.why;
    }
}

TEST(NavigatorShapesTest, RotationRingClosesItsCircle) {
    // There are 36 steps and one extra point that repeats the first, so a line strip drawn through
    // them closes. The ring has radius 1 and lies in the plane x = 0.
    float p[37][3];
    RotationRingPoints(p);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(p[36][k], p[0][k], 1e-5f) << k;
    for (const auto& q : p) {
        EXPECT_EQ(q[0], 0.0f);
        EXPECT_NEAR(q[1] * q[1] + q[2] * q[2], 1.0f, 1e-5f);
    }
}

} // namespace
