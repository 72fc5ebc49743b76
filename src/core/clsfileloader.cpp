#include "core/clsfileloader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include <unistd.h>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/textfile.h>
#include <zlib.h>

#include "core/clsapphooks.h"
#include "core/clsgzipfilereader.h"
#include "core/clsmemoryaccount.h"
#include "core/clsrecordtext.h"
#include "platform/clsfileaccess.h"
#include "platform/clsplatform.h"

namespace {

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

constexpr uint64_t kNoLineLimit = ~0ULL;

// Only regular files are read: a FIFO or device would block or never end, a
// folder reads as nothing. A missing file is left to the caller to report.
int OpenForReading(const wxString& path, bool* missing = nullptr) {
    Platform::FileRefusal why = Platform::FileRefusal::NotRefused;
    const int fd = Platform::OpenRegularFileForReading(path, why);
    if (missing) *missing = why == Platform::FileRefusal::Missing;
    if (fd < 0 && why != Platform::FileRefusal::Missing)
        wxLogWarning("Cannot read %s: %s", RecordText::Path(path), Platform::DescribeFileRefusal(why));
    return fd;
}

FilePtr OpenBinary(const wxString& path) {
    return FilePtr(OpenFileForReading(path));
}

// The bytes read so far in one allocation that grows by doubling, with room
// for the trailing zero the callers expect. The buffer of a data file charges
// each allocation to the program's memory account before it is made (while
// the bytes move to a larger one, both are charged); a refusal allocates
// nothing. The buffer of one of the program's own files is not charged.
class ByteBuffer {
public:
    explicit ByteBuffer(bool chargedAsData) : mCharged(chargedAsData) {}
    // Free room of at least n bytes after the data; null when the account
    // refused it or the system had no memory for it (RefusedBytes tells how
    // much was asked for, AccountRefused which of the two). force takes the
    // room whatever the account says.
    char* Room(size_t n, bool force = false) {
        if (mCapacity - mSize < n) {
            size_t cap = std::max<size_t>(std::min(mCapacity * 2, mCeiling), mSize + n);
            mAccountRefused = false;
            if (mCharged && force) {
                mCharge.AddAnyway(static_cast<int64_t>(cap));
            } else if (mCharged && !mCharge.Add(static_cast<int64_t>(cap))) {
                mRefused = static_cast<int64_t>(cap);
                mAccountRefused = true;
                return nullptr;
            }
            std::unique_ptr<char[]> grown(force ? new char[cap] : new (std::nothrow) char[cap]);
            if (!grown) {
                mCharge.ShrinkTo(static_cast<int64_t>(mCapacity));
                mRefused = static_cast<int64_t>(cap);
                return nullptr;
            }
            // A fresh buffer of hundreds of megabytes costs more in its
            // first page faults than reading into it.
            Platform::AdviseHugePages(grown.get(), cap);
            if (mSize) std::memcpy(grown.get(), mData.get(), mSize);
            mData = std::move(grown);
            mCapacity = cap;
            mCharge.ShrinkTo(static_cast<int64_t>(cap));
        }
        return mData.get() + mSize;
    }
    // Doubling stops here: a read that is refused at its limit never holds
    // twice the limit.
    void SetCeiling(uint64_t bytes) { mCeiling = static_cast<size_t>(std::min<uint64_t>(bytes, SIZE_MAX)); }
    void Grow(size_t n) { mSize += n; }
    size_t Size() const { return mSize; }
    const char* Data() const { return mData.get(); }
    int64_t RefusedBytes() const { return mRefused; }
    bool AccountRefused() const { return mAccountRefused; }
    bool Charged() const { return mCharged; }
    // Lets the memory go: nothing read is kept.
    void Clear() {
        mData.reset();
        mSize = mCapacity = 0;
        mCharge.Reset();
    }
    // Appends the zero and hands the buffer over; length counts the zero.
    // The charge goes to `held` when given, else it ends here.
    std::unique_ptr<char[]> Finish(uint64_t& length, MemoryAccount::Charge* held) {
        // The whole reads made room for the zero; only an empty or a cut
        // read may need it, a byte or a piece.
        *Room(1, true) = 0;
        length = mSize + 1;
        mSize = mCapacity = 0;
        if (held)
            *held = std::move(mCharge);
        else
            mCharge.Reset();
        return std::move(mData);
    }

private:
    std::unique_ptr<char[]> mData;
    size_t mSize = 0;
    size_t mCapacity = 0;
    size_t mCeiling = SIZE_MAX;
    int64_t mRefused = 0;
    bool mAccountRefused = false;
    const bool mCharged;
    MemoryAccount::Charge mCharge;
};

// Follows line lengths across the pieces of a text as they arrive.
class LineLengthGuard {
public:
    explicit LineLengthGuard(uint64_t limit) : mLimit(limit) {}
    // False as soon as one line is longer than the limit. Lines are not
    // walked one by one: the line in progress may take `room` more bytes, so
    // a line feed must stand among the next room + 1 of them, and the last
    // one there starts the next such stretch. A text of short lines costs one
    // short backward search per stretch.
    bool Feed(const char* p, size_t n) {
        if (mLimit == kNoLineLimit) return true;
        const char* end = p + n;
        for (;;) {
            const uint64_t room = mLimit - mCurrent;
            const uint64_t left = static_cast<uint64_t>(end - p);
            if (left <= room) {
                const void* nl = left ? ::memrchr(p, '\n', static_cast<size_t>(left)) : nullptr;
                mCurrent =
                    nl ? static_cast<uint64_t>(end - (static_cast<const char*>(nl) + 1)) : mCurrent + left;
                return true;
            }
            const void* nl = ::memrchr(p, '\n', static_cast<size_t>(room + 1));
            if (!nl) return false;
            mCurrent = 0;
            p = static_cast<const char*>(nl) + 1;
        }
    }

private:
    uint64_t mLimit;
    uint64_t mCurrent = 0;
};

wxString SizeText(uint64_t bytes) {
    const auto n = static_cast<unsigned long long>(bytes);
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return wxString::Format("%llu MiB", n >> 20);
    return wxString::Format("%llu bytes", n);
}

// Set by the records of a load refused for its size, on the loading thread.
thread_local bool tRefusedForSize = false;
// Set when a load found the file's gzip stream damaged, on the loading thread.
thread_local bool tFoundDamaged = false;

void LogTooLarge(const wxString& path, const TextLoadLimits& limits, uint64_t bytes) {
    tRefusedForSize = true;
    if (limits.memoryBound)
        wxLogWarning("Cannot read %s: %s", RecordText::Path(path),
                     MemoryAccount::RefusalText("its data", static_cast<int64_t>(bytes)));
    else
        wxLogWarning("Cannot read %s: it holds more than %s, more than such a file can sensibly hold",
                     RecordText::Path(path), SizeText(limits.maxBytes));
}

void LogRefused(const wxString& path, int64_t bytes) {
    tRefusedForSize = true;
    wxLogWarning("Cannot read %s: %s", RecordText::Path(path),
                 MemoryAccount::RefusalText("reading it", bytes));
}

// Why a buffer had no room: the account refused it, or the system had no
// memory for it.
void LogNoRoom(const wxString& path, const ByteBuffer& buf) {
    if (buf.AccountRefused()) {
        LogRefused(path, buf.RefusedBytes());
        return;
    }
    wxLogWarning("Cannot read %s: the system has no memory for the %lld MB reading it needs", path,
                 static_cast<long long>((buf.RefusedBytes() + 1048575) / 1048576));
}

void LogLineTooLong(const wxString& path, const TextLoadLimits& limits) {
    wxLogWarning("Cannot read %s: a line is longer than %s; the file is damaged or of another kind",
                 RecordText::Path(path), SizeText(limits.maxLineBytes));
}

// Reads a whole plain file into buf.
bool ReadPlain(const wxString& path, const TextLoadLimits& limits, ByteBuffer& buf) {
    FilePtr f = OpenBinary(path);
    if (!f) return false;
    if (fseeko(f.get(), 0, SEEK_END) != 0) {
        wxLogWarning("Cannot read %s: seek failed", RecordText::Path(path));
        return false;
    }
    off_t len = ftello(f.get());
    if (len < 0) {
        wxLogWarning("Cannot read %s: size %lld is out of range", RecordText::Path(path),
                     static_cast<long long>(len));
        return false;
    }
    if (static_cast<uint64_t>(len) > limits.maxBytes) {
        LogTooLarge(path, limits, static_cast<uint64_t>(len));
        return false;
    }
    if (fseeko(f.get(), 0, SEEK_SET) != 0) {
        wxLogWarning("Cannot read %s: seek failed", RecordText::Path(path));
        return false;
    }
    const size_t want = static_cast<size_t>(len);
    char* dst = buf.Room(want + 1);
    if (!dst) {
        LogNoRoom(path, buf);
        return false;
    }
    size_t got = want ? std::fread(dst, 1, want, f.get()) : 0;
    if (got != want) {
        wxLogWarning("Cannot read %s: short read (%zu of %lld bytes)", RecordText::Path(path), got,
                     static_cast<long long>(len));
        return false;
    }
    LineLengthGuard lines(limits.maxLineBytes);
    if (!lines.Feed(dst, got)) {
        LogLineTooLong(path, limits);
        return false;
    }
    buf.Grow(got);
    return true;
}

// Inflates a whole single-member gzip file in one call, two to three times as
// fast as the streaming inflater. Only when the size its trailer states fits the limit
// and what the compressed bytes can give: the output buffer is made for exactly
// that size, and the inflater checks the stated size and the checksum against
// what it unpacked. Taken: the file is fully in buf (true) or refused with its
// log record (false). Not taken (a multi-member file, a stated size that is not
// the real one, damaged data, a read error, no room in the memory account):
// nothing is logged and buf is left empty, holding no memory, for the
// streaming read to read or refuse the file.
enum class WholeGzip { Read, Refused, NotTaken };
WholeGzip ReadGzipWhole(int fd, const wxString& path, const TextLoadLimits& limits, ByteBuffer& buf) {
    // Deflate grows incompressible data by a few bytes per 16 KiB block: a
    // file this much larger than the limit cannot unfold to within it.
    GzipWholeFile file;
    if (!file.Load(fd, limits.maxBytes + limits.maxBytes / 256 + 4096, buf.Charged()))
        return WholeGzip::NotTaken;
    // The stated size is the true one modulo 2^32; a larger true size fails
    // the inflater's size check and takes the streaming read.
    const uint64_t stated = file.StatedSize();
    if (stated > file.CompressedSize() * 1032u || stated > limits.maxBytes) return WholeGzip::NotTaken;
    char* dst = buf.Room(static_cast<size_t>(stated) + 1);
    if (!dst) return WholeGzip::NotTaken;
    if (!file.InflateExactly(dst, static_cast<size_t>(stated))) {
        // What the stated size made is no use to the streaming read, which
        // learns the true size first: it goes before that read begins.
        buf.Clear();
        return WholeGzip::NotTaken;
    }
    LineLengthGuard lines(limits.maxLineBytes);
    if (!lines.Feed(dst, static_cast<size_t>(stated))) {
        LogLineTooLong(path, limits);
        return WholeGzip::Refused;
    }
    buf.Grow(static_cast<size_t>(stated));
    return WholeGzip::Read;
}

// Decompresses a gzip file into buf in pieces of chunk bytes; maxChunks < 0
// reads everything, otherwise only that many pieces of the head. A whole
// read whose size the file does not state truly first measures the data
// (stopping at the limits, holding nothing but a piece), then makes the
// buffer once at that size and inflates again into it: the buffer never
// grows, and a file that unfolds beyond the limit takes no memory at all.
bool ReadGzip(const wxString& path, size_t chunk, long long maxChunks, const TextLoadLimits& limits,
              ByteBuffer& buf) {
    const int fd = OpenForReading(path);
    if (fd < 0) return false;
    if (maxChunks >= 0) {
        GzipStream in(fd, path);
        buf.SetCeiling(limits.maxBytes + chunk + 1);
        LineLengthGuard lines(limits.maxLineBytes);
        for (long long n = 0; n < maxChunks; ++n) {
            char* dst = buf.Room(chunk);
            if (!dst) {
                LogNoRoom(path, buf);
                return false;
            }
            const int64_t got = in.Read(dst, static_cast<int64_t>(chunk));
            if (in.Broken()) {
                tFoundDamaged = in.Damaged();
                return false;
            }
            if (buf.Size() + static_cast<uint64_t>(got) > limits.maxBytes) {
                LogTooLarge(path, limits, buf.Size() + static_cast<uint64_t>(got));
                return false;
            }
            if (!lines.Feed(dst, static_cast<size_t>(got))) {
                LogLineTooLong(path, limits);
                return false;
            }
            buf.Grow(static_cast<size_t>(got));
            if (static_cast<size_t>(got) < chunk) break;
        }
        return true;
    }
    const WholeGzip whole = ReadGzipWhole(fd, path, limits, buf);
    if (whole != WholeGzip::NotTaken) {
        ::close(fd);
        return whole == WholeGzip::Read;
    }
    uint64_t total = 0;
    {
        const int again = ::dup(fd);
        if (again < 0 || ::lseek(again, 0, SEEK_SET) != 0) {
            if (again >= 0) ::close(again);
            ::close(fd);
            wxLogWarning("Cannot read %s: seek failed", RecordText::Path(path));
            return false;
        }
        GzipStream in(again, path);
        std::unique_ptr<char[]> piece(new char[chunk]);
        LineLengthGuard lines(limits.maxLineBytes);
        // Only data are held to the account's room.
        const int64_t room =
            buf.Charged() ? MemoryAccount::LimitBytes() - MemoryAccount::HeldBytes() : INT64_MAX;
        for (;;) {
            const int64_t got = in.Read(piece.get(), static_cast<int64_t>(chunk));
            if (in.Broken()) {
                tFoundDamaged = in.Damaged();
                ::close(fd);
                return false;
            }
            if (got <= 0) break;
            total += static_cast<uint64_t>(got);
            if (total > limits.maxBytes) {
                ::close(fd);
                LogTooLarge(path, limits, total);
                return false;
            }
            if (static_cast<int64_t>(total) + 1 > room) {
                ::close(fd);
                LogRefused(path, static_cast<int64_t>(total) + 1);
                return false;
            }
            if (!lines.Feed(piece.get(), static_cast<size_t>(got))) {
                ::close(fd);
                LogLineTooLong(path, limits);
                return false;
            }
        }
    }
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        wxLogWarning("Cannot read %s: seek failed", RecordText::Path(path));
        return false;
    }
    char* dst = buf.Room(static_cast<size_t>(total) + 1);
    if (!dst) {
        ::close(fd);
        LogNoRoom(path, buf);
        return false;
    }
    // Measured already: this pass tells nothing again.
    GzipStream in(fd, path, true);
    const int64_t got = in.Read(dst, static_cast<int64_t>(total));
    if (in.Broken() || got != static_cast<int64_t>(total)) {
        wxLogWarning("Cannot read %s: it changed while it was read", RecordText::Path(path));
        return false;
    }
    buf.Grow(static_cast<size_t>(total));
    return true;
}

bool LoadBuffer(std::unique_ptr<char[]>& out, const wxString& path, uint64_t& length,
                const TextLoadLimits& limits, MemoryAccount::Charge* held) {
    ByteBuffer buf(limits.chargedAsData);
    const bool ok = IsGzipName(path) ? ReadGzip(path, 8192, -1, limits, buf) : ReadPlain(path, limits, buf);
    if (!ok) return false;
    out = buf.Finish(length, held);
    return true;
}

// The bytes of buf as a text ending in a zero, the copy charged while both
// are held; the charge of the text goes to `held` when given.
bool ToText(std::string& out, const wxString& path, const ByteBuffer& buf, MemoryAccount::Charge* held) {
    MemoryAccount::Charge charge;
    if (!charge.Add(static_cast<int64_t>(buf.Size()) + 1)) {
        LogRefused(path, static_cast<int64_t>(buf.Size()) + 1);
        return false;
    }
    out.reserve(buf.Size() + 1);
    out.assign(buf.Data(), buf.Size());
    out.push_back('\0');
    if (held) *held = std::move(charge);
    return true;
}

} // namespace

std::FILE* OpenFileForReading(const wxString& path, bool* missing) {
    const int fd = OpenForReading(path, missing);
    if (fd < 0) return nullptr;
    FILE* f = ::fdopen(fd, "rb");
    if (!f) ::close(fd);
    return f;
}

bool IsGzipName(const wxString& path) {
    return wxFileName(path).GetExt() == "gz";
}

TextLoadLimits DataFileLimits(bool text) {
    // A step bigger than all the data the program may hold is never shown;
    // refusing it there keeps a small gzip file from unfolding without end.
    const uint64_t memory = static_cast<uint64_t>(MemoryAccount::LimitBytes());
    TextLoadLimits limits{std::min(memory, kMaxFileLoadBytes), text ? kDataLineBytes : kNoLineLimit};
    limits.memoryBound = memory <= kMaxFileLoadBytes;
    limits.chargedAsData = true;
    return limits;
}

bool LoadGzipTextFile(std::string& out, const wxString& path, int chunkLimit) {
    const TextLoadLimits limits = DataFileLimits(true);
    ByteBuffer buf(limits.chargedAsData);
    long long maxChunks = chunkLimit >= 0 ? static_cast<long long>(chunkLimit) + 1 : -1;
    if (!ReadGzip(path, 524288, maxChunks, limits, buf)) return false;
    // The text is the copy kept: the buffer goes before the copy is charged.
    return ToText(out, path, buf, nullptr);
}

bool LoadGzipFileBuffer(std::unique_ptr<char[]>& out, const wxString& path, uint64_t& length) {
    const TextLoadLimits limits = DataFileLimits(false);
    ByteBuffer buf(limits.chargedAsData);
    if (!ReadGzip(path, 8192, -1, limits, buf)) return false;
    out = buf.Finish(length, nullptr);
    return true;
}

bool LoadTextFile(std::string& out, wxString path, int chunkLimit) {
    if (IsGzipName(path)) return LoadGzipTextFile(out, path, chunkLimit);
    const TextLoadLimits limits = DataFileLimits(true);
    ByteBuffer buf(limits.chargedAsData);
    if (!ReadPlain(path, limits, buf)) return false;
    return ToText(out, path, buf, nullptr);
}

bool LoadFileBuffer(std::unique_ptr<char[]>& out, wxString path, uint64_t& length,
                    MemoryAccount::Charge* held) {
    return LoadBuffer(out, path, length, DataFileLimits(false), held);
}

bool LoadTextBuffer(std::unique_ptr<char[]>& out, const wxString& path, uint64_t& length,
                    const TextLoadLimits& limits, MemoryAccount::Charge* held, bool* refused, bool* damaged) {
    tRefusedForSize = false;
    tFoundDamaged = false;
    const bool ok = LoadBuffer(out, path, length, limits, held);
    if (refused) *refused = !ok && tRefusedForSize;
    if (damaged) *damaged = !ok && tFoundDamaged;
    return ok;
}

bool ReadTextFile(wxString path, wxString& out, bool relative) {
    if (relative) {
        path = Platform::JoinPath(AppHooks::GetResourceDir(), path);
    }
    // A missing file is the caller's to report.
    ByteBuffer buf(kProjectTextLimits.chargedAsData);
    if (!ReadPlain(path, kProjectTextLimits, buf)) return false;
    const char* data = buf.Data();
    size_t size = buf.Size();
    // UTF-8 with or without its mark; anything else is taken byte for byte.
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0) {
        data += 3;
        size -= 3;
    }
    wxString text = wxString::FromUTF8(data, size);
    if (text.empty() && size) text = wxString::From8BitData(data, size);
    // Each line (ended by LF, CR LF or CR, the last one perhaps by nothing)
    // followed by LF, then one more LF.
    size_t start = 0;
    while (start < text.length()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == wxString::npos) end = text.length();
        out << text.substr(start, end - start) << "\n";
        if (end < text.length() && text[end] == '\r' && end + 1 < text.length() && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    out << "\n";
    return true;
}

std::unique_ptr<char[]> ReadBinaryFile(wxString path, int32_t& length) {
    TextLoadLimits limits = DataFileLimits(false);
    // Its length is told in 32 bits.
    constexpr uint64_t kMaxLength = 0x7ffffffe;
    if (limits.maxBytes > kMaxLength) {
        limits.maxBytes = kMaxLength;
        limits.memoryBound = false;
    }
    ByteBuffer buf(limits.chargedAsData);
    if (!ReadPlain(path, limits, buf)) return nullptr;
    uint64_t withZero = 0;
    std::unique_ptr<char[]> bytes = buf.Finish(withZero, nullptr);
    length = static_cast<int32_t>(withZero - 1);
    return bytes;
}

namespace {

// Owns the new file of a save until it has replaced the target: on any early
// return it is closed and removed, and the target is never touched.
class PendingFile {
public:
    PendingFile(int fd, std::string path) : mFd(fd), mPath(std::move(path)) {}
    ~PendingFile() {
        if (mFd >= 0) Platform::CloseFile(mFd);
        if (!mPath.empty()) Platform::RemoveFile(mPath);
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    int Fd() const { return mFd; }
    const std::string& Path() const { return mPath; }
    int Close() {
        const int err = Platform::CloseFile(mFd);
        mFd = -1;
        return err;
    }
    // The file now stands under the target's name.
    void Release() { mPath.clear(); }

private:
    int mFd;
    std::string mPath;
};

// Gathers small writes into blocks; keeps the first error.
class BufferedSink {
public:
    explicit BufferedSink(int fd) : mFd(fd) { mBuffer.reserve(kBlock); }
    bool Put(const void* data, size_t size) {
        if (mError) return false;
        if (mBuffer.size() + size > kBlock && !Flush()) return false;
        if (size >= kBlock) {
            mError = Platform::WriteAll(mFd, data, size);
            return mError == 0;
        }
        const char* p = static_cast<const char*>(data);
        mBuffer.insert(mBuffer.end(), p, p + size);
        return true;
    }
    bool Flush() {
        if (!mError && !mBuffer.empty()) mError = Platform::WriteAll(mFd, mBuffer.data(), mBuffer.size());
        mBuffer.clear();
        return mError == 0;
    }
    int Error() const { return mError; }

private:
    static constexpr size_t kBlock = 1u << 16;
    int mFd;
    int mError = 0;
    std::vector<char> mBuffer;
};

void ReportSaveFailure(const wxString& path, const wxString& what, int err, bool hadFile) {
    wxString reason = what;
    if (err) reason << " (" << wxString::FromUTF8(Platform::ErrorText(err)) << ")";
    // Only a file that was there can be promised unchanged.
    if (hadFile)
        wxLogError("Cannot save %s: %s; the previous file is unchanged", RecordText::Path(path), reason);
    else
        wxLogError("Cannot save %s: %s; no file was written", RecordText::Path(path), reason);
}

} // namespace

bool WriteFileAtomically(const wxString& path, const SaveWriter& writer) {
    std::string target;
    if (const int err = Platform::ResolveLinks(path.utf8_string(), target)) {
        ReportSaveFailure(path, "the link to the file cannot be followed", err, false);
        return false;
    }
    Platform::FileFacts old;
    if (const int err = Platform::InspectPath(target, old)) {
        ReportSaveFailure(path, "the file cannot be examined", err, false);
        return false;
    }
    if (old.exists && !old.regular) {
        ReportSaveFailure(path, "it is not a regular file", 0, false);
        return false;
    }
    int fd = -1;
    std::string tempPath;
    if (const int err = Platform::CreateFileBeside(target, fd, tempPath)) {
        ReportSaveFailure(path, "a new file cannot be created in its folder", err, old.exists);
        return false;
    }
    PendingFile pending(fd, tempPath);
    if (old.exists) {
        if (const int err = Platform::SetFileMode(pending.Fd(), old.mode)) {
            ReportSaveFailure(path, "the file's permissions cannot be kept", err, true);
            return false;
        }
    }
    BufferedSink sink(pending.Fd());
    const bool produced = writer([&sink](const void* data, size_t size) { return sink.Put(data, size); });
    if (!sink.Flush()) {
        ReportSaveFailure(path, "the file could not be written in full", sink.Error(), old.exists);
        return false;
    }
    if (!produced) {
        ReportSaveFailure(path, "its content could not be produced", 0, old.exists);
        return false;
    }
    if (const int err = Platform::SyncFile(pending.Fd())) {
        ReportSaveFailure(path, "the file could not be flushed to the disk", err, old.exists);
        return false;
    }
    if (const int err = pending.Close()) {
        ReportSaveFailure(path, "the file could not be closed", err, old.exists);
        return false;
    }
    if (const int err = Platform::RenameFile(pending.Path(), target)) {
        ReportSaveFailure(path, "the new file could not replace the old one", err, old.exists);
        return false;
    }
    pending.Release();
    // The new content is in place; only its durability across a power cut is in doubt.
    if (const int err = Platform::SyncFolderOf(target))
        wxLogWarning("Saved %s, but its folder could not be flushed to the disk (%s)", RecordText::Path(path),
                     wxString::FromUTF8(Platform::ErrorText(err)));
    return true;
}

bool WriteFileAtomically(const wxString& path, const std::string& bytes) {
    return WriteFileAtomically(path,
                               [&bytes](const SaveSink& sink) { return sink(bytes.data(), bytes.size()); });
}
