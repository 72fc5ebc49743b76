#pragma once
// How every numeric field of the windows reads what the user typed or
// pasted: a plain number in the C locale as it stands (whole numbers of
// integer fields digit for digit), otherwise a text holding an operator as
// an expression. The typographic minus sign (U+2212), which texts copied
// from documents carry, is a minus. A text that reads as neither is never
// taken as 0: the field keeps its value and the user is told.
#include <wx/string.h>

namespace TypedNumber {

// The text with blanks trimmed and every typographic minus made "-".
wxString Normalise(const wxString& text);
// True with the value when the text reads as a finite number or as an
// expression that evaluates to one; false leaves value untouched.
bool ReadReal(const wxString& text, double& value);
// As ReadReal for integer fields: whole numbers exactly, fractions and
// expressions truncated toward zero.
bool ReadInteger(const wxString& text, long long& value);
// Tells the user, through a log record and the program's message sink, that
// the text typed into the named field was not read and the field keeps the
// value shown. The message waits until the event being handled returns.
void TellUnreadable(const wxString& field, const wxString& typed, const wxString& kept);

} // namespace TypedNumber
