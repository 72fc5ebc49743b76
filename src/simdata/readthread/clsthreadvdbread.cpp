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

uint8_t ThreadVDBRead::FloatTo8(float v) {
    if (!(v > 0.0f)) return 0; // NaN too
    if (v >= 1.0f) return 255;
    return static_cast<uint8_t>(v * 255.0f);
}

void ThreadVDBRead::ReadGrid() {
    if (!data8 || VoxelCount() <= 0) return;
    const size_t n = static_cast<size_t>(VoxelCount());
    const int32_t lo[3] = {-ox, -oy, -oz};
    const int32_t hi[3] = {nx - 1 - ox, ny - 1 - oy, nz - 1 - oz};
    const size_t sx = static_cast<size_t>(nx), sxy = sx * static_cast<size_t>(ny);
    VolumeVdb::Shared().ReadValues(
        path, gridName,
        // memset, not a loop: a tile may fill a thousand million voxels.
        [this, n](float background) { std::memset(data8, FloatTo8(background), n); },
        [&](const int32_t* min, const int32_t* max, float value) {
            // The value's extent cut to the box.
            int32_t a[3], b[3];
            for (int k = 0; k < 3; ++k) {
                a[k] = std::max(min[k], lo[k]);
                b[k] = std::min(max[k], hi[k]);
                if (a[k] > b[k]) return;
            }
            const uint8_t v = FloatTo8(value);
            for (int32_t z = a[2]; z <= b[2]; ++z)
                for (int32_t y = a[1]; y <= b[1]; ++y) {
                    uint8_t* row =
                        data8 + static_cast<size_t>(z + oz) * sxy + static_cast<size_t>(y + oy) * sx;
                    std::memset(row + (a[0] + ox), v, static_cast<size_t>(b[0] - a[0]) + 1);
                }
        });
}
