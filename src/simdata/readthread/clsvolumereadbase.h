#pragma once
// What the volume readers share: the destinations copied from the step (size,
// offsets, buffers) and the settings copy they own.
#include <cstdint>
#include <memory>

#include "simdata/readthread/clsreadthreadbase.h"

class ConfListContainer_cls;
class VolumeSnap_cls;

class VolumeReadBase_cls : public ReadThreadBase_cls {
public:
    VolumeReadBase_cls(VolumeSnap_cls& record, std::unique_ptr<ConfListContainer_cls> formatCopy);
    ~VolumeReadBase_cls() override;

    std::unique_ptr<ConfListContainer_cls> format;
    int32_t nx, ny, nz;
    int64_t ox, oy, oz;
    uint8_t* data8;
    uint16_t* data16;

protected:
    int64_t VoxelCount() const { return static_cast<int64_t>(nx) * ny * nz; }
};
