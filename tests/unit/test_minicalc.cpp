// Arithmetic in numeric fields.
#include <cmath>

#include <gtest/gtest.h>

#include "common/paramworld.h"
#include "script/clsminicalc.h"

namespace {

using testutil::ParamWorld;

// Runs short Lua expressions, as typed into numeric fields, through MiniCalc and compares the
// float result. A failed evaluation gives 0, so the tests also read the posted messages from the
// fixture's error list. Those messages end in a tag that tells where the text failed.
class MiniCalcTest : public ParamWorld {};

TEST_F(MiniCalcTest, DetectsAndEvaluatesArithmetic) {
    EXPECT_FALSE(MiniCalc::IsExpression(""));
    EXPECT_FALSE(MiniCalc::IsExpression("math.pi"));
    // The minus sign alone makes this an expression, while "math.pi" has no operator.
    EXPECT_TRUE(MiniCalc::IsExpression("-0.1"));
    struct Case {
        const char* text;
        float value;
    };
    const Case cases[] = {
        {"2 * 3", 6.0f},
        {"1 / 4", 0.25f},
        {"10 - 2.5", 7.5f},
        {"-0.1", -0.1f},
        {"math.pi * 1", static_cast<float>(M_PI)},
        {"'3' + 1", 4.0f},
        {"'a' .. '-'", 0.0f}, // not a number: 0 without a report
    };
    for (const Case& c : cases)
        EXPECT_EQ(MiniCalc::Evaluate(c.text), c.value) << c.text;
    // The division gives 3.5 and -3.5; the cast to int cuts toward zero, hence -3 and not -4.
    EXPECT_EQ(static_cast<int>(MiniCalc::Evaluate("7 / 2")), 3);
    EXPECT_EQ(static_cast<int>(MiniCalc::Evaluate("-7 / 2")), -3);
    EXPECT_TRUE(errors.Drain().empty());
}

TEST_F(MiniCalcTest, ErrorsAreReportedWithTheirTags) {
    // An unclosed bracket fails while compiling, but foo * 2 compiles and fails when run, so their
    // tags differ.
    EXPECT_EQ(MiniCalc::Evaluate("(1 + 2"), 0.0f);
    EXPECT_EQ(MiniCalc::Evaluate("foo * 2"), 0.0f);
    EXPECT_EQ(MiniCalc::Evaluate(wxString::FromUTF8("2 \xC3\xA9 3")), 0.0f); // non-ASCII becomes "_"
    const auto& texts = errors.Drain();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_TRUE(texts[0].EndsWith("::MiniCalc::DoString::")) << texts[0];
    EXPECT_TRUE(texts[1].EndsWith("::MiniCalc::")) << texts[1];
    EXPECT_TRUE(texts[1].Contains("foo")) << texts[1];
    // Nothing survives from one evaluation to the next.
    EXPECT_EQ(MiniCalc::Evaluate("(function() q = 5 return q end)() - 1"), 4.0f);
    // Had the global q survived from the line before, this would be 6.
    EXPECT_EQ(MiniCalc::Evaluate("(q or 0) + 1"), 1.0f);
}

TEST_F(MiniCalcTest, HostileTextsStopWithAMessage) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"(function() while true do end end)() + 1", "(an endless loop?)::MiniCalc::"},
        {"#string.rep('x', 1 << 30) + 1", "256 MiB of memory::MiniCalc::"},
        // Backtracking inside the pattern matcher, where no instruction runs.
        {"(string.rep('a', 10000):find('.-b') or 1) * 1", "(an endless loop?)::MiniCalc::"},
        {"1 end x = 2 function dummy() return 3",
         "MiniCalc::DoString::"}, // cannot close the function around it
    };
    // Drain keeps earlier messages, so the list grows by one per case and back() is the newest.
    size_t posted = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(MiniCalc::Evaluate(c.text), 0.0f) << c.text;
        const auto& texts = errors.Drain();
        ASSERT_EQ(texts.size(), ++posted) << c.text;
        EXPECT_TRUE(texts.back().Contains(c.message)) << texts.back();
    }
    // Normal evaluation still works after the stopped ones: (7 - 2) * 2 = 10.
    EXPECT_EQ(MiniCalc::Evaluate("os.difftime(7, 2) * 2"), 10.0f);
}

} // namespace
