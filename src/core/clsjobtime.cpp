/*
 * Splits seconds into units and extrapolates a job's total duration linearly from its progress.
 */
#include "core/clsjobtime.h"

#include <cmath>

#include <wx/stopwatch.h>

wxString FormatDuration(long long t) {
    if (t < 0) t = 0;
    const long long d = t / 86400;
    // For 90061 s, h is 25 - 24 = 1 and m is 1501 - 1500 = 1.
    const long long h = t / 3600 - 24 * d;
    const long long m = t / 60 - 60 * (t / 3600);
    wxString out;
    if (d > 0) out << d << "day";
    if (h > 0) out << h << "hour";
    if (m > 0) out << m << "min";
    out << (t % 60) << "sec";
    return out;
}

wxString FormatExpectedTime(long long elapsedMs, double p) {
    // Negated so that NaN also ends here, before the division.
    if (!(p >= 0.2)) return "estimating...";
    const double totalMs = std::trunc(static_cast<double>(elapsedMs) / p * 100.0);
    return FormatDuration(static_cast<long long>(std::trunc(totalMs / 1000.0)));
}

wxString FormatExpectedTime(const wxStopWatch& watch, double p) {
    return FormatExpectedTime(watch.Time(), p);
}
