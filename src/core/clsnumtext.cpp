/*
 * Converts numbers to and from text independently of the locale in force. Formatting switches the
 * calling thread to one shared C locale for the snprintf call, while parsing hands that locale
 * straight to the strto*_l functions.
 */
#include "core/clsnumtext.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

#include <wx/string.h>

namespace NumText {
namespace {

locale_t CLocale() {
    // Created once on first use and kept for the whole run, as every conversion shares it.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Switches this thread to the C locale for the life of the object.
class CLocaleScope {
public:
    CLocaleScope() : mOld(uselocale(CLocale())) {}
    ~CLocaleScope() { uselocale(mOld); }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t mOld;
};

} // namespace

std::string Format(const char* fmt, double v) {
    CLocaleScope scope;
    char buf[512];
    int n = std::snprintf(buf, sizeof buf, fmt, v);
    if (n < 0) return std::string();
    // snprintf returns the untruncated length, so longer text is cut to 511 characters; "%f" needs
    // at most 317.
    return std::string(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1);
}

std::string FormatG(double v) {
    return Format("%g", v);
}
std::string FormatF(double v) {
    return Format("%f", v);
}

double ParseDouble(const char* s, char** end) {
    return strtod_l(s, end, CLocale());
}
long long ParseLongLong(const char* s, char** end) {
    return strtoll_l(s, end, 10, CLocale());
}
long ParseLong(const char* s, char** end) {
    return strtol_l(s, end, 10, CLocale());
}

std::string ToAscii(const wxString& s) {
    std::string out;
    out.reserve(s.length());
    for (wxString::const_iterator it = s.begin(); it != s.end(); ++it) {
        wxUniChar c = *it;
        // One '_' per character, not per encoded byte.
        out.push_back(c.IsAscii() ? static_cast<char>(c.GetValue()) : '_');
    }
    return out;
}

} // namespace NumText
