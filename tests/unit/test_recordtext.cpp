#include <gtest/gtest.h>

#include <wx/string.h>

#include "core/clsrecordtext.h"

namespace {

wxString U(const char* utf8) {
    return wxString::FromUTF8(utf8);
}

} // namespace

// A path as a record tells it: control characters, line and paragraph
// separators and the direction marks, embeddings, overrides and isolates are
// escaped; blanks, other scripts, accents and backslashes stay as they are.
TEST(RecordText, PathEscapesControlAndDirectionCharactersOnly) {
    const struct {
        const char* what;
        wxString path;
        wxString told;
    } cases[] = {
        {"a plain path", "/data/run_0001.df3", "/data/run_0001.df3"},
        {"blanks in folder and name", "/home/me/My Data/run 1.df3", "/home/me/My Data/run 1.df3"},
        {"other scripts and accents", U("/d\xC3\xA4ten/\xE6\x97\xA5\xE6\x9C\xAC.df3"),
         U("/d\xC3\xA4ten/\xE6\x97\xA5\xE6\x9C\xAC.df3")},
        {"a backslash", "a\\b.df3", "a\\b.df3"},
        {"line feed, carriage return and tab", "a\nb\rc\td", "a\\nb\\rc\\td"},
        {"escape and delete", "a\x1b[31mb\x7f", "a\\x1B[31mb\\x7F"},
        {"a C1 control",
         U("a\xC2\x85"
           "b"),
         "a\\x85b"},
        {"right-to-left override",
         U("invoice\xE2\x80\xAE"
           "fdp.exe"),
         "invoice\\u202Efdp.exe"},
        {"embeddings and pop",
         U("\xE2\x80\xAA"
           "a\xE2\x80\xAB"
           "b\xE2\x80\xAC"),
         "\\u202Aa\\u202Bb\\u202C"},
        {"isolates",
         U("\xE2\x81\xA6"
           "a\xE2\x81\xA9"),
         "\\u2066a\\u2069"},
        {"marks",
         U("\xE2\x80\x8E"
           "a\xE2\x80\x8F"
           "b\xD8\x9C"),
         "\\u200Ea\\u200Fb\\u061C"},
        {"line and paragraph separators",
         U("a\xE2\x80\xA8"
           "b\xE2\x80\xA9"),
         "a\\u2028b\\u2029"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecordText::Path(c.path), c.told) << c.what;
}
