#include "core/clsconftextformat.h"

const char* const kConfTextMarker = "-- Morvalen4 text with escaped values";

namespace {
// Per thread: a worker reading a text of its own never changes how the main
// thread reads.
thread_local ConfTextFormat tCurrentFormat = ConfTextFormat::Escaped;
} // namespace

bool IsConfTextMarker(const wxString& line) {
    wxString s = line;
    if (!s.empty() && s[0] == wxUniChar(0xFEFF)) s.erase(0, 1);
    if (!s.empty() && s.Last() == '\r') s.RemoveLast();
    return s == kConfTextMarker;
}

ConfTextFormat CurrentConfTextFormat() {
    return tCurrentFormat;
}

ConfTextFormatScope::ConfTextFormatScope(ConfTextFormat format) : mPrevious(tCurrentFormat) {
    tCurrentFormat = format;
}

ConfTextFormatScope::~ConfTextFormatScope() {
    tCurrentFormat = mPrevious;
}
