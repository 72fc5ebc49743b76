#pragma once
// A time series of simulation snapshots: a numbered file-name sequence (one
// file per step, or a single file) with one record slot per step. Records are
// made on first use, filled by read threads, kept while they lie in a window
// around the current frame and released when memory runs short.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "core/clsfilesequence.h"
#include "core/clsfilesequencedual.h"
#include "param/clstimelinerowcolors.h"
#include "param/clsclassprovider.h"
#include "simdata/clssnapheader.h"

class ParamGroup;
class wxBitmap;
class wxDC;

// Kinds of data sequence.
enum DataSequenceKind : int32_t {
    DataSequenceKind_Volume = 0,
    DataSequenceKind_Particle = 1,
    DataSequenceKind_Image = 2,
    DataSequenceKind_Streamline = 3,
};

// Destroys a record by its kind: records have no virtual destructor.
struct SnapDeleter {
    void operator()(SnapHeader* record) const;
};
using SnapPtr = std::unique_ptr<SnapHeader, SnapDeleter>;

// What the load-state strip needs of the timeline's geometry.
struct TimelineGeometry {
    int32_t leftInset = 0;
    int32_t rightInset = 0;
    int32_t panelWidth = 0;
    double visibleStart = 0.0; // normalised time at the left end
    double visibleEnd = 1.0;   // normalised time at the right end
};

class DataSequence_cls : public FileSequence_cls, public FileSequenceDual_cls, public ClassProvider_cls {
public:
    explicit DataSequence_cls(int32_t sequenceKind);
    virtual ~DataSequence_cls();
    DataSequence_cls(const DataSequence_cls&) = delete;
    DataSequence_cls& operator=(const DataSequence_cls&) = delete;

    // What the loaded records hold in the memory account (RecordBytes of
    // each): the sequence's one figure of its data. largestStep, when given,
    // gets that of the largest record.
    int64_t DataBytes(int64_t* largestStep = nullptr) const;
    // The same in MB as the status bar shows it; stepMB gets the largest
    // record in MB (rounded up).
    int32_t CalcMemoryMB();

    // Frees every record (waiting for reads in flight) and the slots, and
    // forgets the step counts.
    void ReleaseAll();
    void Rescan(bool asSequence);
    // The step of a timeline frame, through the remap group when given;
    // negative steps are returned unchanged.
    int32_t FrameToStep(int32_t frame, ParamGroup* remap, double t, bool loop) const;
    void MarkKeepWindow(ParamGroup* remap, bool loop);
    // The slot to free next, or -1.
    int32_t ChooseRelease() const;
    // The existing record of a step, never made here.
    SnapHeader* PeekSnap(int32_t step) const;
    // Loaded records that no frame shows at the scene time `shownAt` (every
    // record when the object is out of view): the bytes they hold, and their
    // release, the least recently used first, until `bytes` fit beside what
    // is held. Reads in flight end first; the caller's preparation worker
    // must not run.
    int64_t UnshownBytes(int64_t shownAt, bool inView) const;
    void ReleaseUnshown(int64_t shownAt, bool inView, int64_t bytes);
    // Bytes a record holds in the memory account.
    virtual int64_t RecordBytes(const SnapHeader& record) const {
        (void)record;
        return 0;
    }
    wxString DescribeRange(bool secondAxis) const;
    // Draws the sequence's timeline row: which frames have their steps
    // loaded, and `figure` (what its object holds) at the row's start.
    void DrawLoadState(wxDC& target, const TimelineGeometry& geometry, wxBitmap& strip, int32_t x0,
                       int32_t y0, int32_t width, int32_t height, double spanStart, double spanEnd,
                       ParamGroup* remap, bool loop, const wxString& figure);

    // Step counts: primary (-1 before the first count) and two-axis (-1 for
    // sequences of one axis).
    int32_t GetStepCount() const { return FileSequence_cls::mFileCount; }
    int32_t GetDualStepCount() const { return FileSequenceDual_cls::mFileCount; }
    bool HasSlots() const { return !snaps.empty(); }

    const int32_t kind;
    std::atomic<int32_t> readsInFlight{0};
    std::atomic<int32_t> useClock{-1};
    int32_t stepMB = 0;
    std::vector<SnapPtr> snaps; // empty means no slot array
    bool isSequence = false;
    TimelineRowColors mRowColors;

protected:
    // The slot of a step by the index rule against the given count; -1 when
    // there are no slots.
    int32_t SlotIndex(int32_t step, int32_t n) const;
    // For the strip: whether the record of a step has its links to the next
    // step complete (particles only).
    virtual bool LinksComplete(const SnapHeader*) const { return false; }
};
