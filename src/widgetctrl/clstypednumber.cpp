#include "widgetctrl/clstypednumber.h"

#include <cmath>
#include <string>

#include <wx/intl.h>
#include <wx/log.h>

#include "core/clsnumtext.h"
#include "core/clstokenizer.h"
#include "core/clsusermessage.h"
#include "script/clsminicalc.h"

namespace {

// U+2212, the minus sign of typeset text.
const wchar_t kTypographicMinus[] = L"\u2212";

// Doubles outside this range have no 64-bit integer.
long long TruncateToInteger(double v) {
    if (v >= 9.2e18) return 9200000000000000000LL;
    if (v <= -9.2e18) return -9200000000000000000LL;
    return static_cast<long long>(v); // toward zero
}

bool WholeInteger(const std::string& s, long long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const long long v = NumText::ParseLongLong(s.c_str(), &end);
    if (end == s.c_str() || *end != '\0') return false;
    out = v;
    return true;
}

bool WholeReal(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const double v = NumText::ParseDouble(s.c_str(), &end);
    if (end == s.c_str() || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool Expression(const wxString& text, double& out) {
    return MiniCalc::IsExpression(text) && MiniCalc::TryEvaluate(text, out);
}

} // namespace

namespace TypedNumber {

wxString Normalise(const wxString& text) {
    wxString out = TrimAsciiBlanks(text);
    out.Replace(kTypographicMinus, "-");
    return out;
}

bool ReadReal(const wxString& text, double& value) {
    const wxString t = Normalise(text);
    double d = 0.0;
    if (!WholeReal(NumText::ToAscii(t), d) && !Expression(t, d)) return false;
    value = d;
    return true;
}

bool ReadInteger(const wxString& text, long long& value) {
    const wxString t = Normalise(text);
    const std::string s = NumText::ToAscii(t);
    long long i = 0;
    double d = 0.0;
    if (WholeInteger(s, i)) {
        value = i;
        return true;
    }
    if (!WholeReal(s, d) && !Expression(t, d)) return false;
    value = TruncateToInteger(d);
    return true;
}

void TellUnreadable(const wxString& field, const wxString& typed, const wxString& kept) {
    const wxString text = wxString::Format(_("\"%s\" typed into \"%s\" is not a number; the field keeps %s."),
                                           typed, field, kept);
    wxLogWarning("%s", text);
    // A field is read inside its own event handler (or while it loses the
    // focus), where a message box must not open yet.
    UserMessage::HoldTells hold;
    UserMessage::Tell(UserMessage::Kind::Warning, _("Not a number"), text);
}

} // namespace TypedNumber
