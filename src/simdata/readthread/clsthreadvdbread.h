#pragma once
// Reads one float grid of a VDB file into the step's 8-bit buffer: the
// background everywhere, then every active tile over its whole extent and
// every active voxel, a leaf of 8^3 at a time, at its coordinate plus the
// step's offsets; values outside the box are skipped.
#include <cstdint>

#include <wx/string.h>

#include "simdata/readthread/clsvolumereadbase.h"

class ThreadVDBRead : public VolumeReadBase_cls {
public:
    ThreadVDBRead(VolumeSnap_cls& record, std::unique_ptr<ConfListContainer_cls> formatCopy);

    void ReadBody() override { ReadGrid(); }
    void ReadGrid();

    // A grid value as 8 bits: clamped to 0 ... 1 (NaN reads as 0), then
    // trunc(v * 255).
    static uint8_t FloatTo8(float v) {
        if (!(v > 0.0f)) return 0; // NaN too
        if (v >= 1.0f) return 255;
        return static_cast<uint8_t>(v * 255.0f);
    }

    wxString gridName;
};
