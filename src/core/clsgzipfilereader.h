#pragma once
// A gzip file inflated piece by piece straight into the caller's memory, so
// that a reader takes no more than the bytes it can use: a small file that
// unfolds to gigabytes costs only what is asked of it.
#include <cstddef>
#include <cstdint>
#include <memory>

#include <wx/string.h>

#include "core/clsmemoryaccount.h"

// The data of a gzip file, inflated piece by piece into the caller's memory.
// A file may hold several gzip members one after another, empty ones too;
// their data follow each other, whatever their headers carry (a name, a
// comment, extra fields, a header checksum). Bytes after a member that begin
// no member are left out, and a later member that is damaged or cut short
// ends the data where the damage is found. A member whose data agree with
// their checksum is whole even when the size its trailer states or its header
// checksum is wrong: neither guards the data. Each of these is told in one
// log record, once per file as long as the file is unchanged, however many
// readers read it. Only a first member that is
// damaged or cut short makes the stream broken. Every reader of a file
// inflates the same bytes, whatever pieces it asks for. A file that does not
// begin as gzip data is taken byte for byte, as zlib's reader takes it.
class GzipStream {
public:
    // Takes the open file descriptor over. quiet: no log records (a second
    // pass over a file whose first pass told them).
    GzipStream(int fd, const wxString& path, bool quiet = false);
    ~GzipStream();
    GzipStream(const GzipStream&) = delete;
    GzipStream& operator=(const GzipStream&) = delete;

    // Reads up to n bytes; fewer only at the end of the data.
    int64_t Read(void* dst, int64_t n);
    // The first member is damaged or cut short (told in the log); the bytes
    // read are not to be used.
    bool Broken() const { return mBroken; }
    // Broken by the file's own bytes (cut short, damaged, a checksum that
    // does not match), not by a read error or want of memory.
    bool Damaged() const { return mBroken && mDamaged; }
    // A broken stream is not told: the caller tells it, with what it does
    // instead, from FailureText. What the data go on without is still told.
    void LeaveFailureToCaller() { mTellFailure = false; }
    // "truncated gzip stream (unexpected end of file)" and the like; empty
    // while the stream is not broken.
    const wxString& FailureText() const { return mFailure; }
    // Data bytes handed out so far.
    int64_t Produced() const { return mProduced; }

private:
    // At least k input bytes at the inflater's input, unless the file ends.
    bool Ensure(size_t k);
    int64_t InputOffset() const;
    // Something after the first member cannot be inflated: the data end.
    // ofTheData: the bytes themselves are at fault, not the reading.
    void Fail(bool truncated, const char* msg, bool ofTheData);
    // A record about data read despite something in the file.
    void TellNote(const wxString& text);
    // At the start of a member: a header checksum that does not match is told
    // and passed over.
    void AcceptHeaderChecksum();

    struct Inflater;
    std::unique_ptr<Inflater> mZ;
    int mFd = -1;
    wxString mPath;
    bool mQuiet = false;
    bool mTellFailure = true;
    wxString mFailure;
    std::unique_ptr<unsigned char[]> mIn;
    int64_t mInOffset = 0;         // file offset of mIn[0]
    size_t mReadBytes = 16u << 10; // the next read's size, growing to the buffer's
    bool mInEnd = false;           // the file has no more bytes
    bool mStarted = false;         // the first bytes were looked at
    bool mDirect = false;          // not gzip: taken as it is
    bool mInMember = false;        // inflating a member now
    int mMembers = 0;              // complete members
    bool mEnded = false;
    bool mBroken = false;
    bool mDamaged = false;
    bool mReadError = false;
    int64_t mProduced = 0;
    int64_t mMemberEndOffset = 0; // file offset after the last complete member
};

// A whole gzip file in memory, to be inflated in one call (about twice as
// fast as inflating it piece by piece) when its inflated size is known and
// bounded. Nothing here logs: a file that does not fit is left to the
// streaming read, which reads it or tells what is wrong with it.
class GzipWholeFile {
public:
    // Reads the compressed bytes of an open file, when there are at most
    // maxCompressed of them and, for data (chargedAsData), the memory account
    // has room for them; false otherwise or on a read error.
    bool Load(int fd, uint64_t maxCompressed, bool chargedAsData = true);
    // The inflated size the trailer states: the true size modulo 2^32, or a
    // lie; never trusted beyond the bounds its user checks.
    uint64_t StatedSize() const;
    uint64_t CompressedSize() const { return mSize; }
    // Inflates into dst, which holds `size` bytes. True only when the file is
    // one gzip member that unfolds to exactly `size` bytes, its stated size
    // and checksum agreeing; otherwise dst's content is undefined.
    bool InflateExactly(char* dst, size_t size) const;

private:
    std::unique_ptr<unsigned char[]> mBytes;
    size_t mSize = 0;
    // The compressed bytes of data, charged to the memory account before
    // they are read in.
    MemoryAccount::Charge mCharge;
};

class GzipFileReader {
public:
    GzipFileReader() = default;
    ~GzipFileReader();
    GzipFileReader(const GzipFileReader&) = delete;
    GzipFileReader& operator=(const GzipFileReader&) = delete;

    // Only regular files are opened. False when the file cannot be opened: a
    // missing file sets `missing`, anything else has its log record.
    bool Open(const wxString& path, bool* missing = nullptr);
    // Reads up to n bytes; fewer at the end of the data (see GzipStream for
    // what follows the last complete member), or when the first member is
    // damaged or cut short, which is logged once and makes Broken() true.
    int64_t Read(void* dst, int64_t n);
    bool Broken() const { return mStream && mStream->Broken(); }
    // As GzipStream's, for the stream opened last.
    void LeaveFailureToCaller() {
        if (mStream) mStream->LeaveFailureToCaller();
    }
    wxString FailureText() const { return mStream ? mStream->FailureText() : wxString(); }

private:
    std::unique_ptr<GzipStream> mStream;
};
