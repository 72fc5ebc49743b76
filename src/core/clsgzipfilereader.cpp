#include "core/clsgzipfilereader.h"

#include <algorithm>
#include <cerrno>
#include <new>

#include <unistd.h>

#include <libdeflate.h>
#include <wx/log.h>
#include <zlib.h>

#include "platform/clsfileaccess.h"
#include "platform/clsplatform.h"

bool GzipWholeFile::Load(int fd, uint64_t maxCompressed) {
    mBytes.reset();
    mSize = 0;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (size < 18 || ::lseek(fd, 0, SEEK_SET) != 0 || static_cast<uint64_t>(size) > maxCompressed)
        return false;
    const size_t n = static_cast<size_t>(size);
    std::unique_ptr<unsigned char[]> bytes(new (std::nothrow) unsigned char[n]);
    if (!bytes) return false;
    // Hundreds of megabytes cost more in first page faults than in reading.
    Platform::AdviseHugePages(bytes.get(), n);
    size_t have = 0;
    while (have < n) {
        const ssize_t got = ::pread(fd, bytes.get() + have, n - have, static_cast<off_t>(have));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        have += static_cast<size_t>(got);
    }
    mBytes = std::move(bytes);
    mSize = n;
    return true;
}

uint64_t GzipWholeFile::StatedSize() const {
    if (mSize < 4) return 0;
    const unsigned char* t = mBytes.get() + mSize - 4;
    return uint64_t(t[0]) | uint64_t(t[1]) << 8 | uint64_t(t[2]) << 16 | uint64_t(t[3]) << 24;
}

bool GzipWholeFile::InflateExactly(char* dst, size_t size) const {
    if (!mBytes) return false;
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    if (!d) return false;
    size_t usedIn = 0, produced = 0;
    const libdeflate_result r =
        libdeflate_gzip_decompress_ex(d, mBytes.get(), mSize, dst, size, &usedIn, &produced);
    libdeflate_free_decompressor(d);
    // A second member, or bytes after the first, are the streaming reader's.
    return r == LIBDEFLATE_SUCCESS && usedIn == mSize && produced == size;
}

GzipFileReader::~GzipFileReader() {
    if (mGz) gzclose(static_cast<gzFile>(mGz));
}

bool GzipFileReader::Open(const wxString& path, bool* missing) {
    mPath = path;
    Platform::FileRefusal why = Platform::FileRefusal::NotRefused;
    const int fd = Platform::OpenRegularFileForReading(path, why);
    if (missing) *missing = why == Platform::FileRefusal::Missing;
    if (fd < 0) {
        if (why != Platform::FileRefusal::Missing)
            wxLogWarning("Cannot read %s: %s", path, Platform::DescribeFileRefusal(why));
        return false;
    }
    gzFile gz = gzdopen(fd, "rb");
    if (!gz) {
        ::close(fd);
        wxLogWarning("Cannot read %s: no memory for its gzip stream", path);
        return false;
    }
    gzbuffer(gz, 256u << 10);
    mGz = gz;
    return true;
}

int64_t GzipFileReader::Read(void* dst, int64_t n) {
    if (!mGz || mBroken || n <= 0) return 0;
    gzFile gz = static_cast<gzFile>(mGz);
    char* out = static_cast<char*>(dst);
    int64_t total = 0;
    while (total < n) {
        // gzread counts in int: large requests go in pieces.
        const unsigned want = static_cast<unsigned>(std::min<int64_t>(n - total, int64_t(1) << 30));
        const int got = gzread(gz, out + total, want);
        if (got > 0) total += got;
        if (got == static_cast<int>(want)) continue;
        int err = Z_OK;
        const char* msg = gzerror(gz, &err);
        if (err != Z_OK && err != Z_STREAM_END) {
            mBroken = true;
            wxLogWarning("Cannot read %s: %s gzip stream (%s)", mPath,
                         err == Z_BUF_ERROR ? "truncated" : "damaged", msg ? msg : "error");
        }
        break;
    }
    return total;
}
