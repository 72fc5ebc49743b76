/*
 * Gives callers bytes and lines from either an open FILE or a block of memory; each reading method
 * tests mInMemory first and takes one of the two paths. In memory, a single position, mMemPos,
 * serves byte and line calls alike. A plain file has two: the FILE offset, which Read, Seek and
 * Skip use, and a window of text that FillLineBuffer reads ahead for ReadLine, Peek and Consume.
 * Line calls therefore leave the FILE offset beyond the last line returned, and Seek does not
 * empty the window, so a plain file is positioned before its first line call. ReadAt uses neither
 * position.
 */
#include "simdata/readthread/clsreadfilestream.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include <wx/log.h>

#include "core/clsfileloader.h"
#include "core/clsrecordtext.h"

namespace {
constexpr size_t kLineChunk = 4u << 20;
}

ReadFileStream_cls::~ReadFileStream_cls() {
    Close();
}

// Puts every field but mPath back to its initial value, so it may be called twice and the object
// may be opened again. Views from ReadLine or Peek die here with their buffers.
void ReadFileStream_cls::Close() {
    if (mFile) std::fclose(mFile);
    mFile = nullptr;
    mInMemory = false;
    mMemory.reset();
    mMemSize = 0;
    mMemPos = 0;
    mLineBuf.reset();
    mLineCap = mLineBegin = mLineEnd = 0;
    mLineEof = false;
    mLineTooLong = false;
}

ReadFileStream_cls::OpenResult ReadFileStream_cls::Open(const wxString& path, bool largeBuffer,
                                                        Content content) {
    // A leftover mLineEof or window from an earlier file would make the new one look finished or
    // start with old text.
    Close();
    mPath = path;
    bool missing = false;
    mFile = OpenFileForReading(path, &missing);
    if (!mFile) return missing ? Open_Missing : Open_Failed;
    // The plain open above has already shown that the file exists, so a missing gzip file is also
    // reported as Open_Missing and the loader is not asked.
    if (IsGzipName(path)) {
        std::fclose(mFile);
        mFile = nullptr;
        // The only copy of the data: the loader's buffer is kept as it is.
        uint64_t length = 0;
        bool refused = false, damaged = false;
        if (!LoadTextBuffer(mMemory, path, length, DataFileLimits(content == Content::Text), nullptr,
                            &refused, &damaged)) {
            mMemory.reset();
            return refused ? Open_Refused : damaged ? Open_Damaged : Open_GzipFailed;
        }
        // A length of 1001 means 1000 bytes of data; a length of 0 stays 0 instead of wrapping
        // round.
        mMemSize = length ? static_cast<size_t>(length - 1) : 0; // the loader's terminating zero
        mInMemory = true;
        return Open_Ok;
    }
    // Bodies read in blocks of megabytes (lines through their own 4 MiB
    // window, records in chunks, field arrays whole), which the C library
    // passes straight to the system; a stream buffer would only add a copy.
    if (largeBuffer) std::setvbuf(mFile, nullptr, _IONBF, 0);
    return Open_Ok;
}

int64_t ReadFileStream_cls::Size() {
    if (mInMemory) return static_cast<int64_t>(mMemSize);
    if (!mFile) return -1;
    const off_t here = ftello(mFile);
    if (here < 0 || fseeko(mFile, 0, SEEK_END) != 0) return -1;
    const off_t end = ftello(mFile);
    // The offset is put back because Seek calls this right after moving, and a caller may ask in
    // the middle of reading.
    fseeko(mFile, here, SEEK_SET);
    return end < 0 ? -1 : static_cast<int64_t>(end);
}

int64_t ReadFileStream_cls::Read(void* dst, int64_t n) {
    if (n <= 0) return 0;
    if (mInMemory) {
        const int64_t avail = static_cast<int64_t>(mMemSize) - mMemPos;
        // A request past the end is cut to what is left: with 10 bytes left, asking for 16 copies
        // 10, and the next call returns 0.
        const int64_t take = std::max<int64_t>(0, std::min(n, avail));
        if (take > 0) std::memcpy(dst, mMemory.get() + mMemPos, static_cast<size_t>(take));
        mMemPos += take;
        return take;
    }
    if (!mFile) return 0;
    int64_t total = 0;
    char* out = static_cast<char*>(dst);
    while (total < n) {
        // fread takes a size_t; very large requests go in pieces.
        const size_t want = static_cast<size_t>(std::min<int64_t>(n - total, int64_t(1) << 30));
        const size_t got = std::fread(out + total, 1, want, mFile);
        total += static_cast<int64_t>(got);
        // A short fread means the end or an error; both simply end the loop with the bytes
        // gathered so far.
        if (got < want) break;
    }
    return total;
}

int64_t ReadFileStream_cls::ReadAt(void* dst, int64_t n, int64_t pos) const {
    if (n <= 0 || pos < 0) return 0;
    if (mInMemory) {
        if (pos >= static_cast<int64_t>(mMemSize)) return 0;
        const int64_t take = std::min(n, static_cast<int64_t>(mMemSize) - pos);
        std::memcpy(dst, mMemory.get() + pos, static_cast<size_t>(take));
        return take;
    }
    if (!mFile) return 0;
    // pread leaves the shared file offset alone, so readers of other parts
    // of the file do not disturb each other.
    const int fd = fileno(mFile);
    int64_t total = 0;
    char* out = static_cast<char*>(dst);
    while (total < n) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(n - total, int64_t(1) << 30));
        const ssize_t got = ::pread(fd, out + total, want, static_cast<off_t>(pos + total));
        // A signal arrived before any byte was read; the same piece is asked for again.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        total += got;
    }
    return total;
}

bool ReadFileStream_cls::Seek(int64_t pos) {
    if (pos < 0) return false;
    if (mInMemory) {
        if (pos > static_cast<int64_t>(mMemSize)) {
            mMemPos = static_cast<int64_t>(mMemSize);
            return false;
        }
        mMemPos = pos;
        return true;
    }
    if (!mFile) return false;
    if (fseeko(mFile, static_cast<off_t>(pos), SEEK_SET) != 0) return false;
    // fseeko accepts positions past the end, so the size decides: in a file of 100 bytes Seek(100)
    // succeeds and Seek(101) returns false. An unknown size counts as success.
    const int64_t size = Size();
    return size < 0 || pos <= size;
}

bool ReadFileStream_cls::Skip(int64_t n) {
    if (n < 0) return false;
    if (mInMemory) return Seek(mMemPos + n);
    if (!mFile) return false;
    const off_t here = ftello(mFile);
    if (here < 0) return false;
    return Seek(static_cast<int64_t>(here) + n);
}

// Returns true only when new bytes were added. The unfinished line may move to the front or into a
// larger buffer, so callers must take mLineBegin and pointers afresh afterwards.
bool ReadFileStream_cls::FillLineBuffer() {
    if (!mLineBuf) {
        mLineCap = kLineChunk;
        mLineBuf.reset(new char[mLineCap]);
        mLineBegin = mLineEnd = 0;
    }
    if (mLineEof) return false;
    // Keep the unfinished line at the front; grow when it fills the buffer.
    if (mLineBegin > 0) {
        // memmove, since the old and new places of the line can overlap.
        std::memmove(mLineBuf.get(), mLineBuf.get() + mLineBegin, mLineEnd - mLineBegin);
        mLineEnd -= mLineBegin;
        mLineBegin = 0;
    }
    if (mLineEnd == mLineCap) {
        // One line fills the window: grow it, but not for a line beyond the
        // limit, which no particle text has (a file without line ends).
        if (mLineEnd > kDataLineBytes) {
            wxLogWarning("Cannot read %s: a line is longer than %llu MiB; the file is damaged or of another "
                         "kind",
                         RecordText::Path(mPath), static_cast<unsigned long long>(kDataLineBytes >> 20));
            mLineTooLong = true;
            mLineEof = true;
            // The window is emptied so that ReadLine does not hand out the piece read so far as a
            // last line; mLineEof keeps later calls from reading on and logging again.
            mLineBegin = mLineEnd = 0;
            return false;
        }
        const size_t cap = mLineCap * 2;
        std::unique_ptr<char[]> grown(new char[cap]);
        std::memcpy(grown.get(), mLineBuf.get(), mLineEnd);
        mLineBuf = std::move(grown);
        mLineCap = cap;
    }
    const size_t got = std::fread(mLineBuf.get() + mLineEnd, 1, mLineCap - mLineEnd, mFile);
    if (got == 0) {
        mLineEof = true;
        return false;
    }
    mLineEnd += got;
    return true;
}

bool ReadFileStream_cls::ReadLine(const char*& begin, size_t& length) {
    if (mInMemory) {
        const size_t size = mMemSize;
        const size_t pos = static_cast<size_t>(mMemPos);
        if (pos >= size) return false;
        const char* start = mMemory.get() + pos;
        const void* nl = std::memchr(start, '\n', size - pos);
        const size_t len = nl ? static_cast<size_t>(static_cast<const char*>(nl) - start) : size - pos;
        begin = start;
        length = len;
        // Steps over the line feed only if there was one: "ab\ncd" moves from 0 to 3, then to 5,
        // the end.
        mMemPos = static_cast<int64_t>(pos + len + (nl ? 1 : 0));
        return true;
    }
    if (!mFile) return false;
    size_t scanFrom = mLineBegin;
    for (;;) {
        if (scanFrom < mLineEnd) {
            const void* nl = std::memchr(mLineBuf.get() + scanFrom, '\n', mLineEnd - scanFrom);
            if (nl) {
                const size_t at = static_cast<size_t>(static_cast<const char*>(nl) - mLineBuf.get());
                begin = mLineBuf.get() + mLineBegin;
                length = at - mLineBegin;
                mLineBegin = at + 1;
                return true;
            }
        }
        // Bytes already searched, kept as a distance from the line's start because the refill
        // moves that start. Without it a long line would be searched from its beginning after each
        // refill.
        const size_t scanned = (mLineEnd > mLineBegin ? mLineEnd - mLineBegin : 0);
        if (!FillLineBuffer()) {
            if (mLineBuf && mLineEnd > mLineBegin) {
                // A last line without a line end.
                begin = mLineBuf.get() + mLineBegin;
                length = mLineEnd - mLineBegin;
                mLineBegin = mLineEnd;
                return true;
            }
            return false;
        }
        scanFrom = mLineBegin + scanned;
    }
}

void ReadFileStream_cls::Peek(size_t minAhead, const char*& begin, const char*& end, bool& atEnd) {
    if (mInMemory) {
        const size_t pos = std::min(static_cast<size_t>(mMemPos), mMemSize);
        begin = mMemory.get() + pos;
        end = mMemory.get() + mMemSize;
        atEnd = true;
        return;
    }
    if (!mFile) {
        begin = end = nullptr;
        atEnd = true;
        return;
    }
    bool more = true;
    // Each refill doubles a full window, so a minAhead above 4 MiB is met too, up to the line
    // limit.
    while ((!mLineBuf || mLineEnd - mLineBegin < minAhead) && more)
        more = FillLineBuffer();
    begin = mLineBuf ? mLineBuf.get() + mLineBegin : nullptr;
    end = mLineBuf ? mLineBuf.get() + mLineEnd : nullptr;
    // True only once a refill has failed. A view that happens to hold the last bytes can still say
    // false, and a later Peek that needs more then finds the end.
    atEnd = !more;
}

void ReadFileStream_cls::Consume(size_t n) {
    if (mInMemory) {
        mMemPos = std::min(mMemPos + static_cast<int64_t>(n), static_cast<int64_t>(mMemSize));
        return;
    }
    mLineBegin = std::min(mLineBegin + n, mLineEnd);
}

int64_t ReadFileStream_cls::SkipLines(int64_t n) {
    int64_t done = 0;
    const char* b;
    size_t l;
    while (done < n && ReadLine(b, l))
        ++done;
    return done;
}

// A line of length 0 is blank too.
bool ReadFileStream_cls::IsBlankLine(const char* begin, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (begin[i] != ' ' && begin[i] != '\t' && begin[i] != '\r') return false;
    return true;
}

// Counting uses up the lines: the stream is at its end afterwards.
int64_t ReadFileStream_cls::CountRemainingFilledLines() {
    int64_t lines = 0;
    const char* b;
    size_t l;
    while (ReadLine(b, l))
        if (!IsBlankLine(b, l)) ++lines;
    return lines;
}

int64_t ReadFileStream_cls::CountRemainingLines() {
    int64_t lines = 0;
    if (mInMemory) {
        const char* p = mMemory.get() + mMemPos;
        const char* end = mMemory.get() + mMemSize;
        if (p >= end) return 0;
        const char* last = p;
        while (p < end) {
            const void* nl = std::memchr(p, '\n', static_cast<size_t>(end - p));
            if (!nl) break;
            ++lines;
            p = static_cast<const char*>(nl) + 1;
            last = p;
        }
        // Text after the last line feed is one more line: "a\nb" and "a\nb\n" both give 2.
        if (last < end) ++lines;
        mMemPos = static_cast<int64_t>(mMemSize);
        return lines;
    }
    const char* b;
    size_t l;
    while (ReadLine(b, l))
        ++lines;
    return lines;
}
