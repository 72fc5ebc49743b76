#include "simdata/clsparticlesnap.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <random>
#include <vector>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>
#include <wx/translation.h>
#include <wx/wfstream.h>

#include "core/clsmemoryaccount.h"
#include "core/clsapphooks.h"
#include "core/clsfileloader.h"
#include "core/clsnumtext.h"
#include "core/clsrecordtext.h"
#include "simdata/clsdatasequence.h"
#include "simdata/clsparticlearraypool.h"
#include "simdata/clsparticleformat.h"
#include "simdata/clsparticlerawexport.h"
#include "simdata/clsreadnotice.h"
#include "simdata/clsreaderkinds.h"
#include "simdata/readthread/clsreadthreadbase.h"
#include "simdata/readthread/clsreadfilestream.h"
#include "simdata/readthread/clstextnumber.h"

const char* const ParticleSnap_cls::kDefaultTag = "#DefaultData";

namespace {

// An array of `width` elements for each of n particles, none holding a value
// yet. The sizes are 64-bit products checked against the particle limit, so
// no count can wrap into a small array.
template <class T> std::unique_ptr<T[]> MakeArray(int32_t n, int32_t width, bool& ok) {
    std::unique_ptr<T[]> a;
    if (n < 0 || n > ParticleSnap_cls::kMaxCount || width < 1 || width > 3) {
        ok = false;
        return a;
    }
    const uint64_t elements = static_cast<uint64_t>(n) * static_cast<uint64_t>(width);
    if (elements > SIZE_MAX / sizeof(T)) {
        ok = false;
        return a;
    }
    // Arrays of released steps are taken again when they fit: their pages
    // are mapped already. Large fresh ones come advised for huge pages.
    a = ParticleArrayPool::Take<T>(static_cast<int64_t>(elements));
    if (!a) ok = false;
    return a;
}

// Sets elements from..n-1 of one component of an array of `stride` values
// per particle; an index fill when `indexed`.
template <class T>
void FillFrom(T* a, size_t stride, size_t component, int64_t from, size_t n, T value, bool indexed = false) {
    if (!a) return;
    for (size_t i = from > 0 ? static_cast<size_t>(from) : 0; i < n; ++i)
        a[i * stride + component] = indexed ? static_cast<T>(i) : value;
}

// Narrows a particle count held in 64 bits; counts past the 32-bit range are
// cut to it (the particle limit lowers them further).
int32_t NarrowCount(int64_t n) {
    if (n > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(n);
}

// Data the loaders would not hold: refused for their size, or read and found
// damaged. Unlike a file that cannot be opened, such a step holds nothing.
bool IsRefusal(ReadFileStream_cls::OpenResult r) {
    return r == ReadFileStream_cls::Open_Refused || r == ReadFileStream_cls::Open_Damaged;
}

// The open failures of both probes, each with its record.
void ReportOpenFailure(ReadFileStream_cls::OpenResult r, const wxString& file) {
    switch (r) {
    case ReadFileStream_cls::Open_Missing:
        wxLogWarning("Particle file not found: %s", RecordText::Path(file));
        break;
    case ReadFileStream_cls::Open_Failed:
        std::fputs("Read Header Fails!!\n", stdout);
        wxLogWarning("Particle file cannot be opened: %s", RecordText::Path(file));
        break;
    default:
        break; // the gzip loader has written its own record
    }
}

} // namespace

ParticleSnap_cls::ParticleSnap_cls(DataSequence_cls* ownerSeq, int32_t slot)
    : SnapHeader(ownerSeq, DataSequenceKind_Particle, slot) {
    MarkIdsChanged();
}

void ParticleSnap_cls::MarkIdsChanged() {
    static std::atomic<uint64_t> revisions{0};
    mIdRevision.store(revisions.fetch_add(1, std::memory_order_relaxed) + 1, std::memory_order_release);
}

ParticleSnap_cls::~ParticleSnap_cls() {
    FreeData();
}

ParticleFieldFlags ParticleSnap_cls::GetFieldFlags() const {
    ParticleFieldFlags f;
    f.velocity = hasVelocity;
    f.type = hasType;
    f.size = hasSize;
    f.id = hasId;
    f.id64 = hasId64;
    f.byId = linksWanted;
    for (int i = 0; i < 3; ++i)
        f.value[i] = hasValue[i];
    return f;
}

void ParticleSnap_cls::SetPath(const wxString& newPath) {
    path = newPath;
    if (wxFileExists(path)) return;
    wxString alt;
    if (path.AfterLast('.') != "gz" || !path.Contains("."))
        alt = path + ".gz";
    else
        alt = path.Left(path.length() - 3);
    if (wxFileExists(alt)) path = alt;
}

void ParticleSnap_cls::ProbeText(const wxString& file, const ParticleFormatDesc_cls& format,
                                 int32_t& outCount, double& inOutTime) {
    outCount = -1;
    ReadFileStream_cls in;
    const ReadFileStream_cls::OpenResult r = in.Open(file, false, ReadFileStream_cls::Content::Text);
    if (r != ReadFileStream_cls::Open_Ok) {
        if (IsRefusal(r)) outCount = kRefusedCount;
        ReportOpenFailure(r, file);
        return;
    }
    int64_t headerCount = 0;
    bool haveHeaderCount = false;
    int64_t consumed = 0;
    const char* line = nullptr;
    size_t length = 0;
    for (int32_t code : format.GetHeaderCodes()) {
        if (!in.ReadLine(line, length)) break;
        ++consumed;
        const char* end = line + length;
        if (code == ParticleHeaderField_ParticleNumber) {
            headerCount = TextNumber::ParseInt64(line, end);
            haveHeaderCount = true;
        } else if (code == ParticleHeaderField_Time) {
            inOutTime = TextNumber::ParseReal(line, end);
        } else if (code == ParticleHeaderField_Dummyx3 || code == ParticleHeaderField_Dummyx10) {
            const int64_t more = HeaderFieldLines(code) - 1;
            const int64_t got = in.SkipLines(more);
            consumed += got;
            if (got < more) break;
        }
    }
    const int64_t total = consumed + in.CountRemainingLines();
    if (in.LineTooLong()) return; // logged by the stream
    const int64_t bodyLines = total - format.GetTextHeaderLines();
    int64_t present = bodyLines;
    if (format.GetArrayDirection() != 0) {
        const int32_t perParticle = format.GetTextLinesPerParticle();
        present = perParticle > 0 ? bodyLines / perParticle : -1;
    }
    if (present < 0) {
        wxLogWarning("Particle file holds no particle data for its format: %s", RecordText::Path(file));
        return;
    }
    int64_t n = present;
    if (haveHeaderCount) {
        if (headerCount < 0) {
            wxLogWarning(
                "Particle file gives a negative particle count (%lld); the lines are counted instead: %s",
                static_cast<long long>(headerCount), RecordText::Path(file));
        } else if (headerCount > present) {
            // A short file must not reserve what its header promises.
            wxLogWarning("Particle file promises %lld particles but holds %lld: %s",
                         static_cast<long long>(headerCount), static_cast<long long>(present),
                         RecordText::Path(file));
        } else {
            n = headerCount;
        }
    }
    outCount = NarrowCount(n);
}

void ParticleSnap_cls::ProbeBinary(const wxString& file, const ParticleFormatDesc_cls& format,
                                   int32_t& outCount, double& inOutTime) {
    outCount = -1;
    ReadFileStream_cls in;
    const ReadFileStream_cls::OpenResult r = in.Open(file, false);
    if (r != ReadFileStream_cls::Open_Ok) {
        if (IsRefusal(r)) outCount = kRefusedCount;
        ReportOpenFailure(r, file);
        return;
    }
    const int64_t size = in.Size();
    const int64_t recordSize = format.GetBinaryRecordSize();
    const int64_t headerSize = format.GetBinaryHeaderSize();
    if (recordSize == 0) {
        wxLogWarning("Particle format lists no known binary field; no particles read from %s",
                     RecordText::Path(file));
        return;
    }
    if (size < 0 || size < headerSize || size == 0) {
        wxLogWarning("Particle file is shorter than its header (%lld bytes): %s",
                     static_cast<long long>(size), RecordText::Path(file));
        return;
    }
    int64_t n = (size - headerSize) / recordSize;

    int32_t headerCount = -1;
    bool haveHeaderCount = false;
    for (int32_t code : format.GetHeaderCodes()) {
        if (code == ParticleHeaderField_ParticleNumber) {
            int32_t h = 0;
            if (in.Read(&h, 4) == 4) {
                headerCount = h;
                haveHeaderCount = true;
            }
        } else if (code == ParticleHeaderField_Time) {
            float t = 0.0f;
            if (in.Read(&t, 4) == 4) inOutTime = t;
        } else {
            in.Skip(HeaderFieldBytes(code));
        }
    }
    if (haveHeaderCount && headerCount != -1) {
        if (headerCount < 0) {
            wxLogWarning("Particle file gives a negative particle count (%d); its size is used instead: %s",
                         headerCount, RecordText::Path(file));
        } else if (headerCount < n) {
            n = headerCount;
        } else if (headerCount > n) {
            if (format.GetArrayDirection() == 1) {
                // Field arrays of the length the file size allows.
                wxLogWarning("Particle file holds %lld particles, not the %d its header gives; the count "
                             "its size gives is used: %s",
                             static_cast<long long>(n), headerCount, RecordText::Path(file));
                outCount = NarrowCount(n);
                return;
            }
            wxLogWarning(
                "Particle file is truncated: %d particles promised, %lld present; those are read: %s",
                headerCount, static_cast<long long>(n), RecordText::Path(file));
        }
    }
    outCount = NarrowCount(n);
}

int64_t ParticleSnap_cls::BytesPerParticle(const ParticleFieldFlags& f) {
    return 12 + (f.velocity ? 12 : 0) + (f.size ? 4 : 0) + (f.type ? 1 : 0) + (f.id ? 4 : 0) +
           (f.id64 ? 8 : 0) + 4 * ((f.value[0] ? 1 : 0) + (f.value[1] ? 1 : 0) + (f.value[2] ? 1 : 0));
}

bool ParticleSnap_cls::NeedsRead(const ParticleFormatDesc_cls& format, bool readAhead) {
    if (preparedPath == path) {
        // Probed before, its arrays left for want of room.
        if (!waitsForRoom) return false;
        if (readAhead && !MemoryAccount::Fits(PendingBytes())) return false;
        waitsForRoom = 0;
        Allocate(mPendingCount, mPendingTrueCount);
        return waitsForRoom == 0;
    }
    const int32_t dataType = format.GetDataType();
    int32_t probed = -1;
    time = step;
    // A data type no row knows is probed as text, as it always was; its read
    // tells that it has no reader.
    const ReaderKinds::ParticleReader* row = ReaderKinds::FindParticleReader(dataType);
    if (!row) row = ReaderKinds::FindParticleReader(kParticleDataText);
    row->probe(path, format, probed, time);
    const bool refused = probed == kRefusedCount;
    if (refused) probed = -1;

    // The preference counts thousands; whatever it says, a step never holds
    // more than the particle limit.
    int64_t limit = AppHooks::PreferenceInt("ParticleMax=", 20000);
    limit = std::clamp<int64_t>(limit, 0, kMaxCount / 1000) * 1000;
    int32_t use = probed;
    if (limit < probed) {
        trimmed = 1;
        use = static_cast<int32_t>(limit);
    }
    preparedPath = path;
    fileValid = 1;
    if (use == -1) {
        fileValid = 0;
        // A file that cannot be read shows default data; one whose data were
        // refused for their size or found damaged holds nothing, like a step
        // over the limit: default data would pass for the file's.
        use = refused ? 0 : kDefaultCount;
    }
    const ParticleFieldFlags f =
        dataType == kParticleDataBinary ? format.GetBinaryFieldFlags() : format.GetTextFieldFlags();
    hasVelocity = f.velocity;
    hasType = f.type;
    hasSize = f.size;
    hasId = f.id;
    hasId64 = f.id64;
    linksWanted = f.byId;
    for (int i = 0; i < 3; ++i)
        hasValue[i] = f.value[i];
    // One step larger than the whole memory limit could never be kept within
    // it: it is refused before anything is allocated for it.
    const int64_t stepBytes = static_cast<int64_t>(use) * BytesPerParticle(f);
    if (fileValid && stepBytes > MemoryAccount::LimitBytes()) {
        MemoryAccount::TellRefused(
            "Particle " + RecordText::Step(step, path, wxString::Format("%d particles", use)), stepBytes);
        fileValid = 0;
        use = 0;
    }
    // A read-ahead takes only the room the limit leaves; the step is
    // prepared again when it is asked for.
    waitsForRoom = 0;
    mPendingCount = use;
    mPendingTrueCount = probed;
    if (readAhead && fileValid && !allocated && !MemoryAccount::Fits(stepBytes)) {
        waitsForRoom = 1;
        return false;
    }
    Allocate(use, probed);
    return waitsForRoom == 0;
}

void ParticleSnap_cls::Allocate(int32_t newCount, int32_t newTrueCount) {
    if (newCount > kMaxCount) {
        wxLogWarning("%s holds %d particles; the first %d are read", RecordText::Path(path), newCount,
                     kMaxCount);
        newCount = kMaxCount;
    }
    const ParticleFieldFlags flags = GetFieldFlags();
    if (newCount != count || flags != mAllocatedFlags) FreeData();
    if (allocated) return;
    count = newCount > 0 ? newCount : 0;
    trueCount = newTrueCount;
    if (count == 0) return;

    const int32_t n = count;
    // Asked of the account before anything is made, for the shown step as
    // for a read-ahead: a step that does not fit beside what is held is not
    // made, and waits for room. Each array is charged by the pool it comes
    // from, also while it is kept there for the next step.
    const int64_t bytes = StepBytes();
    mPendingCount = newCount;
    mPendingTrueCount = newTrueCount;
    if (!MemoryAccount::MakeRoom(bytes)) {
        WaitForRoom();
        return;
    }
    bool ok = true;
    xyz = MakeArray<float>(n, 3, ok);
    if (hasVelocity) velocity = MakeArray<float>(n, 3, ok);
    if (hasType) type = MakeArray<unsigned char>(n, 1, ok);
    if (hasId) id = MakeArray<int32_t>(n, 1, ok);
    if (hasId64) id64 = MakeArray<int64_t>(n, 1, ok);
    if (hasSize) size = MakeArray<float>(n, 1, ok);
    for (int i = 0; i < 3; ++i)
        if (hasValue[i]) value[i] = MakeArray<float>(n, 1, ok);
    if (!ok) {
        // Another reader took the room first, or the system has no memory.
        FreeData();
        count = 0;
        if (!MemoryAccount::Fits(bytes))
            waitsForRoom = 1;
        else
            wxLogWarning("Not enough memory for %d particles of %s", n, RecordText::Path(path));
        return;
    }
    initialValuesPending = 1;
    MarkIdsChanged();
    mAllocatedFlags = flags;
    mCapacity = n;
    // Fresh arrays hold nothing read yet.
    contentTag.clear();
    allocated = 1;
}

void ParticleSnap_cls::WaitForRoom() {
    FreeData();
    count = 0;
    waitsForRoom = 1;
}

int64_t ParticleSnap_cls::PendingBytes() const {
    ParticleFieldFlags f = GetFieldFlags();
    return int64_t(mPendingCount) * BytesPerParticle(f);
}

int64_t ParticleSnap_cls::ChargedBytes() const {
    int64_t bytes = 0;
    for (const void* p : {static_cast<const void*>(xyz.get()), static_cast<const void*>(velocity.get()),
                          static_cast<const void*>(id.get()), static_cast<const void*>(id64.get()),
                          static_cast<const void*>(type.get()), static_cast<const void*>(size.get()),
                          static_cast<const void*>(value[0].get()), static_cast<const void*>(value[1].get()),
                          static_cast<const void*>(value[2].get())})
        bytes += ParticleArrayPool::BlockBytes(p);
    return bytes;
}

void ParticleSnap_cls::CompleteInitialValues(const WrittenExtent& w) {
    if (!initialValuesPending) return;
    initialValuesPending = 0;
    const size_t n = static_cast<size_t>(mCapacity);
    for (size_t c = 0; c < 3; ++c) {
        FillFrom(xyz.get(), 3, c, w.xyz[c], n, 0.0f);
        FillFrom(velocity.get(), 3, c, w.velocity[c], n, 0.0f);
    }
    FillFrom<unsigned char>(type.get(), 1, 0, w.type, n, 0);
    FillFrom(size.get(), 1, 0, w.size, n, 1.0f);
    FillFrom<int32_t>(id.get(), 1, 0, w.id, n, 0, true);
    FillFrom<int64_t>(id64.get(), 1, 0, w.id64, n, 0, true);
    for (size_t c = 0; c < 3; ++c)
        FillFrom(value[c].get(), 1, 0, w.value[c], n, 0.0f);
}

bool ParticleSnap_cls::ReadData(std::unique_ptr<ParticleFormatDesc_cls>& format, bool asynchronous) {
    DropRefusedArrays();
    if (!allocated || !format) return false;
    if (IsLoaded() && contentTag == path) return false;
    if (!fileValid) return FillDefaultData();
    const int32_t dataType = format->GetDataType();
    const ReaderKinds::ParticleReader* row = ReaderKinds::FindParticleReader(dataType);
    if (!row) {
        // No thread: the arrays keep their initial values. Told once for the
        // file the record was prepared for, however often it is asked.
        if (contentTag != path)
            wxLogWarning("No reader for particle data type %d; %s is not read", dataType,
                         RecordText::Path(path));
        contentTag = path;
        format.reset();
        CompleteInitialValues(WrittenExtent());
        return true;
    }
    const wxString reading = wxFileName(path).GetFullName() + " Reading";
    if (!asynchronous) ReadNotice_cls::ShowStatus(reading);

    readRequested = 1;
    loaded.store(0, std::memory_order_relaxed);
    MarkIdsChanged();
    wxLogMessage("%s:: Read Start :: index = %d", RecordText::Path(path), step);

    std::unique_ptr<ReadThreadBase_cls> reader = row->makeReader(*this, path, std::move(format));
    contentTag = path;
    ReadThreadBase_cls::Launch(std::move(reader), asynchronous);
    // Read by now: the status bar no longer says it is being read.
    if (!asynchronous) ReadNotice_cls::WithdrawStatus(reading);
    DropRefusedArrays();
    return true;
}

void ParticleSnap_cls::DropRefusedArrays() {
    // The flag is the read's until it is done.
    if (!IsLoaded() || !refusedAtRead) return;
    refusedAtRead = 0;
    FreeData();
}

bool ParticleSnap_cls::FillDefaultData() {
    // IDs are not replaced below: fresh ones get their initial values first.
    CompleteInitialValues(WrittenExtent());
    if (contentTag == kDefaultTag) return false;
    MarkIdsChanged();
    std::minstd_rand rng(static_cast<unsigned>(step) * 2654435761u + 1u);
    std::uniform_int_distribution<int> dist(0, 32767);
    auto r = [&] { return static_cast<float>(dist(rng)) / 32767.0f; };
    const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
    if (xyz)
        for (size_t i = 0; i < 3 * n; ++i)
            xyz[i] = r() * 2.0f - 1.0f;
    if (velocity)
        for (size_t i = 0; i < 3 * n; ++i)
            velocity[i] = r() * 2.0f - 1.0f;
    if (type)
        for (size_t i = 0; i < n; ++i)
            type[i] = static_cast<unsigned char>(static_cast<int>(r() * 4.0f));
    if (size)
        for (size_t i = 0; i < n; ++i)
            size[i] = r() * 3.0f + 1.0f;
    for (auto& v : value)
        if (v)
            for (size_t i = 0; i < n; ++i)
                v[i] = r();
    contentTag = kDefaultTag;
    return false;
}

void ParticleSnap_cls::SetLinkArrays(bool on) {
    // The current and the next frame's preparations may ask for the links of
    // one record at once; only one of them makes the arrays.
    static std::mutex linkArraysMutex;
    std::lock_guard<std::mutex> lock(linkArraysMutex);
    if (on) {
        linksWanted = 1;
        if (!next && count > 0) {
            bool ok = true;
            next = MakeArray<int32_t>(count, 1, ok);
            prev = MakeArray<int32_t>(count, 1, ok);
            if (!ok) {
                ParticleArrayPool::Give(next);
                ParticleArrayPool::Give(prev);
                wxLogWarning("Not enough memory for the particle links of %s", RecordText::Path(path));
                return;
            }
            for (int32_t i = 0; i < count; ++i) {
                next[i] = i;
                prev[i] = -1;
            }
            // What the pool charges for their blocks, which may be larger
            // than the links need.
            linkBytes.store(ParticleArrayPool::BlockBytes(next.get()) +
                                ParticleArrayPool::BlockBytes(prev.get()),
                            std::memory_order_relaxed);
            linkStarted = linksToNextDone = linksComputed = linksFromPrevDone = 0;
        }
    } else {
        linksWanted = 0;
        if (next) {
            ParticleArrayPool::Give(next);
            ParticleArrayPool::Give(prev);
            linkBytes.store(0, std::memory_order_relaxed);
            linkStarted = linksToNextDone = linksComputed = linksFromPrevDone = 0;
        }
    }
}

bool ParticleSnap_cls::Pin() {
    int32_t v = mPins.load(std::memory_order_acquire);
    for (;;) {
        if (v & kFreeing) return false;
        if (mPins.compare_exchange_weak(v, v + 1, std::memory_order_acq_rel)) return true;
    }
}

void ParticleSnap_cls::Unpin() {
    mPins.fetch_sub(1, std::memory_order_release);
}

void ParticleSnap_cls::FreeData() {
    WaitForRead();
    // Claim the record against new pins, waiting for those held now.
    for (int32_t idle = 0; !mPins.compare_exchange_weak(idle, kFreeing, std::memory_order_acq_rel); idle = 0)
        wxMilliSleep(1);
    // The arrays are kept for the next step that fits them.
    ParticleArrayPool::Give(xyz);
    ParticleArrayPool::Give(velocity);
    ParticleArrayPool::Give(id);
    ParticleArrayPool::Give(id64);
    ParticleArrayPool::Give(next);
    ParticleArrayPool::Give(prev);
    linkBytes.store(0, std::memory_order_relaxed);
    ParticleArrayPool::Give(type);
    ParticleArrayPool::Give(size);
    for (auto& v : value)
        ParticleArrayPool::Give(v);
    mCapacity = 0;
    mAllocatedFlags = ParticleFieldFlags();
    allocated = 0;
    initialValuesPending = 0;
    readRequested = 0;
    loaded.store(0, std::memory_order_relaxed);
    mPins.store(0, std::memory_order_release);
}

wxString ParticleSnap_cls::GetInfoText(int32_t k) const {
    wxString t;
    t << wxFileName(preparedPath).GetFullName() << "\n";
    t << "PNum:" << count << "(TrueNum" << trueCount << ")\n";
    t << "Time:" << NumText::FormatG(time) << "\n";
    t << "particle:" << k << "\n";
    auto f = [](float v) { return wxString(NumText::FormatF(v)); };
    if (k < 0 || k >= count) {
        t << "Out of range\n";
    } else {
        const size_t i = static_cast<size_t>(k);
        if (xyz)
            t << "XYZ:" << f(xyz[3 * i]) << ", " << f(xyz[3 * i + 1]) << ", " << f(xyz[3 * i + 2]) << "\n";
        if (velocity)
            t << "VXVYVZ:" << f(velocity[3 * i]) << ", " << f(velocity[3 * i + 1]) << ", "
              << f(velocity[3 * i + 2]) << "\n";
        if (id) t << "ID:" << id[i] << "\n";
        if (id64) t << "IDLongLong:" << wxString::Format("%lld", static_cast<long long>(id64[i])) << "\n";
        if (type) t << "Type:" << static_cast<int>(type[i]) << "\n";
        if (size) t << "Size:" << f(size[i]) << "\n";
        if (next) t << "Next:" << next[i] << "\n";
        if (prev) t << "Prev:" << prev[i] << "\n";
        for (int c = 0; c < 3; ++c)
            if (value[c]) t << "Value[" << c << "]:" << f(value[c][i]) << "\n";
    }
    if (trimmed || duplicateIds || notSortedById) {
        t << "---- Waring ----\n";
        if (trimmed) t << _("Particle number is trimmed by limitter. Check Preference.") << "\n";
        if (duplicateIds) t << _("Duplicated IDs are detected.") << "\n";
        if (notSortedById) t << _("Data is not sorted by ID.") << "\n";
    }
    return t;
}

bool ParticleSnap_cls::ExportRaw(const wxString& exportPath, int32_t mode) const {
    ParticleRawFields f;
    f.count = count > 0 ? static_cast<size_t>(count) : 0;
    f.xyz = xyz.get();
    f.velocity = velocity.get();
    f.id = id.get();
    f.id64 = id64.get();
    f.type = type.get();
    f.size = size.get();
    for (int c = 0; c < 3; ++c)
        f.value[c] = value[c].get();
    return ExportParticlesRaw(exportPath, mode, f);
}

wxString ParticleSnap_cls::DescribeRawLayout(int32_t mode) const {
    wxString t;
    if (mode == 0) {
        wxString line;
        if (xyz) line << "x y z ";
        if (velocity) line << "vx vy vz ";
        if (id) line << "ID(int) ";
        if (id64) line << "ID(long long) ";
        if (type) line << "type(int) ";
        if (size) line << "size ";
        for (int c = 0; c < 3; ++c)
            if (value[c]) line << "value" << c << " ";
        t << line << "\n" << line << "\n...\n";
    } else if (mode == 1) {
        if (xyz) t << "xyz : float[" << count << "][3]\n";
        if (velocity) t << "vxvyvz : float[" << count << "][3]\n";
        if (id) t << "ID : int[" << count << "]\n";
        if (id64) t << "ID(long long) : long long[" << count << "]\n";
        if (type) t << "type : int[" << count << "]\n";
        if (size) t << "size : float[" << count << "]\n";
        for (int c = 0; c < 3; ++c)
            if (value[c]) t << "value" << c << " : float[" << count << "]\n";
    }
    return t;
}
