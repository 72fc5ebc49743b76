#pragma once
// How a failing assertion shows a wxString: as quoted UTF-8 text, instead of
// the bytes of the object. GoogleTest finds it by argument-dependent look-up,
// so it stands in the global namespace beside wxString.
#include <ostream>

#include <wx/string.h>

inline void PrintTo(const wxString& s, std::ostream* os) {
    *os << '"' << s.utf8_string() << '"';
}
