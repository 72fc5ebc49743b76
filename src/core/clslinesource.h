#pragma once
#include <cstddef>

#include <wx/string.h>

// The stream of lines a reader consumes: a project text, or one undo entry.
// Owners that read a block pull their further lines from the same source.
class LineSource {
public:
    LineSource() = default;
    explicit LineSource(const wxString& text) : mText(text) {}
    // Lines of a byte buffer (UTF-8, or Latin-1 when latin1), decoded one at a
    // time, so a large text is never held twice; carriage returns are dropped.
    // The bytes are not copied: they must outlive the source.
    LineSource(const char* bytes, size_t size, bool latin1) : mBytes(bytes), mSize(size), mLatin1(latin1) {}

    // Next line without its "\n"; false when the source is exhausted.
    bool ReadLine(wxString& line);
    bool AtEnd() const { return mBytes ? mPos >= mSize : mPos >= mText.length(); }
    // A reader that looked a line too far gives it back: Seek to a position
    // Tell gave before that line, and the next ReadLine returns it again. A
    // block reader that meets a line of another owner stops there so that the
    // dispatcher gets the line.
    size_t Tell() const { return mPos; }
    void Seek(size_t pos) { mPos = pos; }
    // How far the reading has come, in percent of the whole source.
    int PercentRead() const {
        const size_t size = mBytes ? mSize : mText.length();
        return size == 0 ? 100
                         : static_cast<int>(static_cast<double>(mPos) * 100.0 / static_cast<double>(size));
    }

private:
    bool ReadByteLine(wxString& line);

    wxString mText;
    const char* mBytes = nullptr;
    size_t mSize = 0;
    bool mLatin1 = false;
    size_t mPos = 0;
};

// Recognises the comment lines of command text as a reader meets them: a line
// beginning "--", and a block from a line beginning "/*" up to the next line
// that holds "*/" (the opening line itself never closes it).
class CommentLineFilter {
public:
    bool IsComment(const wxString& line) {
        if (mInBlock) {
            if (line.Contains("*/")) mInBlock = false;
            return true;
        }
        if (line.StartsWith("--")) return true;
        if (line.StartsWith("/*")) {
            mInBlock = true;
            return true;
        }
        return false;
    }

private:
    bool mInBlock = false;
};
