#include "simdata/readthread/clsthreadvdbread.h"

#include <algorithm>
#include <cstring>

#include <wx/log.h>

#include "core/clsconflistcontainer.h"
#include "simdata/clsvolumesnap.h"
#include "simdata/clsvolumevdb.h"

ThreadVDBRead::ThreadVDBRead(VolumeSnap_cls& record, std::unique_ptr<ConfListContainer_cls> formatCopy)
    : VolumeReadBase_cls(record, std::move(formatCopy)) {
    const ConfItem* item = format ? format->FindItem("VDBGridName=") : nullptr;
    gridName = item ? item->mValue : wxString("density");
}

void ThreadVDBRead::ReadGrid() {
    if (!data8 || VoxelCount() <= 0) return;
    const size_t n = static_cast<size_t>(VoxelCount());
    // Box positions in 64 bits: a grid coordinate plus an offset can pass
    // either end of 32 bits (a grid at the lowest coordinate has the offset
    // 2^31).
    const int64_t size[3] = {nx, ny, nz};
    const int64_t offset[3] = {ox, oy, oz};
    const size_t sx = static_cast<size_t>(nx), sxy = sx * static_cast<size_t>(ny);
    VolumeVdb::Shared().ReadValues(
        path, gridName,
        // memset, not a loop: a tile may fill a thousand million voxels.
        [this, n](float background) { std::memset(data8, FloatTo8(background), n); },
        [&](const int32_t* min, const int32_t* max, float value) {
            // The tile's extent cut to the box, in box positions.
            int64_t a[3], b[3];
            for (int k = 0; k < 3; ++k) {
                a[k] = std::max<int64_t>(min[k] + offset[k], 0);
                b[k] = std::min<int64_t>(max[k] + offset[k], size[k] - 1);
                if (a[k] > b[k]) return;
            }
            const uint8_t v = FloatTo8(value);
            for (int64_t z = a[2]; z <= b[2]; ++z)
                for (int64_t y = a[1]; y <= b[1]; ++y)
                    std::memset(data8 + static_cast<size_t>(z) * sxy + static_cast<size_t>(y) * sx +
                                    static_cast<size_t>(a[0]),
                                v, static_cast<size_t>(b[0] - a[0]) + 1);
        },
        [&](const int32_t* origin, const float* values, const uint64_t* active) {
            // The leaf's 8^3 voxels cut to the box, in box positions; rows of
            // x go into the buffer one after another.
            int64_t at[3], a[3], b[3];
            for (int k = 0; k < 3; ++k) {
                at[k] = origin[k] + offset[k];
                a[k] = std::max<int64_t>(at[k], 0) - at[k];
                b[k] = std::min<int64_t>(at[k] + 7, size[k] - 1) - at[k];
                if (a[k] > b[k]) return;
            }
            const int64_t sxy64 = static_cast<int64_t>(sxy), sx64 = nx;
            for (int64_t z = a[2]; z <= b[2]; ++z)
                for (int64_t y = a[1]; y <= b[1]; ++y) {
                    uint8_t* row = data8 + ((at[2] + z) * sxy64 + (at[1] + y) * sx64 + at[0] + a[0]);
                    const int bit = static_cast<int>((y << 3) | z);
                    for (int64_t x = a[0]; x <= b[0]; ++x)
                        if ((active[x] >> bit) & 1u)
                            row[x - a[0]] = FloatTo8(values[(x << 6) | (y << 3) | z]);
                }
        });
}
