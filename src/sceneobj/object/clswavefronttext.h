#pragma once
// Byte-level helpers shared by the OBJ and MTL readers: lines without their
// carriage return, whole-word keywords, blank-separated fields and numbers
// read in the C locale.
#include <charconv>
#include <cstdint>
#include <string_view>

#include <wx/string.h>

namespace wavefront {

inline bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

inline std::string_view SkipBlanks(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    return s.substr(i);
}

// The next line from `cursor` (to the next LF or the end), without a
// trailing CR, so files with CRLF line ends read like LF files.
inline bool NextLine(const char*& cursor, const char* end, std::string_view& line) {
    if (cursor >= end) return false;
    const char* begin = cursor;
    const char* p = begin;
    while (p < end && *p != '\n')
        ++p;
    cursor = p < end ? p + 1 : end;
    if (p > begin && p[-1] == '\r') --p;
    line = std::string_view(begin, static_cast<size_t>(p - begin));
    return true;
}

// The first word of the line (up to a blank) and what follows after the
// blanks behind it. Keywords are compared whole, so "usemap" is not "usemtl".
inline std::string_view SplitKeyword(std::string_view line, std::string_view& rest) {
    line = SkipBlanks(line);
    size_t i = 0;
    while (i < line.size() && !IsBlank(line[i]))
        ++i;
    rest = SkipBlanks(line.substr(i));
    return line.substr(0, i);
}

// The next blank-separated field, removed from `s`; empty at the end.
inline std::string_view NextField(std::string_view& s) {
    s = SkipBlanks(s);
    size_t i = 0;
    while (i < s.size() && !IsBlank(s[i]))
        ++i;
    std::string_view field = s.substr(0, i);
    s = s.substr(i);
    return field;
}

// A whole field as a number; false (and 0) when the field is not one.
inline bool ParseFloat(std::string_view field, float& out) {
    out = 0;
    const char* b = field.data();
    const char* e = b + field.size();
    if (b < e && *b == '+') ++b;
    if (b == e) return false;
    float v = 0;
    const auto r = std::from_chars(b, e, v);
    if (r.ec != std::errc() || r.ptr != e) return false;
    out = v;
    return true;
}

// A whole field as a decimal integer; false for anything else, overflow
// included.
inline bool ParseInt(std::string_view field, int64_t& out) {
    const char* b = field.data();
    const char* e = b + field.size();
    if (b < e && *b == '+') ++b;
    if (b == e) return false;
    const auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e;
}

// Names in these files carry no encoding mark: UTF-8 when they are valid
// UTF-8, else read as Latin-1 so that no byte is lost.
inline wxString ToWide(std::string_view bytes) {
    if (bytes.empty()) return wxString();
    wxString s = wxString::FromUTF8(bytes.data(), bytes.size());
    if (s.empty()) s = wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    return s;
}

} // namespace wavefront
