#pragma once
// The input of a data-file reader: a plain file read in binary mode through a
// large buffer, or a file whose extension is exactly "gz", decompressed whole
// into memory first. Readers see bytes and lines the same way from both.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include <wx/string.h>

class ReadFileStream_cls {
public:
    enum OpenResult {
        Open_Ok = 0,
        Open_Missing,    // no such plain file
        Open_Failed,     // exists but cannot be opened
        Open_GzipFailed, // unreadable gzip file (already logged)
        Open_Refused,    // gzip data more than may be held (already logged)
        Open_Damaged     // gzip file read and found damaged (already logged)
    };

    // The open failed with its own log record already written.
    static bool IsTold(OpenResult r) {
        return r == Open_GzipFailed || r == Open_Refused || r == Open_Damaged;
    }

    ReadFileStream_cls() = default;
    ~ReadFileStream_cls();
    ReadFileStream_cls(const ReadFileStream_cls&) = delete;
    ReadFileStream_cls& operator=(const ReadFileStream_cls&) = delete;

    // What the caller reads: a text is read line by line, and no line may be
    // longer than kDataLineBytes; a gzip file of either kind unfolds at most
    // to DataFileLimits.
    enum class Content { Binary, Text };

    // largeBuffer: the caller reads in large blocks only (reader bodies);
    // small header reads of the probes keep the stream's own buffer.
    OpenResult Open(const wxString& path, bool largeBuffer, Content content = Content::Binary);
    bool IsOpen() const { return mFile != nullptr || mInMemory; }
    // True when the data is held in memory whole (an inflated gzip file): a
    // Peek then shows all that is left.
    bool IsInMemory() const { return mInMemory; }
    void Close();

    // Length of the whole file (decompressed for gzip); -1 when unknown.
    int64_t Size();
    // Reads up to n bytes; returns the bytes really read (fewer at the end or
    // on an error).
    int64_t Read(void* dst, int64_t n);
    // Moves to an absolute position / forward; false when that is past the end
    // or the stream cannot move.
    bool Seek(int64_t pos);
    bool Skip(int64_t n);
    // Reads up to n bytes from an absolute position without moving the
    // stream; several threads may call it at once. Returns the bytes read.
    int64_t ReadAt(void* dst, int64_t n, int64_t pos) const;

    // The next line without its line end (a "\r" before the "\n" is kept, as
    // the readers stop at the first character that is not part of a number);
    // false at the end of the data. The view stays valid until the next call.
    bool ReadLine(const char*& begin, size_t& length);
    // A view from the current position of at least `minAhead` bytes, or of
    // all that is left when fewer remain (then `atEnd` is true). Parsers that
    // find line ends themselves read from it without a separate line scan.
    // The view stays valid until the next call that reads or moves.
    void Peek(size_t minAhead, const char*& begin, const char*& end, bool& atEnd);
    // Moves past the first n bytes of the last view.
    void Consume(size_t n);
    // Skips n lines; returns how many were really there.
    int64_t SkipLines(int64_t n);
    // Lines from the current position to the end; a last line without a line
    // end counts.
    int64_t CountRemainingLines();
    // The same, counting only lines that hold something other than blanks
    // (space, tab, carriage return).
    int64_t CountRemainingFilledLines();
    static bool IsBlankLine(const char* begin, size_t length);
    // True once line reading stopped at a line longer than the limit (logged
    // once); the data then ends before that line.
    bool LineTooLong() const { return mLineTooLong; }

private:
    bool FillLineBuffer();

    FILE* mFile = nullptr;
    wxString mPath;
    bool mInMemory = false;
    std::unique_ptr<char[]> mMemory; // decompressed data, with the loader's final zero
    size_t mMemSize = 0;             // bytes of data, without that zero
    int64_t mMemPos = 0;

    // Line reading over plain files: a window of the file.
    std::unique_ptr<char[]> mLineBuf;
    size_t mLineCap = 0;
    size_t mLineBegin = 0;
    size_t mLineEnd = 0;
    bool mLineEof = false;
    bool mLineTooLong = false;
};
