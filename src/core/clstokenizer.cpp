/*
 * Cuts command lines, lists and ranges into pieces by plain text search. TakeFirstToken and
 * TakeLastToken also remove the token and its separator from the caller's text, so repeated calls
 * walk through it, while GetLastToken works on a copy. The range readers split start-end or
 * start-step-end texts at the dashes and allow a minus sign before the start.
 */
#include "core/clstokenizer.h"

wxString TakeFirstToken(wxString& text, const wxString& sep) {
    // An empty separator would match at 0 and remove nothing, so a caller looping until the text
    // is empty would never finish; the whole text is taken instead.
    if (sep.empty()) {
        wxString all = text;
        text.clear();
        return all;
    }
    size_t p = text.find(sep);
    if (p == wxString::npos) {
        wxString all = text;
        text.clear();
        return all;
    }
    wxString head = text.substr(0, p);
    text = text.substr(p + sep.length());
    return head;
}

namespace {
// Position of the last separator found by non-overlapping search from the left.
size_t FindLastSeparator(const wxString& text, const wxString& sep) {
    if (sep.empty()) return wxString::npos;
    size_t last = wxString::npos;
    size_t p = text.find(sep);
    while (p != wxString::npos) {
        last = p;
        // Goes on behind the whole separator: in "a:::b" the only "::" found is at 1, which makes
        // ":b" the last token.
        p = text.find(sep, p + sep.length());
    }
    return last;
}
} // namespace

wxString TakeLastToken(wxString& text, const wxString& sep) {
    size_t p = FindLastSeparator(text, sep);
    if (p == wxString::npos) {
        wxString all = text;
        text.clear();
        return all;
    }
    wxString tail = text.substr(p + sep.length());
    text = text.substr(0, p);
    return tail;
}

wxString GetLastToken(wxString text, wxString sep) {
    size_t p = FindLastSeparator(text, sep);
    if (p == wxString::npos) return text;
    return text.substr(p + sep.length());
}

wxString TakeListField(wxString& list) {
    return TakeFirstToken(list, ",");
}

wxString TrimAsciiBlanks(const wxString& s) {
    auto blank = [](wxUniChar c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    size_t b = 0, e = s.length();
    while (b < e && blank(s[b]))
        ++b;
    while (e > b && blank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

wxString GetRangeStart(wxString range) {
    size_t p = range.find('-');
    wxString kept;
    if (p == wxString::npos) {
        kept = range;
    } else if (p == 0) {
        // The dash at 0 is the sign, so the cut is at the next one: "-5-10" gives "-5".
        size_t q = range.find('-', 1);
        kept = (q == wxString::npos) ? range : range.substr(0, q);
    } else {
        kept = range.substr(0, p);
    }
    return TrimAsciiBlanks(kept);
}

namespace {
wxString DropSign(const wxString& s) {
    return (!s.empty() && s[0] == '-') ? s.substr(1) : s;
}
} // namespace

wxString GetRangeEnd(wxString range) {
    wxString r = DropSign(range);
    size_t p = r.find('-');
    // A single value has no end, which callers see as "-".
    if (p == wxString::npos) return "-";
    wxString after = r.substr(p + 1);
    size_t q = after.find('-');
    // With three parts the middle one is the step: "-5-2-10" leaves "2-10" after the first dash
    // and "10" here.
    if (q != wxString::npos) after = after.substr(q + 1);
    return TrimAsciiBlanks(after);
}

wxString GetRangeStep(wxString range) {
    wxString r = DropSign(range);
    size_t p = r.find('-');
    if (p == wxString::npos) return "1";
    wxString after = r.substr(p + 1);
    size_t q = after.find('-');
    if (q == wxString::npos) return "1";
    return TrimAsciiBlanks(after.substr(0, q));
}

bool StringListContains(const wxArrayString& list, const wxString& s) {
    for (const wxString& e : list)
        if (e.length() == s.length() && e == s) return true;
    return false;
}

int CountOccurrences(wxString text, wxString pattern) {
    if (pattern.empty()) return 0;
    int n = 0;
    size_t p = text.find(pattern);
    while (p != wxString::npos) {
        ++n;
        // Moves on by one character, so overlapping matches count: "aa" occurs twice in "aaa".
        p = text.find(pattern, p + 1);
    }
    return n;
}
