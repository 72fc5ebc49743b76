#include "core/clsgzipfilereader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include <unistd.h>

#include <libdeflate.h>
#include <wx/log.h>
#include <zlib.h>

#include "platform/clsfileaccess.h"
#include "platform/clsplatform.h"

bool GzipWholeFile::Load(int fd, uint64_t maxCompressed, bool chargedAsData) {
    mBytes.reset();
    mSize = 0;
    mCharge.Reset();
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (size < 18 || ::lseek(fd, 0, SEEK_SET) != 0 || static_cast<uint64_t>(size) > maxCompressed)
        return false;
    const size_t n = static_cast<size_t>(size);
    if (chargedAsData && !mCharge.Add(static_cast<int64_t>(n))) return false;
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

namespace {

constexpr size_t kInputBytes = 256u << 10;

} // namespace

struct GzipStream::Inflater {
    z_stream z{};
    bool initialised = false;
};

GzipStream::GzipStream(int fd, const wxString& path, bool quiet)
    : mZ(std::make_unique<Inflater>()), mFd(fd), mPath(path), mQuiet(quiet),
      mIn(new unsigned char[kInputBytes]) {
    mZ->z.next_in = mIn.get();
    mZ->z.avail_in = 0;
}

GzipStream::~GzipStream() {
    if (mZ->initialised) inflateEnd(&mZ->z);
    if (mFd >= 0) ::close(mFd);
}

int64_t GzipStream::InputOffset() const {
    return mInOffset + (mZ->z.next_in - mIn.get());
}

bool GzipStream::Ensure(size_t k) {
    z_stream& z = mZ->z;
    while (z.avail_in < k && !mInEnd) {
        const size_t left = z.avail_in;
        mInOffset += z.next_in - mIn.get();
        if (left) std::memmove(mIn.get(), z.next_in, left);
        ssize_t got;
        do {
            got = ::read(mFd, mIn.get() + left, kInputBytes - left);
        } while (got < 0 && errno == EINTR);
        if (got <= 0) {
            mInEnd = true;
            mReadError = got < 0;
        }
        z.next_in = mIn.get();
        z.avail_in = static_cast<uInt>(left + static_cast<size_t>(std::max<ssize_t>(got, 0)));
    }
    return z.avail_in >= k;
}

void GzipStream::Fail(bool truncated, const char* msg) {
    if (mMembers == 0) {
        mBroken = true;
        if (!mQuiet)
            wxLogWarning("Cannot read %s: %s gzip stream (%s)", mPath, truncated ? "truncated" : "damaged",
                         msg ? msg : "error");
        return;
    }
    // The members before are whole and checked; the data end where the
    // damage was found.
    mEnded = true;
    if (!mQuiet)
        wxLogWarning("Reading %s: the gzip member from byte %lld is %s (%s); the data end there, after "
                     "%d complete member(s)",
                     mPath, static_cast<long long>(mMemberEndOffset), truncated ? "cut short" : "damaged",
                     msg ? msg : "error", mMembers);
}

int64_t GzipStream::Read(void* dst, int64_t n) {
    if (mEnded || mBroken || n <= 0) return 0;
    z_stream& z = mZ->z;
    auto isMember = [&z] { return z.avail_in >= 2 && z.next_in[0] == 0x1f && z.next_in[1] == 0x8b; };
    if (!mStarted) {
        mStarted = true;
        Ensure(2);
        if (mReadError) {
            Fail(true, "read error");
            return 0;
        }
        mDirect = z.avail_in > 0 && !isMember();
    }
    unsigned char* out = static_cast<unsigned char*>(dst);
    int64_t total = 0;
    while (total < n && !mEnded && !mBroken) {
        if (mDirect) {
            // zlib's reader passes a file that is no gzip data through as it is.
            if (!Ensure(1)) {
                mEnded = true;
                break;
            }
            const size_t take = static_cast<size_t>(std::min<int64_t>(n - total, z.avail_in));
            std::memcpy(out + total, z.next_in, take);
            z.next_in += take;
            z.avail_in -= static_cast<uInt>(take);
            total += static_cast<int64_t>(take);
            continue;
        }
        if (!mInMember) {
            Ensure(2);
            if (z.avail_in == 0 && !mReadError) {
                mEnded = true;
                break;
            }
            if (!isMember()) {
                // Bytes after a member that begin no member are no data; zlib's
                // reader skips them without a word.
                mEnded = true;
                if (mMembers > 0 && !mQuiet) {
                    const off_t size = ::lseek(mFd, 0, SEEK_END);
                    wxLogWarning("Reading %s: the %lld bytes after its gzip data are no gzip member and are "
                                 "left out",
                                 mPath, static_cast<long long>(size - InputOffset()));
                }
                if (mMembers == 0) Fail(true, mReadError ? "read error" : "no gzip header");
                break;
            }
            const int r = mZ->initialised ? inflateReset(&z) : inflateInit2(&z, 15 + 16);
            if (r != Z_OK) {
                Fail(false, "no memory for the inflater");
                break;
            }
            mZ->initialised = true;
            mInMember = true;
        }
        Ensure(1);
        const uInt room = static_cast<uInt>(std::min<int64_t>(n - total, int64_t(1) << 30));
        z.next_out = out + total;
        z.avail_out = room;
        const int r = inflate(&z, Z_NO_FLUSH);
        total += room - z.avail_out;
        if (r == Z_STREAM_END) {
            mInMember = false;
            ++mMembers;
            mMemberEndOffset = InputOffset();
            continue;
        }
        if (r == Z_OK) continue;
        if (r == Z_BUF_ERROR && !(z.avail_in == 0 && mInEnd)) continue;
        Fail(r == Z_BUF_ERROR, mReadError ? "read error" : z.msg);
    }
    mProduced += total;
    return total;
}

GzipFileReader::~GzipFileReader() = default;

bool GzipFileReader::Open(const wxString& path, bool* missing) {
    mStream.reset();
    Platform::FileRefusal why = Platform::FileRefusal::NotRefused;
    const int fd = Platform::OpenRegularFileForReading(path, why);
    if (missing) *missing = why == Platform::FileRefusal::Missing;
    if (fd < 0) {
        if (why != Platform::FileRefusal::Missing)
            wxLogWarning("Cannot read %s: %s", path, Platform::DescribeFileRefusal(why));
        return false;
    }
    mStream = std::make_unique<GzipStream>(fd, path);
    return true;
}

int64_t GzipFileReader::Read(void* dst, int64_t n) {
    return mStream ? mStream->Read(dst, n) : 0;
}
