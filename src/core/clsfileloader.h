#pragma once
// Whole-file loaders. Plain files are read in one piece; names ending in ".gz"
// are decompressed. A missing file, short read, read error or damaged gzip
// stream is a failed load with a log record; nothing partial is returned.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <wx/string.h>

// Decompressed data beyond this is refused (a gzip bomb or an absurd file).
constexpr uint64_t kMaxFileLoadBytes = 8ULL << 30;

bool LoadTextFile(std::string& out, wxString path, int chunkLimit = -1);
bool LoadFileBuffer(std::unique_ptr<char[]>& out, wxString path, uint64_t& length);
bool ReadTextFile(wxString path, wxString& out, bool relative);
std::unique_ptr<char[]> ReadBinaryFile(wxString path, int32_t& length);
bool LoadGzipTextFile(std::string& out, const wxString& path, int chunkLimit);
bool LoadGzipFileBuffer(std::unique_ptr<char[]>& out, const wxString& path, uint64_t& length);

// True when the file name's extension is exactly "gz".
bool IsGzipName(const wxString& path);

// Saving: the bytes go to a new file beside the target, which is synced and
// then renamed over the target in one step; the folder is synced after. A
// target that is a symbolic link is saved through to the file it names, and
// an existing file keeps its permissions. On any failure the old file is left
// as it was, the new one is removed, the failure is logged, and false is
// returned.
bool WriteFileAtomically(const wxString& path, const std::string& bytes);

// Takes the next bytes of a streamed save; false once a write has failed.
using SaveSink = std::function<bool(const void* data, size_t size)>;

// Produces a file's content through the sink; false abandons the save.
using SaveWriter = std::function<bool(const SaveSink& sink)>;

// The same save for content too big to build in memory first.
bool WriteFileAtomically(const wxString& path, const SaveWriter& writer);
