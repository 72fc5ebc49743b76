#include "core/clsgzipfilereader.h"

#include <algorithm>

#include <unistd.h>

#include <wx/log.h>
#include <zlib.h>

#include "platform/clsfileaccess.h"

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
