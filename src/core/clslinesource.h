#pragma once
#include <wx/string.h>

// The stream of lines a reader consumes: a project text, or one undo entry.
// Owners that read a block pull their further lines from the same source.
class LineSource {
public:
    LineSource() = default;
    explicit LineSource(const wxString& text) : mText(text) {}

    // Next line without its "\n"; false when the source is exhausted.
    bool ReadLine(wxString& line) {
        if (mPos >= mText.length()) return false;
        size_t nl = mText.find('\n', mPos);
        if (nl == wxString::npos) {
            line = mText.substr(mPos);
            mPos = mText.length();
        } else {
            line = mText.substr(mPos, nl - mPos);
            mPos = nl + 1;
        }
        return true;
    }
    bool AtEnd() const { return mPos >= mText.length(); }

private:
    wxString mText;
    size_t mPos = 0;
};
