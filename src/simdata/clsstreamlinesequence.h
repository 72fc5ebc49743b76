#pragma once
// The streamline kind of data sequence: one StreamlineSnap_cls per step, the
// memory estimate and prefetch on read threads at idle.
#include <cstdint>
#include <memory>

#include <wx/string.h>

#include "simdata/clsdatasequence.h"

class ConfListContainer_cls;
class StreamlineSnap_cls;
struct SequenceRemapParams;

class StreamlineSequence_cls : public DataSequence_cls {
public:
    StreamlineSequence_cls();
    ~StreamlineSequence_cls() override;

    int64_t RecordBytes(const SnapHeader& record) const override;
    // The record of a step by the index rule, made on first use; null
    // without slots.
    StreamlineSnap_cls* GetSnap(int32_t step);
    // The same without making it.
    StreamlineSnap_cls* PeekStreamSnap(int32_t step) const;
    // Starts at most one asynchronous read of the steps ahead of the current
    // frame. True when it started one; the settings copy then belongs to the
    // read, else it stays with the caller.
    bool Prefetch(std::unique_ptr<ConfListContainer_cls>& format, const SequenceRemapParams* remap);
    // Frees one record outside the keep window.
    void ReleaseOne(const SequenceRemapParams* remap);
    // The file of a step: the numbered name, or the single file, with the
    // preference's path replacement.
    wxString StepFileName(int32_t step);
};
