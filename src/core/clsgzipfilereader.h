#pragma once
// A gzip file inflated piece by piece straight into the caller's memory, so
// that a reader takes no more than the bytes it can use: a small file that
// unfolds to gigabytes costs only what is asked of it.
#include <cstdint>

#include <wx/string.h>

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
