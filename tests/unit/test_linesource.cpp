// The line stream of the project reader: a reader that looked one line too
// far sets the stream back, and the line reads again exactly as before, from
// text and from bytes (UTF-8 with carriage returns, and Latin-1).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/clslinesource.h"

namespace {

TEST(LineSource, SeekGivesBackTheLinesReadSinceTell) {
    const std::string utf8 = "first\r\nsecond \xC3\xA9\r\n\r\nlast";
    const std::string latin1 = "first\nsecond \xE9\n\nlast";
    struct Case {
        const char* what;
        LineSource source;
    };
    Case cases[] = {
        {"text", LineSource(wxString::FromUTF8("first\nsecond \xC3\xA9\n\nlast"))},
        {"UTF-8 bytes with carriage returns", LineSource(utf8.data(), utf8.size(), false)},
        {"Latin-1 bytes", LineSource(latin1.data(), latin1.size(), true)},
    };
    const std::vector<wxString> expected = {"first", wxString::FromUTF8("second \xC3\xA9"), "", "last"};
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        LineSource& lines = c.source;
        wxString line;
        ASSERT_TRUE(lines.ReadLine(line));
        EXPECT_EQ(line, expected[0]);
        const size_t mark = lines.Tell();
        // Two lines too far, the empty one among them, then back.
        ASSERT_TRUE(lines.ReadLine(line));
        ASSERT_TRUE(lines.ReadLine(line));
        lines.Seek(mark);
        for (size_t i = 1; i < expected.size(); ++i) {
            ASSERT_TRUE(lines.ReadLine(line));
            EXPECT_EQ(line, expected[i]) << i;
        }
        EXPECT_TRUE(lines.AtEnd());
        EXPECT_EQ(lines.PercentRead(), 100);
        // The last line given back: the source is no longer at its end.
        lines.Seek(mark);
        EXPECT_FALSE(lines.AtEnd());
        ASSERT_TRUE(lines.ReadLine(line));
        EXPECT_EQ(line, expected[1]);
    }
}

} // namespace
