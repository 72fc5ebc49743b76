#include "core/clsfileloader.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/textfile.h>
#include <zlib.h>

#include "core/clsapphooks.h"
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
        path = Platform::JoinPath(AppHooks::GetResourceDir(), path);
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

bool WriteFileAtomically(const wxString& path, const std::string& bytes) {
    bool ok = false;
    {
        wxLogNull quiet; // the library's messages would name the temporary file
        wxTempFile out;
        ok = out.Open(path);
        if (ok && !bytes.empty()) ok = out.Write(bytes.data(), bytes.size());
        if (ok) ok = out.Flush();
        if (ok) ok = out.Commit();
        if (!ok) out.Discard();
    }
    if (!ok)
        wxLogError("Cannot save %s: the file could not be written in full; the previous file is unchanged",
                   path);
    return ok;
}
