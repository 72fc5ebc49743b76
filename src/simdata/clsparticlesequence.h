#pragma once
// The particle kind of data sequence: one ParticleSnap_cls per step, the
// memory estimate, prefetch on read threads at idle and release of one step
// under memory pressure.
#include <cstdint>
#include <memory>

#include "simdata/clsdatasequence.h"

class ParticleFormatDesc_cls;
class ParticleSnap_cls;
struct SequenceRemapParams;

class ParticleSequence_cls : public DataSequence_cls {
public:
    ParticleSequence_cls();
    ~ParticleSequence_cls() override;

    // The arrays of a record as the pool charges their blocks, and its links
    // (their figure: the worker of the next frame may be making them).
    int64_t RecordBytes(const SnapHeader& record) const override;
    // The record of a step by the index rule, made on first use; null
    // without slots.
    ParticleSnap_cls* GetSnap(int32_t step);
    // Starts at most one asynchronous read of the steps ahead of the current
    // frame. True when it started one; the format copy then belongs to the
    // read, else it stays with the caller.
    bool Prefetch(std::unique_ptr<ParticleFormatDesc_cls>& format, const SequenceRemapParams* remap);
    // Frees one record outside the keep window.
    void ReleaseOne(const SequenceRemapParams* remap);
    // The file of a step: the numbered name, or the single file, with the
    // preference's path replacement.
    wxString StepFileName(int32_t step);

protected:
    bool LinksComplete(const SnapHeader* record) const override;
};
