#pragma once
#include <wx/string.h>

// Arithmetic typed into numeric fields: a text holding an operator is
// evaluated as a Lua expression in a throw-away state, and the number it
// yields is stored instead.
class MiniCalc {
public:
    // True when the text holds at least one of "+", "-", "*" and "/".
    static bool IsExpression(const wxString& text);
    // The value of the text as a Lua expression in single precision; 0 on any
    // failure (syntax and evaluation errors are posted to the log as Lua
    // errors tagged "MiniCalc::DoString::" and "MiniCalc::").
    static float Evaluate(const wxString& text);
    // The same evaluation without the rounding to single precision, for the
    // input rows: a typed 0.1 or 16777217 is stored as typed.
    static double EvaluateDouble(const wxString& text);
    // The same evaluation, telling failure apart from a result of 0: false
    // when the text does not compile, fails or yields no finite number.
    static bool TryEvaluate(const wxString& text, double& value);
};
