#include "widgetctrl/clstypednumber.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <wx/intl.h>
#include <wx/log.h>

#include "core/clsnumtext.h"
#include "core/clstokenizer.h"
#include "core/clsusermessage.h"
#include "script/clsminicalc.h"

namespace {

using TypedNumber::Range;
using TypedNumber::Reading;

// U+2212, the minus sign of typeset text.
const wchar_t kTypographicMinus[] = L"\u2212";

// FLT_MAX (3.40282347e+38) cut to the six significant digits of "%g".
constexpr double kFloatHolds = 3.40282e38;

// Doubles from here on have no 64-bit integer.
constexpr double kBeyondInt64 = 9.2e18;

// True when the whole text is a base-10 integer. One with more digits than
// 64 bits hold reads as the 64-bit end of its sign, which lies beyond every
// range an integer field has.
bool WholeInteger(const std::string& s, long long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const long long v = NumText::ParseLongLong(s.c_str(), &end);
    if (end == s.c_str() || *end != '\0') return false;
    out = v;
    return true;
}

// True when the whole text is a number. One with more digits than a double
// holds reads as the infinity of its sign, which lies beyond every range;
// "inf" and "nan" spelt out are no numbers.
bool WholeReal(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = NumText::ParseDouble(s.c_str(), &end);
    if (end == s.c_str() || *end != '\0') return false;
    if (!std::isfinite(v) && !(std::isinf(v) && errno == ERANGE)) return false;
    out = v;
    return true;
}

bool Expression(const wxString& text, double& out) {
    return MiniCalc::IsExpression(text) && MiniCalc::TryEvaluate(text, out);
}

// The ends of an integer field's range as whole numbers.
long long WholeEnd(double v, bool low) {
    const double w = low ? std::ceil(v) : std::floor(v);
    if (w >= kBeyondInt64) return 9200000000000000000LL;
    if (w <= -kBeyondInt64) return -9200000000000000000LL;
    return static_cast<long long>(w);
}

// An integer typed, within the range or brought to its nearest end.
Reading FitInteger(long long v, const Range& range, long long& value) {
    const long long lo = WholeEnd(range.min, true);
    const long long hi = std::max(lo, WholeEnd(range.max, false));
    if (v >= lo && v <= hi) {
        value = v;
        return Reading::Read;
    }
    if (!range.clamps) return Reading::BeyondRange;
    value = v < lo ? lo : hi;
    return Reading::Clamped;
}

// A bound as a message shows it: whole numbers digit for digit.
wxString BoundText(double v) {
    if (std::fabs(v) < 1e15 && v == std::trunc(v)) return wxString::Format("%lld", static_cast<long long>(v));
    return wxString(NumText::FormatG(v));
}

} // namespace

namespace TypedNumber {

Range FloatRange() {
    return Range{-kFloatHolds, kFloatHolds, false};
}

Range Int32Range() {
    return Range{static_cast<double>(std::numeric_limits<int32_t>::min()),
                 static_cast<double>(std::numeric_limits<int32_t>::max()), false};
}

Range Clamped(const Range& holds, double min, double max) {
    Range r = holds;
    r.clamps = true;
    if (!std::isnan(min)) r.min = std::min(std::max(min, holds.min), holds.max);
    if (!std::isnan(max)) r.max = std::min(std::max(max, holds.min), holds.max);
    // A maximum below the minimum wins, as it always has.
    if (r.max < r.min) r.min = r.max;
    return r;
}

wxString Normalise(const wxString& text) {
    wxString out = TrimAsciiBlanks(text);
    out.Replace(kTypographicMinus, "-");
    return out;
}

Reading ReadReal(const wxString& text, double& value, const Range& range) {
    const wxString t = Normalise(text);
    double d = 0.0;
    if (!WholeReal(NumText::ToAscii(t), d) && !Expression(t, d)) return Reading::NotANumber;
    if (d >= range.min && d <= range.max) {
        value = d;
        return Reading::Read;
    }
    if (!range.clamps) return Reading::BeyondRange;
    value = d < range.min ? range.min : range.max;
    return Reading::Clamped;
}

Reading ReadInteger(const wxString& text, long long& value, const Range& range) {
    const wxString t = Normalise(text);
    const std::string s = NumText::ToAscii(t);
    long long i = 0;
    if (WholeInteger(s, i)) return FitInteger(i, range, value);
    double d = 0.0;
    if (!WholeReal(s, d) && !Expression(t, d)) return Reading::NotANumber;
    // Toward zero; a double beyond 64 bits stays beyond the range as the
    // 64-bit end of its sign.
    d = std::trunc(d);
    if (d >= kBeyondInt64) return FitInteger(std::numeric_limits<long long>::max(), range, value);
    if (d <= -kBeyondInt64) return FitInteger(std::numeric_limits<long long>::min(), range, value);
    return FitInteger(static_cast<long long>(d), range, value);
}

void TellRefused(Reading why, const Range& range, const wxString& field, const wxString& typed,
                 const wxString& kept) {
    wxString title, text;
    if (why == Reading::NotANumber) {
        title = _("Not a number");
        text = wxString::Format(_("\"%s\" typed into \"%s\" is not a number; the field keeps %s."), typed,
                                field, kept);
    } else if (why == Reading::BeyondRange) {
        title = _("Number out of range");
        text = wxString::Format(
            _("\"%s\" typed into \"%s\" is beyond what the field holds (%s to %s); the field keeps %s."),
            typed, field, BoundText(range.min), BoundText(range.max), kept);
    } else {
        return;
    }
    wxLogWarning("%s", text);
    // A field is read inside its own event handler (or while it loses the
    // focus), where a message box must not open yet.
    UserMessage::HoldTells hold;
    UserMessage::Tell(UserMessage::Kind::Warning, title, text);
}

} // namespace TypedNumber
