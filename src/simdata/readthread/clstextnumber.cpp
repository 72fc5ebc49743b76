/*
 * Converts text to a double or a 64-bit integer with std::from_chars, adding what that lacks:
 * skipped blanks, a leading plus sign and a usable value when the number is out of range. Both
 * parsers set `stop` to p first and move it only when a number was found.
 */
#include "simdata/readthread/clstextnumber.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

namespace {

// Line feeds count as blanks, so a caller that wants to stay on one line must pass that line's
// end.
inline bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const char* SkipBlanks(const char* p, const char* end) {
    while (p < end && IsBlank(*p))
        ++p;
    return p;
}

} // namespace

namespace TextNumber {

double ParseReal(const char* p, const char* end, const char** stop) {
    const char* s = SkipBlanks(p, end);
    if (stop) *stop = p;
    if (s >= end) return 0.0;
    const char* q = s;
    // from_chars takes no plus sign; strtod does.
    if (*q == '+' && q + 1 < end && *(q + 1) != '-' && *(q + 1) != '+') ++q;
    double v = 0.0;
    const std::from_chars_result r = std::from_chars(q, end, v, std::chars_format::general);
    if (r.ec == std::errc()) {
        if (stop) *stop = r.ptr;
        return v;
    }
    if (r.ec == std::errc::result_out_of_range) {
        // Overflow and underflow as strtod gives them (infinity, zero).
        char buf[512];
        size_t n = static_cast<size_t>(end - s);
        // strtod needs a terminated string, so a copy of at most 511 characters is parsed; "1e400"
        // gives infinity.
        if (n >= sizeof buf) n = sizeof buf - 1;
        std::memcpy(buf, s, n);
        buf[n] = '\0';
        char* e = nullptr;
        v = std::strtod(buf, &e);
        if (stop) *stop = s + (e - buf);
        return v;
    }
    return 0.0;
}

int64_t ParseInt64(const char* p, const char* end, const char** stop) {
    const char* s = SkipBlanks(p, end);
    if (stop) *stop = p;
    if (s >= end) return 0;
    const char* q = s;
    // The plus is skipped only before a digit: "+5" gives 5, while "+-5" gives 0.
    if (*q == '+' && q + 1 < end && *(q + 1) >= '0' && *(q + 1) <= '9') ++q;
    int64_t v = 0;
    const std::from_chars_result r = std::from_chars(q, end, v, 10);
    if (r.ec == std::errc()) {
        if (stop) *stop = r.ptr;
        return v;
    }
    if (r.ec == std::errc::result_out_of_range) {
        // Saturates like strtoll.
        const char* e = r.ptr;
        if (stop) *stop = e;
        // 9223372036854775808 gives 9223372036854775807, with `stop` after all its digits.
        return *q == '-' ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    }
    return 0;
}

} // namespace TextNumber
