#pragma once
// A gzip file inflated piece by piece straight into the caller's memory, so
// that a reader takes no more than the bytes it can use: a small file that
// unfolds to gigabytes costs only what is asked of it.
#include <cstddef>
#include <cstdint>
#include <memory>

#include <wx/string.h>

// A whole gzip file in memory, to be inflated in one call (about twice as
// fast as inflating it piece by piece) when its inflated size is known and
// bounded. Nothing here logs: a file that does not fit is left to the
// streaming read, which reads it or tells what is wrong with it.
class GzipWholeFile {
public:
    // Reads the compressed bytes of an open file, when there are at most
    // maxCompressed of them; false otherwise or on a read error.
    bool Load(int fd, uint64_t maxCompressed);
    // The inflated size the trailer states: the true size modulo 2^32, or a
    // lie; never trusted beyond the bounds its user checks.
    uint64_t StatedSize() const;
    uint64_t CompressedSize() const { return mSize; }
    // Inflates into dst, which holds `size` bytes. True only when the file is
    // one gzip member that unfolds to exactly `size` bytes, its stated size
    // and checksum agreeing; otherwise dst's content is undefined.
    bool InflateExactly(char* dst, size_t size) const;

private:
    std::unique_ptr<unsigned char[]> mBytes;
    size_t mSize = 0;
};

class GzipFileReader {
public:
    GzipFileReader() = default;
    ~GzipFileReader();
    GzipFileReader(const GzipFileReader&) = delete;
    GzipFileReader& operator=(const GzipFileReader&) = delete;

    // Only regular files are opened. False when the file cannot be opened: a
    // missing file sets `missing`, anything else has its log record.
    bool Open(const wxString& path, bool* missing = nullptr);
    // Reads up to n bytes; fewer at the end of the data, or when the stream
    // is damaged or cut short, which is logged once and makes Broken() true.
    int64_t Read(void* dst, int64_t n);
    bool Broken() const { return mBroken; }

private:
    void* mGz = nullptr; // gzFile
    wxString mPath;
    bool mBroken = false;
};
