/*
 * Converts keys to and from their text form and applies single-field edits given as text. The
 * reading side rests on ParseKeyReal and ParseKeyInt, which leave their output alone on failure,
 * so a field that cannot be read keeps its former value. WriteText and FromText must agree on the
 * order of the fields.
 */
#include "param/clskey.h"

#include <cmath>
#include <string>

#include <wx/dc.h>

#include "core/clsnumtext.h"
#include "core/clstokenizer.h"
#include "param/clstimectrl.h"

bool ParseKeyReal(const wxString& text, double& out) {
    const std::string s = NumText::ToAscii(text);
    char* end = nullptr;
    const double v = NumText::ParseDouble(s.c_str(), &end);
    // An end pointer still at the start means that no number was read. Text after the number is
    // accepted, so "1.5abc" gives 1.5.
    if (end == s.c_str() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool ParseKeyInt(const wxString& text, long long& out) {
    const std::string s = NumText::ToAscii(text);
    char* end = nullptr;
    const long long v = NumText::ParseLongLong(s.c_str(), &end);
    if (end == s.c_str()) return false;
    out = v;
    return true;
}

namespace {
// Key types are stored in 32 bits; clamping keeps a huge number in the text from wrapping round to
// a valid type.
int32_t ClampToInt32(long long v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}
} // namespace

Key Key::FromText(wxString text) {
    return FromText(text, Key());
}

Key Key::FromText(wxString text, const Key& start) {
    Key k = start;
    k.mCurrent = false;
    double d;
    long long i;
    // Each call takes one field off the front of the text, so the order of these lines is the
    // format. "0.5::1::2" sets time 0.5, selected and value 2, while type and ease stay as in
    // `start`.
    if (ParseKeyReal(TakeFirstToken(text, "::"), d)) k.mTime = d;
    if (ParseKeyInt(TakeFirstToken(text, "::"), i)) k.mSelected = i != 0;
    if (ParseKeyReal(TakeFirstToken(text, "::"), d)) k.mValue = d;
    if (ParseKeyInt(TakeFirstToken(text, "::"), i)) k.mType = ClampToInt32(i);
    if (ParseKeyReal(TakeFirstToken(text, "::"), d)) k.mEase = d;
    return k;
}

void Key::WriteText(wxString& out) const {
    out << NumText::FormatG(mTime) << "::" << (mSelected ? 1 : 0) << "::" << NumText::FormatG(mValue)
        << "::" << static_cast<long>(mType) << "::" << NumText::FormatG(mEase);
}

wxString Key::ToText() const {
    wxString s;
    WriteText(s);
    return s;
}

bool Key::SetField(const wxString& word, const wxString& valueText) {
    double d;
    long long i;
    if (word == "SetValue") {
        // A known word returns true even if its number cannot be read: the result tells whether
        // the word was recognised, not whether the field changed.
        if (ParseKeyReal(valueText, d)) mValue = d;
        return true;
    }
    if (word == "SetX") {
        if (ParseKeyReal(valueText, d)) mTime = d;
        return true;
    }
    if (word == "SetType") {
        if (ParseKeyInt(valueText, i)) mType = ClampToInt32(i);
        return true;
    }
    if (word == "SetEaseFactor") {
        if (ParseKeyReal(valueText, d)) mEase = d;
        return true;
    }
    return false;
}

const char* Key::MarkIconName() const {
    if (mType == KeyType_Step) return "TL_STEP";
    if (mType == KeyType_Hermite) return mEase == 0.0 ? "TL_HEMITE_EASE" : "TL_HEMITE_AUTO";
    return "TL_LINEAR";
}
