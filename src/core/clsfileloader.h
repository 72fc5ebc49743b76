#pragma once
// Whole-file loaders. Plain files are read in one piece; names ending in ".gz"
// are decompressed. Only regular files are opened. A path that is no regular
// file, a short read, read error or damaged gzip stream is a failed load with a
// log record (a missing file is left to the caller); nothing partial is
// returned.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include <wx/string.h>

#include "core/clsmemoryaccount.h"

// Decompressed data beyond this is refused (a gzip bomb or an absurd file).
constexpr uint64_t kMaxFileLoadBytes = 8ULL << 30;

// Bounds of a text that is read whole and then line by line, and whether it is
// data.
struct TextLoadLimits {
    uint64_t maxBytes;     // decompressed size
    uint64_t maxLineBytes; // one line without its line feed
    // maxBytes is the program's memory limit: a refusal names it.
    bool memoryBound = false;
    // The file is data (a step, a mesh): every buffer being filled is asked
    // of the memory account before it is made, and a load the account has no
    // room for is refused with a log record naming the limit. The program's
    // own files (projects, layouts, configure and recent lists, shortcut
    // templates, scripts, GL code) are never charged, so that data filling
    // the account can never keep the user from opening, saving and closing.
    bool chargedAsData = false;
};
// Project, configure, layout and script texts: far beyond any real project,
// far below what a compressed file of a few kilobytes can unfold to.
constexpr TextLoadLimits kProjectTextLimits{256ULL << 20, 16ULL << 20};
// The recent-files list: ten paths, none longer than a path can be.
constexpr TextLoadLimits kRecentListLimits{64ULL << 10, 4096};
// One line of a data text (particle text files): as long as a project line.
constexpr uint64_t kDataLineBytes = kProjectTextLimits.maxLineBytes;
// What a data file read whole may unfold to: the program's memory limit
// ("MemoryLimitMB=", as the memory account holds it), never beyond
// kMaxFileLoadBytes; texts also have the line limit. Charged as data.
TextLoadLimits DataFileLimits(bool text);

// Data files, within DataFileLimits (texts with, buffers without the line
// limit), charged as data. The charge of the buffer returned ends on return
// unless `held` takes it over, to be held as long as the buffer.
bool LoadTextFile(std::string& out, wxString path, int chunkLimit = -1);
bool LoadFileBuffer(std::unique_ptr<char[]>& out, wxString path, uint64_t& length,
                    MemoryAccount::Charge* held = nullptr);
// As LoadFileBuffer, refusing with a log record a text beyond the limits,
// which also say whether it is charged as data; the buffer is the only copy
// of the bytes. `refused`, when given, tells of a failed load whether it was
// refused for the size of its data (the limits or the memory account) rather
// than for a file that cannot be read; `damaged`, whether the file was read
// and found damaged (a gzip stream cut short, with bytes that do not inflate
// or data that do not match its checksum).
bool LoadTextBuffer(std::unique_ptr<char[]>& out, const wxString& path, uint64_t& length,
                    const TextLoadLimits& limits, MemoryAccount::Charge* held = nullptr,
                    bool* refused = nullptr, bool* damaged = nullptr);
// A text of the program's own (shader stages, GL code, volume program code),
// within kProjectTextLimits and never charged; relative: taken against the
// folder of the program's resources.
bool ReadTextFile(wxString path, wxString& out, bool relative);
// A whole plain data file (a mesh or its material library), charged as data
// while it is filled; a file the account has no room for is refused with a
// log record naming the limit.
std::unique_ptr<char[]> ReadBinaryFile(wxString path, int32_t& length);
bool LoadGzipTextFile(std::string& out, const wxString& path, int chunkLimit);
bool LoadGzipFileBuffer(std::unique_ptr<char[]>& out, const wxString& path, uint64_t& length);

// Opens a regular file for binary reading. Anything else (a FIFO, device or
// folder) gives null with a log record; a missing file gives null and sets
// `missing`, without a record.
std::FILE* OpenFileForReading(const wxString& path, bool* missing = nullptr);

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
