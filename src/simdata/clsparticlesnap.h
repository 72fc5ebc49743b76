#pragma once
// One time step of a particle sequence: the arrays of one particle file
// (positions, optional velocities, IDs, types, sizes and three value
// channels), its count and time, and the bookkeeping that decides when the
// file must be probed, read again or replaced by default data.
#include <atomic>
#include <cstdint>
#include <memory>

#include <wx/string.h>

#include "simdata/clsparticleformatdesc.h"
#include "simdata/clssnapheader.h"

class ParticleSnap_cls : public SnapHeader {
public:
    // Particles given to a step whose file cannot be read.
    static constexpr int32_t kDefaultCount = 32768;
    // The count a probe gives for a file whose data the loaders refused to
    // hold, for their size or because the file was found damaged (told
    // already): such a step holds nothing, not default data.
    static constexpr int32_t kRefusedCount = -2;
    // The most particles one step holds: three components of every particle
    // are indexed with 32-bit integers throughout the readers and the drawing.
    static constexpr int32_t kMaxCount = INT32_MAX / 3;
    // What the arrays hold after FillDefaultData.
    static const char* const kDefaultTag;

    ParticleSnap_cls(DataSequence_cls* ownerSeq, int32_t slot);
    ~ParticleSnap_cls();

    // Sets the file of this step; when it does not exist its gzip twin is
    // taken if that exists.
    void SetPath(const wxString& newPath);
    // Prepares the record for its path: probe, limit, field flags, arrays.
    // False when it was already prepared for this path, or when its arrays
    // do not fit. The arrays are charged to the memory account before they
    // are made; a step that does not fit beside what is held makes nothing
    // and sets waitsForRoom, a read-ahead without even trying (the frame that
    // shows the step asks again, and tells when it still does not fit).
    bool NeedsRead(const ParticleFormatDesc_cls& format, bool readAhead = false);
    // Bytes the arrays of a step waiting for room would take.
    int64_t PendingBytes() const;
    // Bytes of the arrays of a particle with these fields (links apart).
    static int64_t BytesPerParticle(const ParticleFieldFlags& f);
    // Bytes the arrays of the prepared step take.
    int64_t StepBytes() const { return int64_t(count) * BytesPerParticle(GetFieldFlags()); }
    // Bytes the arrays hold in the memory account (links apart).
    int64_t ChargedBytes() const;
    // Fresh arrays are left unwritten (initialValuesPending is set): the read
    // that follows writes what the file holds and completes the rest with
    // CompleteInitialValues, so no element is written twice.
    void Allocate(int32_t newCount, int32_t newTrueCount);
    // Particles, from the first, whose values a read wrote into each array
    // (components of positions and velocities apart).
    struct WrittenExtent {
        int64_t xyz[3] = {0, 0, 0};
        int64_t velocity[3] = {0, 0, 0};
        int64_t type = 0;
        int64_t size = 0;
        int64_t id = 0;
        int64_t id64 = 0;
        int64_t value[3] = {0, 0, 0};
    };
    // Gives every element of fresh arrays beyond what was written its initial
    // value (0; sizes 1; IDs their index). Arrays kept from an earlier read
    // keep that read's values, as they always have.
    void CompleteInitialValues(const WrittenExtent& written);
    // Elements each array was made for (count may be lower after a read).
    int32_t Capacity() const { return mCapacity; }
    // Fills the arrays from the file: on a read thread when asynchronous, else
    // here. True when a read ran or was started; the format copy is then
    // consumed (the read deletes it), else it stays with the caller.
    bool ReadData(std::unique_ptr<ParticleFormatDesc_cls>& format, bool asynchronous);
    // Pseudo-random particles within -1 ... 1, so that a step whose file
    // cannot be read still shows something. Returns false.
    bool FillDefaultData();
    void SetLinkArrays(bool on);
    // Waits for a read in flight and for every preparation that pinned the
    // record, then frees the arrays. Not to be called while holding a pin.
    void FreeData();
    // A frame preparation pins the records it reads for the length of the
    // call, so that a release or reload on another thread waits for it.
    // False when the arrays are being freed right now (nothing was pinned).
    bool Pin();
    void Unpin();
    wxString GetInfoText(int32_t k) const;

    // Raw export: mode 0 one record per particle, mode 1 whole arrays. False
    // when the file cannot be written.
    bool ExportRaw(const wxString& exportPath, int32_t mode) const;
    wxString DescribeRawLayout(int32_t mode) const;

    // Probes: the particle count of the file (-1 when it cannot be used) and,
    // when the header holds a time, that time. Problems get a log record.
    static void ProbeText(const wxString& file, const ParticleFormatDesc_cls& format, int32_t& outCount,
                          double& inOutTime);
    static void ProbeBinary(const wxString& file, const ParticleFormatDesc_cls& format, int32_t& outCount,
                            double& inOutTime);

    ParticleFieldFlags GetFieldFlags() const;

    unsigned char fileValid = 0;
    // Link state between this record and the next one, shared by the two
    // preparations (current and next frame) that may read the same records:
    // written by one thread, polled by the other.
    std::atomic<unsigned char> linkStarted{0};
    std::atomic<unsigned char> linksToNextDone{0};
    std::atomic<unsigned char> linksComputed{0};
    std::atomic<unsigned char> linksFromPrevDone{0};
    // Changes whenever the IDs may have changed (new arrays, each read,
    // default data); unique across records, so links made for the IDs of
    // another record or another read never pass for these.
    uint64_t IdRevision() const { return mIdRevision.load(std::memory_order_acquire); }
    void MarkIdsChanged();
    // What the links to the next step were made for: that record and the ID
    // revisions of both. Written by the preparation that builds them before
    // it sets linksToNextDone.
    std::atomic<const ParticleSnap_cls*> linkedNext{nullptr};
    std::atomic<uint64_t> linkedRevision{0};
    std::atomic<uint64_t> linkedNextRevision{0};
    // How often links from this record to a next one were built.
    std::atomic<int64_t> linkBuilds{0};
    // What the link arrays hold in the memory account, which the preparation
    // of the next frame may make on its worker: the memory sum reads this,
    // not the arrays.
    std::atomic<int64_t> linkBytes{0};
    unsigned char allocated = 0;
    unsigned char hasVelocity = 0;
    unsigned char hasType = 0;
    unsigned char hasId = 0;
    unsigned char hasId64 = 0;
    unsigned char linksWanted = 0;
    unsigned char hasSize = 0;
    unsigned char hasValue[3] = {0, 0, 0};
    int32_t count = 0;
    int32_t trueCount = 0;
    double time = 0.0;
    std::unique_ptr<float[]> xyz;
    std::unique_ptr<float[]> velocity;
    std::unique_ptr<int32_t[]> id;
    std::unique_ptr<int64_t[]> id64;
    std::unique_ptr<int32_t[]> next;
    std::unique_ptr<int32_t[]> prev;
    std::unique_ptr<unsigned char[]> type;
    std::unique_ptr<float[]> size;
    std::unique_ptr<float[]> value[3];
    wxString path;
    wxString preparedPath;
    wxString contentTag;
    unsigned char trimmed = 0;
    unsigned char notSortedById = 0;
    unsigned char duplicateIds = 0;
    unsigned char initialValuesPending = 0;
    unsigned char waitsForRoom = 0;
    // Set by a read whose file was refused for the size of its data or found
    // damaged (told): it left the step holding no particle, and the arrays go
    // back once the main thread sees the read done.
    unsigned char refusedAtRead = 0;

private:
    // Gives back the arrays of a step whose read was refused (refusedAtRead),
    // once that read is done.
    void DropRefusedArrays();
    // Frees what was made and leaves the step waiting for room.
    void WaitForRoom();

    // The field flags the arrays were made for.
    ParticleFieldFlags mAllocatedFlags;
    // Elements in each array (the count they were made for); count may be
    // lowered below it by a read.
    int32_t mCapacity = 0;
    // Preparations holding the record; kFreeing while FreeData runs.
    static constexpr int32_t kFreeing = 1 << 30;
    std::atomic<int32_t> mPins{0};
    std::atomic<uint64_t> mIdRevision{0};
    // The counts of a step probed by a read-ahead that found no room.
    int32_t mPendingCount = 0;
    int32_t mPendingTrueCount = 0;
};
