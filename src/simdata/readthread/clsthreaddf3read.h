#pragma once
// Reads the voxels of a DF3 file (plain or gzip) into the step's buffer: 8-bit
// samples, 16-bit big-endian samples, or 32-bit big-endian floats stored as
// 16 bits. Voxels beyond the end of short data are 0.
#include <cstdint>

#include "simdata/readthread/clsvolumereadbase.h"

class ThreadDF3Read : public VolumeReadBase_cls {
public:
    ThreadDF3Read(VolumeSnap_cls& record, std::unique_ptr<ConfListContainer_cls> formatCopy);

    void ReadBody() override { ReadVolume(); }
    void ReadVolume();

    // A float sample as 16 bits: clamped to 0 ... 1 (NaN reads as 0), then
    // trunc(v * 65535).
    static uint16_t FloatTo16(float v);

    unsigned char is16;
    unsigned char floatSource;
};
