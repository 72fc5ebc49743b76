#include "core/clsfileloader.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/textfile.h>
#include <zlib.h>

#include "app/clsmaincontroller.h"
#include "misc/clsglobalobjects.h"
#include "platform/clsplatform.h"

namespace {

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

FilePtr OpenBinary(const wxString& path) {
    return FilePtr(std::fopen(path.utf8_str().data(), "rb"));
}

// Reads the whole plain file into a buffer of size+1 with a trailing zero.
bool ReadPlain(const wxString& path, std::vector<char>& data) {
    FilePtr f = OpenBinary(path);
    if (!f) return false;
    if (fseeko(f.get(), 0, SEEK_END) != 0) {
        wxLogWarning("Cannot read %s: seek failed", path);
        return false;
    }
    off_t len = ftello(f.get());
    if (len < 0 || static_cast<uint64_t>(len) > kMaxFileLoadBytes) {
        wxLogWarning("Cannot read %s: size %lld is out of range", path, static_cast<long long>(len));
        return false;
    }
    if (fseeko(f.get(), 0, SEEK_SET) != 0) {
        wxLogWarning("Cannot read %s: seek failed", path);
        return false;
    }
    data.assign(static_cast<size_t>(len) + 1, 0);
    size_t got = len ? std::fread(data.data(), 1, static_cast<size_t>(len), f.get()) : 0;
    if (got != static_cast<size_t>(len)) {
        wxLogWarning("Cannot read %s: short read (%zu of %lld bytes)", path, got,
                     static_cast<long long>(len));
        data.clear();
        return false;
    }
    return true;
}

// Reads a gzip file in blocks; maxBlocks < 0 reads everything.
bool ReadGzip(const wxString& path, size_t blockSize, unsigned bufSize, long long maxBlocks,
              std::vector<char>& data) {
    gzFile gz = gzopen(path.utf8_str().data(), "rb");
    if (!gz) return false;
    gzbuffer(gz, bufSize);
    std::vector<std::unique_ptr<char[]>> blocks;
    std::vector<size_t> sizes;
    uint64_t total = 0;
    bool ok = true;
    for (long long n = 0; maxBlocks < 0 || n < maxBlocks; ++n) {
        std::unique_ptr<char[]> block(new char[blockSize]);
        int got = gzread(gz, block.get(), static_cast<unsigned>(blockSize));
        if (got < 0) {
            int err = 0;
            const char* msg = gzerror(gz, &err);
            wxLogWarning("Cannot read %s: damaged gzip stream (%s)", path, msg ? msg : "error");
            ok = false;
            break;
        }
        if (got == 0) {
            int err = 0;
            const char* msg = gzerror(gz, &err);
            if (err != Z_OK && err != Z_STREAM_END) {
                wxLogWarning("Cannot read %s: damaged gzip stream (%s)", path, msg ? msg : "error");
                ok = false;
            }
            break;
        }
        total += static_cast<uint64_t>(got);
        if (total > kMaxFileLoadBytes) {
            wxLogWarning("Cannot read %s: decompressed size exceeds the limit", path);
            ok = false;
            break;
        }
        blocks.push_back(std::move(block));
        sizes.push_back(static_cast<size_t>(got));
        if (static_cast<size_t>(got) < blockSize) {
            // A partial block means the end was reached or the stream broke off.
            int err = 0;
            const char* msg = gzerror(gz, &err);
            if (err != Z_OK && err != Z_STREAM_END) {
                wxLogWarning("Cannot read %s: damaged gzip stream (%s)", path, msg ? msg : "error");
                ok = false;
                break;
            }
        }
    }
    int closeResult = gzclose(gz);
    // A whole read that stopped inside the stream is a truncated file.
    if (ok && maxBlocks < 0 && closeResult == Z_BUF_ERROR) {
        wxLogWarning("Cannot read %s: gzip stream is truncated", path);
        ok = false;
    }
    if (!ok) return false;
    data.assign(static_cast<size_t>(total) + 1, 0);
    size_t pos = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        std::memcpy(data.data() + pos, blocks[i].get(), sizes[i]);
        pos += sizes[i];
    }
    return true;
}

} // namespace

bool IsGzipName(const wxString& path) {
    return wxFileName(path).GetExt() == "gz";
}

bool LoadGzipTextFile(std::string& out, const wxString& path, int chunkLimit) {
    std::vector<char> data;
    long long maxBlocks = chunkLimit >= 0 ? static_cast<long long>(chunkLimit) + 1 : -1;
    if (!ReadGzip(path, 524288, 524288, maxBlocks, data)) return false;
    out.assign(data.data(), data.size());
    return true;
}

bool LoadGzipFileBuffer(std::unique_ptr<char[]>& out, const wxString& path, uint64_t& length) {
    std::vector<char> data;
    if (!ReadGzip(path, 8192, 8192, -1, data)) return false;
    out.reset(new char[data.size()]);
    std::memcpy(out.get(), data.data(), data.size());
    length = data.size();
    return true;
}

bool LoadTextFile(std::string& out, wxString path, int chunkLimit) {
    if (IsGzipName(path)) return LoadGzipTextFile(out, path, chunkLimit);
    std::vector<char> data;
    if (!ReadPlain(path, data)) return false;
    out.assign(data.data(), data.size());
    return true;
}

bool LoadFileBuffer(std::unique_ptr<char[]>& out, wxString path, uint64_t& length) {
    if (IsGzipName(path)) return LoadGzipFileBuffer(out, path, length);
    std::vector<char> data;
    if (!ReadPlain(path, data)) return false;
    out.reset(new char[data.size()]);
    std::memcpy(out.get(), data.data(), data.size());
    length = data.size();
    return true;
}

bool ReadTextFile(wxString path, wxString& out, bool relative) {
    if (relative) {
        wxString dir = gMainController ? gMainController->mExeDir : Platform::GetExecutableDir();
        path = dir + "/" + path;
    }
    if (!wxFileName::FileExists(path)) return false;
    wxTextFile file;
    if (!file.Open(path, wxConvAuto()) && !file.Open(path, wxConvLibc)) return false;
    for (size_t i = 0; i < file.GetLineCount(); ++i)
        out << file.GetLine(i) << "\n";
    out << "\n";
    return true;
}

std::unique_ptr<char[]> ReadBinaryFile(wxString path, int32_t& length) {
    FilePtr f = OpenBinary(path);
    if (!f) return nullptr;
    if (fseeko(f.get(), 0, SEEK_END) != 0) return nullptr;
    off_t len = ftello(f.get());
    if (len < 0 || len > 0x7ffffffeLL) {
        wxLogWarning("Cannot read %s: file too large", path);
        return nullptr;
    }
    fseeko(f.get(), 0, SEEK_SET);
    std::unique_ptr<char[]> buf(new char[static_cast<size_t>(len) + 1]);
    size_t got = len ? std::fread(buf.get(), 1, static_cast<size_t>(len), f.get()) : 0;
    if (got != static_cast<size_t>(len)) {
        wxLogWarning("Cannot read %s: short read", path);
        return nullptr;
    }
    buf[static_cast<size_t>(len)] = 0;
    length = static_cast<int32_t>(len);
    return buf;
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
        wxLogError("Cannot save %s: %s; the previous file is unchanged", path, reason);
    else
        wxLogError("Cannot save %s: %s; no file was written", path, reason);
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
        wxLogWarning("Saved %s, but its folder could not be flushed to the disk (%s)", path,
                     wxString::FromUTF8(Platform::ErrorText(err)));
    return true;
}

bool WriteFileAtomically(const wxString& path, const std::string& bytes) {
    return WriteFileAtomically(path,
                               [&bytes](const SaveSink& sink) { return sink(bytes.data(), bytes.size()); });
}
