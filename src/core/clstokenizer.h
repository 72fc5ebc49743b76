#pragma once
// Field splitting of the "::" command language and small list/range helpers.
#include <wx/arrstr.h>
#include <wx/string.h>

wxString TakeFirstToken(wxString& text, const wxString& sep);
wxString TakeLastToken(wxString& text, const wxString& sep);
wxString GetLastToken(wxString text, wxString sep);
wxString TakeListField(wxString& list);
wxString GetRangeStart(wxString range);
wxString GetRangeEnd(wxString range);
wxString GetRangeStep(wxString range);
bool StringListContains(const wxArrayString& list, const wxString& s);
int CountOccurrences(wxString text, wxString pattern);

// Trims the ASCII blanks (space, tab, LF, VT, FF, CR) at both ends.
wxString TrimAsciiBlanks(const wxString& s);
