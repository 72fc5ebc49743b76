#pragma once
// The volume kind of data sequence: one VolumeSnap_cls per step, named by the
// one-axis sequence (DF3, VDB files) or, for volumes stored as image slices,
// by the two-axis sequence (step, slice).
#include <cstdint>
#include <memory>

#include "simdata/clsdatasequence.h"
#include "simdata/clsvolumesnap.h"

class ConfListContainer_cls;
struct SequenceRemapParams;

class VolumeSequence_cls : public DataSequence_cls {
public:
    VolumeSequence_cls();
    ~VolumeSequence_cls() override;

    int64_t RecordBytes(const SnapHeader& record) const override;
    // Steps: the two-axis count when it is set, else the primary count.
    int32_t StepCount() const;
    // The record of a step by the index rule, made on first use; null
    // without slots.
    VolumeSnap_cls* GetSnap(int32_t step);
    // Frees one step outside the keep window; a step held by a running frame
    // preparation is left for a later call.
    void ReleaseOne(const SequenceRemapParams* remap);
    // Counts the steps of a volume stored as image slices (the two-axis
    // naming) and makes their slots.
    void RescanSlices();
    // Starts at most one asynchronous read of the steps ahead of the current
    // frame. True when it started one; the settings copy then belongs to the
    // read, else it stays with the caller. A step whose voxels, with what
    // showing it takes beyond the object's frame now (budget), take more
    // than `roomBytes` (what the memory limit leaves) or than the account
    // has room for ends the read-ahead: the frame that shows it reads it. A
    // step that could not be shown under the whole limit, or whose texture
    // passes the budget's limit, is never read ahead.
    bool Prefetch(std::unique_ptr<ConfListContainer_cls>& format, const SequenceRemapParams* remap,
                  bool imageSequence, int64_t roomBytes = INT64_MAX,
                  const VolumeShowBudget& budget = VolumeShowBudget());
    // Sets the file of a step as Prefetch does (slice naming for image slices).
    void AssignStepPath(VolumeSnap_cls& record, int32_t step, bool imageSequence);
    // Whether a step whose extension has no reader is to be told: once for
    // the sequence's name pattern and that extension, not once per step.
    bool FirstWithoutReader(const wxString& extension);

private:
    wxString mToldWithoutReader;
};
