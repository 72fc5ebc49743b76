#pragma once
// Locale-independent number text: project files move between machines, so
// numbers are always written and read with the C locale's decimal point.
#include <cstdint>
#include <string>

class wxString;

namespace NumText {

std::string FormatG(double v);                 // "%g": six significant digits
std::string FormatF(double v);                 // "%f": six decimals
std::string Format(const char* fmt, double v); // one numeric conversion, C locale

// strtod/strtoll/strtol in the C locale; end may be null.
double ParseDouble(const char* s, char** end = nullptr);
long long ParseLongLong(const char* s, char** end = nullptr);
long ParseLong(const char* s, char** end = nullptr);

// The wide text converted to ASCII with every other character turned into '_'.
std::string ToAscii(const wxString& s);

} // namespace NumText
