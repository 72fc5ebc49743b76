/*
 * Makes file paths fit to stand inside a one-line log record. Path asks NeedsEscape about each
 * character in turn and writes a short escape or a hex code for those it picks, copying the
 * others. Step puts its path through Path too, so both give the same spelling of it.
 */
#include "core/clsrecordtext.h"

namespace RecordText {

namespace {

bool NeedsEscape(wxUniChar::value_type c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true; // C0, DEL, C1
    switch (c) {
    case 0x061C: // Arabic letter mark
    case 0x200E: // left-to-right mark
    case 0x200F: // right-to-left mark
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default:
        // Embeddings and overrides (U+202A ... U+202E), isolates (U+2066 ... U+2069).
        return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
    }
}

} // namespace

wxString Path(const wxString& path) {
    wxString out;
    out.reserve(path.length());
    for (wxString::const_iterator it = path.begin(); it != path.end(); ++it) {
        const wxUniChar::value_type c = (*it).GetValue();
        if (!NeedsEscape(c)) {
            out << *it;
        } else if (c == '\n') {
            out << "\\n";
        } else if (c == '\r') {
            out << "\\r";
        } else if (c == '\t') {
            out << "\\t";
        } else if (c < 0x100) {
            // Only control codes get here, so two digits are enough: 0x85 becomes \x85.
            out << wxString::Format("\\x%02X", static_cast<unsigned>(c));
        } else {
            // NeedsEscape picks nothing above 0x2069, so four digits hold every code.
            out << wxString::Format("\\u%04X", static_cast<unsigned>(c));
        }
    }
    return out;
}

wxString Step(int step, const wxString& path, const wxString& holds) {
    wxString text = wxString::Format("step %d (%s", step, Path(path));
    if (!holds.empty()) text << ", " << holds;
    return text << ")";
}

} // namespace RecordText
