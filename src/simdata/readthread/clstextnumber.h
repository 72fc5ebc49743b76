#pragma once
// Numbers of particle text files, read like the C library's atof/atoll (in the
// C locale): leading blanks are skipped and conversion stops at the first
// character that cannot belong to the number; text without a number gives 0.
// Every function stays within [p, end).
#include <cstdint>

namespace TextNumber {

// Reads a number starting at p; `stop` (when given) receives the position
// after the number, or p when there was none.
double ParseReal(const char* p, const char* end, const char** stop = nullptr);
int64_t ParseInt64(const char* p, const char* end, const char** stop = nullptr);

namespace detail {
// The powers of ten a double holds exactly.
constexpr double kExactPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline bool IsDigit(char c) {
    return static_cast<unsigned char>(c - '0') < 10;
}
// Appends the digits from q on to `digits`; the position after them.
inline const char* TakeDigits(const char* q, const char* end, uint64_t& digits) {
    while (q < end && IsDigit(*q)) {
        digits = digits * 10 + static_cast<unsigned>(*q - '0');
        ++q;
    }
    return q;
}
} // namespace detail

// The numbers data files are mostly made of, read without the general
// parser: an optional minus, digits with at most one decimal point, at most 15
// digits in all and no exponent. Their digits form an integer that a double
// holds exactly, and one division by an exact power of ten rounds it once,
// correctly, so the value is the very double std::from_chars gives. Returns
// the position after the number, or null for any other text (the caller then
// asks the general parser).
inline const char* ScanPlainReal(const char* p, const char* end, double& out) {
    const char* q = p;
    const bool negative = q < end && *q == '-';
    if (negative) ++q;
    uint64_t digits = 0;
    const char* first = q;
    q = detail::TakeDigits(q, end, digits);
    int count = static_cast<int>(q - first);
    int fraction = 0;
    if (q < end && *q == '.') {
        const char* f = ++q;
        q = detail::TakeDigits(q, end, digits);
        fraction = static_cast<int>(q - f);
        count += fraction;
    }
    // Beyond 15 digits the integer may have lost digits or wrapped.
    if (count == 0 || count > 15) return nullptr;
    if (q < end && (*q == 'e' || *q == 'E')) return nullptr;
    double v = static_cast<double>(digits);
    if (fraction) v /= detail::kExactPow10[fraction];
    out = negative ? -v : v;
    return q;
}

// The same for integers: an optional minus and at most 18 digits, read as
// std::from_chars reads them; null for anything else.
inline const char* ScanPlainInt(const char* p, const char* end, int64_t& out) {
    const char* q = p;
    const bool negative = q < end && *q == '-';
    if (negative) ++q;
    uint64_t digits = 0;
    const char* first = q;
    q = detail::TakeDigits(q, end, digits);
    const auto count = q - first;
    if (count == 0 || count > 18) return nullptr;
    out = negative ? -static_cast<int64_t>(digits) : static_cast<int64_t>(digits);
    return q;
}

} // namespace TextNumber
