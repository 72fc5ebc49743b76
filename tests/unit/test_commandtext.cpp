#include <gtest/gtest.h>

#include "core/clstokenizer.h"

namespace {

struct SplitCase {
    const char* text;
    const char* token;
    const char* left;
};

TEST(CommandText, TakeFirstToken) {
    const SplitCase cases[] = {
        {"SceneObjCtrl::Rename::Box", "SceneObjCtrl", "Rename::Box"},
        {"OpenBlock", "OpenBlock", ""},
        {"", "", ""},
        {"::abc", "", "abc"},
        {"abc::", "abc", ""},
        {"a:::b", "a", ":b"},
    };
    for (const auto& c : cases) {
        wxString t = c.text;
        EXPECT_EQ(TakeFirstToken(t, "::"), c.token) << c.text;
        EXPECT_EQ(t, c.left) << c.text;
    }
}

TEST(CommandText, TakeAndGetLastToken) {
    const SplitCase cases[] = {
        {"a::b::c", "c", "a::b"},
        {"a:::b", ":b", "a"},
        {"a::", "", "a"},
        {"abc", "abc", ""},
    };
    for (const auto& c : cases) {
        wxString t = c.text;
        EXPECT_EQ(GetLastToken(c.text, "::"), c.token) << c.text;
        EXPECT_EQ(TakeLastToken(t, "::"), c.token) << c.text;
        EXPECT_EQ(t, c.left) << c.text;
    }
}

TEST(CommandText, ListFields) {
    wxString l = "1,2,";
    EXPECT_EQ(TakeListField(l), "1");
    EXPECT_EQ(TakeListField(l), "2");
    EXPECT_TRUE(l.empty());
    l = "1,,2";
    EXPECT_EQ(TakeListField(l), "1");
    EXPECT_EQ(TakeListField(l), "");
    EXPECT_EQ(TakeListField(l), "2");
    EXPECT_TRUE(l.empty());
}

TEST(CommandText, Ranges) {
    struct RangeCase {
        const char* range;
        const char* start;
        const char* end;
        const char* step;
    };
    const RangeCase cases[] = {
        {"3-9", "3", "9", "1"},       {"0-2-10", "0", "10", "2"},   {"-5-10", "-5", "10", "1"},
        {"-5-2-10", "-5", "10", "2"}, {"7", "7", "-", "1"},         {"1--5", "1", "5", ""},
        {" -5-10", "", "10", "5"},    {"1-2-3-4", "1", "3-4", "2"}, {" 4 - 8 ", "4", "8", "1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetRangeStart(c.range), c.start) << c.range;
        EXPECT_EQ(GetRangeEnd(c.range), c.end) << c.range;
        EXPECT_EQ(GetRangeStep(c.range), c.step) << c.range;
    }
}

TEST(CommandText, ListContainsAndOccurrences) {
    wxArrayString list;
    EXPECT_FALSE(StringListContains(list, "a"));
    list.Add("ab");
    list.Add("b");
    EXPECT_TRUE(StringListContains(list, "b"));
    EXPECT_FALSE(StringListContains(list, "a"));
    EXPECT_FALSE(StringListContains(list, "B"));
    EXPECT_EQ(CountOccurrences("####", "##"), 3);
    EXPECT_EQ(CountOccurrences("####", "#"), 4);
    EXPECT_EQ(CountOccurrences("abc", ""), 0);
}

} // namespace
