#include "core/clsgzipfilereader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <libdeflate.h>
#include <wx/log.h>
#include <zlib.h>

#include "core/clsrecordtext.h"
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

// Whether a note about the open file fd has not been told yet. A reader that
// reads a file twice (a probe, then the read) and several readers of one
// file tell a note once; a file that changed is a new file. The oldest notes
// are forgotten first.
bool FirstTelling(int fd, const wxString& text) {
    std::string key = text.utf8_string();
    struct stat st {};
    if (::fstat(fd, &st) == 0) {
        key += '\n';
        for (long long v :
             {static_cast<long long>(st.st_dev), static_cast<long long>(st.st_ino),
              static_cast<long long>(st.st_size), static_cast<long long>(st.st_mtim.tv_sec),
              static_cast<long long>(st.st_mtim.tv_nsec), static_cast<long long>(st.st_ctim.tv_sec),
              static_cast<long long>(st.st_ctim.tv_nsec)})
            key += std::to_string(v) + ' ';
    }
    static std::mutex lock;
    static std::deque<std::string> told;
    const std::lock_guard<std::mutex> hold(lock);
    if (std::find(told.begin(), told.end(), key) != told.end()) return false;
    told.push_back(std::move(key));
    if (told.size() > 256) told.pop_front();
    return true;
}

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
            got = ::read(mFd, mIn.get() + left, std::min(mReadBytes, kInputBytes - left));
        } while (got < 0 && errno == EINTR);
        // A reader that wants a header reads a little; one that reads on
        // soon reads in large blocks.
        mReadBytes = std::min(kInputBytes, 2 * mReadBytes);
        if (got <= 0) {
            mInEnd = true;
            mReadError = got < 0;
        }
        z.next_in = mIn.get();
        z.avail_in = static_cast<uInt>(left + static_cast<size_t>(std::max<ssize_t>(got, 0)));
    }
    return z.avail_in >= k;
}

void GzipStream::AcceptHeaderChecksum() {
    // The header checksum covers the member's header only (its name, comment
    // and time), never its data, which their own checksum guards; the whole
    // file inflater passes over it. A header whose checksum does not match is
    // told, and the member read as those readers read it: the checksum zlib
    // is handed is the one the header's bytes give. A header too long for the
    // input buffer is left to zlib.
    z_stream& z = mZ->z;
    if (!Ensure(10) || !(z.next_in[3] & 0x02)) return;
    const unsigned char flags = z.next_in[3];
    size_t at = 10;
    if (flags & 0x04) {
        if (!Ensure(at + 2)) return;
        at += 2 + (size_t(z.next_in[at]) | size_t(z.next_in[at + 1]) << 8);
    }
    for (const unsigned char text : {0x08, 0x10}) { // a name, a comment: zero-terminated
        if (!(flags & text)) continue;
        for (;;) {
            if (at >= kInputBytes || !Ensure(at + 1)) return;
            if (z.next_in[at++] == 0) break;
        }
    }
    if (at + 2 > kInputBytes || !Ensure(at + 2)) return;
    const unsigned computed = static_cast<unsigned>(crc32(0L, z.next_in, static_cast<uInt>(at)) & 0xFFFF);
    const unsigned stored = unsigned(z.next_in[at]) | unsigned(z.next_in[at + 1]) << 8;
    if (stored == computed) return;
    TellNote(wxString::Format("Reading %s: the header checksum of the gzip member from byte %lld does not "
                              "match its header; its data are read, checked by their own checksum",
                              RecordText::Path(mPath), static_cast<long long>(InputOffset())));
    z.next_in[at] = static_cast<unsigned char>(computed & 0xFF);
    z.next_in[at + 1] = static_cast<unsigned char>(computed >> 8);
}

void GzipStream::TellNote(const wxString& text) {
    if (!mQuiet && FirstTelling(mFd, text)) wxLogWarning("%s", text);
}

void GzipStream::Fail(bool truncated, const char* msg, bool ofTheData) {
    // zlib names no reason for data that stop early.
    if (!msg) msg = truncated ? "unexpected end of file" : "error";
    if (mMembers == 0) {
        mBroken = true;
        mDamaged = ofTheData;
        mFailure = wxString::Format("%s gzip stream (%s)", truncated ? "truncated" : "damaged", msg);
        if (!mQuiet && mTellFailure) wxLogWarning("Cannot read %s: %s", RecordText::Path(mPath), mFailure);
        return;
    }
    // The members before are whole and checked; the data end where the
    // damage was found.
    mEnded = true;
    TellNote(
        wxString::Format("Reading %s: the gzip member from byte %lld is %s (%s); the data end there, after "
                         "%d complete member(s)",
                         RecordText::Path(mPath), static_cast<long long>(mMemberEndOffset),
                         truncated ? "cut short" : "damaged", msg, mMembers));
}

int64_t GzipStream::Read(void* dst, int64_t n) {
    if (mEnded || mBroken || n <= 0) return 0;
    z_stream& z = mZ->z;
    auto isMember = [&z] { return z.avail_in >= 2 && z.next_in[0] == 0x1f && z.next_in[1] == 0x8b; };
    if (!mStarted) {
        mStarted = true;
        Ensure(2);
        if (mReadError) {
            Fail(true, "read error", false);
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
                    struct stat st {};
                    const long long size = ::fstat(mFd, &st) == 0 ? static_cast<long long>(st.st_size) : 0;
                    TellNote(wxString::Format(
                        "Reading %s: the %lld bytes after its gzip data are no gzip member and are left out",
                        RecordText::Path(mPath), size - static_cast<long long>(InputOffset())));
                }
                if (mMembers == 0) Fail(true, mReadError ? "read error" : "no gzip header", !mReadError);
                break;
            }
            AcceptHeaderChecksum();
            const int r = mZ->initialised ? inflateReset(&z) : inflateInit2(&z, 15 + 16);
            if (r != Z_OK) {
                Fail(false, "no memory for the inflater", false);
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
        if (r == Z_DATA_ERROR && z.msg && std::strcmp(z.msg, "incorrect length check") == 0) {
            // zlib checks the data against their checksum before it reads the
            // stated size, the member's last four bytes: the data are whole,
            // only the size is misstated.
            unsigned char t[4] = {};
            const int64_t end = InputOffset();
            const bool known = end >= 4 && ::pread(mFd, t, 4, static_cast<off_t>(end - 4)) == 4;
            const unsigned long stated = static_cast<unsigned long>(t[0] | t[1] << 8 | t[2] << 16) |
                                         static_cast<unsigned long>(t[3]) << 24;
            TellNote(
                wxString::Format("Reading %s: the gzip member from byte %lld states %s bytes of data but "
                                 "holds %llu, which agree with their checksum; they are read as they are",
                                 RecordText::Path(mPath), static_cast<long long>(mMemberEndOffset),
                                 known ? wxString::Format("%lu", stated) : wxString("another number of"),
                                 static_cast<unsigned long long>(z.total_out)));
            mInMember = false;
            ++mMembers;
            mMemberEndOffset = end;
            continue;
        }
        Fail(r == Z_BUF_ERROR, mReadError ? "read error" : z.msg, !mReadError && r != Z_MEM_ERROR);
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
            wxLogWarning("Cannot read %s: %s", RecordText::Path(path), Platform::DescribeFileRefusal(why));
        return false;
    }
    mStream = std::make_unique<GzipStream>(fd, path);
    return true;
}

int64_t GzipFileReader::Read(void* dst, int64_t n) {
    return mStream ? mStream->Read(dst, n) : 0;
}
