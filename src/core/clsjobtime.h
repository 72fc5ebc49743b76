#pragma once
// Short texts of job durations for progress displays.
#include <wx/string.h>

class wxStopWatch;

// "1day1hour1min1sec" style text of a whole number of seconds: days, hours
// and minutes only when above 0, seconds always.
wxString FormatDuration(long long totalSeconds);

// The expected total duration of a job from its elapsed time and the
// percentage done; "estimating..." below 0.2 %.
wxString FormatExpectedTime(long long elapsedMs, double percentDone);
wxString FormatExpectedTime(const wxStopWatch& watch, double percentDone);
