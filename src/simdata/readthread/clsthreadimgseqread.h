#pragma once
// Reads a volume stored as one image per z slice. The top image row is the
// highest y. Reading stops at the first slice that is missing, unreadable, of
// another size or of another depth than the step's buffer.
#include <cstdint>

#include "core/clsfilesequencedual.h"
#include "simdata/readthread/clsvolumereadbase.h"

class wxImage;

class ThreadImgSeqRead : public VolumeReadBase_cls {
public:
    ThreadImgSeqRead(VolumeSnap_cls& record, std::unique_ptr<ConfListContainer_cls> formatCopy);

    void ReadBody() override { ReadSlices(); }
    void ReadSlices();

    // Reads one image file: the program's PNG reader (8-bit, or 16-bit as
    // high and low bytes), else the GUI library's loaders. False when the
    // file gives no image.
    static bool LoadSlice(const wxString& name, wxImage& high, wxImage& low);
    // The size the file states in its header, read without decoding it.
    // False when the file cannot be opened or its format states none.
    static bool ReadStatedSlice(const wxString& name, int64_t& width, int64_t& height);

    FileSequenceDual_cls naming;
    int32_t sliceStepIndex;
};
