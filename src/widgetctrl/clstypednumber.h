#pragma once
// How every numeric field of the windows reads what the user typed or
// pasted: a plain number in the C locale as it stands (whole numbers of
// integer fields digit for digit), otherwise a text holding an operator as
// an expression. The typographic minus sign (U+2212), which texts copied
// from documents carry, is a minus. A text that reads as neither is never
// taken as 0, and a number beyond what the field's setting holds never
// becomes infinity or wraps: the field keeps its value and the user is told,
// or, where the field states a range of its own, the number is brought to
// the nearest end of that range.
#include <wx/string.h>

namespace TypedNumber {

// The numbers a field takes.
struct Range {
    double min = 0.0;
    double max = 0.0;
    // A number beyond the range becomes its nearest end instead of being
    // refused.
    bool clamps = false;
};

// A real setting. Reals are used as single-precision floats, and a real
// setting or key value is written with six significant digits, so the
// largest magnitude is FLT_MAX cut to six digits (3.40282e+38): a larger one
// would be written as a text that reads back beyond a float.
Range FloatRange();
// An integer setting: a 32-bit integer.
Range Int32Range();
// A field's stated range within what its setting holds: numbers beyond it
// are clamped. Bounds that are no numbers stand for the setting's own end.
Range Clamped(const Range& holds, double min, double max);

enum class Reading {
    Read,        // the value is the number typed
    Clamped,     // the value is the end of the range the number lay beyond
    NotANumber,  // value untouched
    BeyondRange, // a number the field cannot hold; value untouched
};

inline bool Taken(Reading r) {
    return r == Reading::Read || r == Reading::Clamped;
}

// The text with blanks trimmed and every typographic minus made "-".
wxString Normalise(const wxString& text);
// Reads the text as a finite number or as an expression that evaluates to
// one, within the range.
Reading ReadReal(const wxString& text, double& value, const Range& range = FloatRange());
// As ReadReal for integer fields: whole numbers exactly, fractions and
// expressions truncated toward zero.
Reading ReadInteger(const wxString& text, long long& value, const Range& range = Int32Range());
// Tells the user, through a log record and the program's message sink, that
// the text typed into the named field was not taken (why: NotANumber or
// BeyondRange of the range given) and the field keeps the value shown. The
// message waits until the event being handled returns.
void TellRefused(Reading why, const Range& range, const wxString& field, const wxString& typed,
                 const wxString& kept);

} // namespace TypedNumber
