// The single-colour clipboard text: what a swatch writes, and which texts a
// reader takes or refuses before anything changes.
#include <gtest/gtest.h>

#include <vector>

#include "property/clscolourclipboardtext.h"

namespace {

TEST(ColourClipboardText, WritesSixDecimalsWithAPointAndNoLineEnd) {
    EXPECT_EQ(FormatColourClipboardText(1.0f, 0.5f, 0.0f), "COLOR=1.000000 0.500000 0.000000");
}

TEST(ColourClipboardText, ReadersTakeOnlyTheirCountOfNumbersInRange) {
    const struct {
        const char* text;
        int minCount, maxCount;
        std::vector<float> expected; // empty: refused
        const char* why;             // the edge case of the row
    } cases[] = {
        {"COLOR=1 0 0", 3, 3, {1, 0, 0}, "three numbers for a three-number reader"},
        {"COLOR=1.000000 0.500000 0.250000", 3, 3, {1, 0.5f, 0.25f}, "the render page's own text"},
        {"COLOR=1 0 0 1", 3, 3, {}, "a fourth number is not taken by the render page"},
        {"COLOR=1 0 0 1", 3, 4, {1, 0, 0, 1}, "but is by a reader of three or four"},
        {"COLOR=1 0", 3, 4, {}, "two numbers change nothing anywhere"},
        {"COLOR=", 3, 3, {}, "no numbers"},
        {"COLOR=  0.2   0.4 0.6 ", 3, 3, {0.2f, 0.4f, 0.6f}, "runs of blanks"},
        {"COLOR=2 0 0", 3, 3, {}, "above 1"},
        {"COLOR=-0.1 0 0", 3, 3, {}, "below 0"},
        {"COLOR=nan 0 0", 3, 3, {}, "not a finite number"},
        {"COLOR=inf 0 0", 3, 3, {}, "infinite"},
        {"COLOR=1,0,0", 3, 3, {}, "commas are no separators"},
        {"COLOR=a b c", 3, 3, {}, "words"},
        {"COLOR=1 0 0 0 0 0 0 0 0 0 0 0", 3, 4, {}, "far too many numbers"},
        {"color=1 0 0", 3, 3, {}, "the prefix is case-sensitive"},
        {"1 0 0", 3, 3, {}, "no prefix"},
        {"", 3, 3, {}, "empty clipboard text"},
    };
    for (const auto& c : cases) {
        std::vector<float> out{9.0f};
        wxString why;
        const bool taken = ParseColourClipboardText(c.text, c.minCount, c.maxCount, out, &why);
        EXPECT_EQ(taken, !c.expected.empty()) << c.why;
        ASSERT_EQ(out.size(), c.expected.size()) << c.why;
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_FLOAT_EQ(out[i], c.expected[i]) << c.why;
        EXPECT_EQ(why.empty(), taken) << c.why << ": a refusal says why";
    }
}

TEST(ColourClipboardText, WhatIsWrittenReadsBack) {
    std::vector<float> out;
    ASSERT_TRUE(ParseColourClipboardText(FormatColourClipboardText(0.1f, 0.2f, 0.3f), 3, 3, out));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_NEAR(out[0], 0.1f, 1e-6);
    EXPECT_NEAR(out[1], 0.2f, 1e-6);
    EXPECT_NEAR(out[2], 0.3f, 1e-6);
}

} // namespace
