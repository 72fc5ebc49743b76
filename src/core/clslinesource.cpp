/*
 * Cuts the next line from a decoded text or a byte buffer and moves mPos past its line break. mPos
 * counts text positions in the first case and bytes in the second. A last line without a break is
 * still returned, while a final break adds no empty line.
 */
#include "core/clslinesource.h"

#include <cstring>
#include <string>

#include <wx/strconv.h>

bool LineSource::ReadLine(wxString& line) {
    if (mBytes) return ReadByteLine(line);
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

bool LineSource::ReadByteLine(wxString& line) {
    if (mPos >= mSize) return false;
    const char* begin = mBytes + mPos;
    const size_t left = mSize - mPos;
    const void* nl = std::memchr(begin, '\n', left);
    const size_t length = nl ? static_cast<size_t>(static_cast<const char*>(nl) - begin) : left;
    mPos += nl ? length + 1 : length;
    const char* text = begin;
    size_t textLength = length;
    std::string withoutCR;
    // The copy is made only for lines holding a carriage return, wherever in the line it stands.
    if (std::memchr(begin, '\r', length)) {
        withoutCR.reserve(length);
        for (size_t i = 0; i < length; ++i)
            if (begin[i] != '\r') withoutCR.push_back(begin[i]);
        text = withoutCR.data();
        textLength = withoutCR.size();
    }
    line = mLatin1 ? wxString(text, wxConvISO8859_1, textLength) : wxString::FromUTF8(text, textLength);
    return true;
}
