#include "simdata/readthread/clsthreadvdbread.h"

#include <cstring>

#include <openvdb/openvdb.h>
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
    openvdb::FloatGrid::Ptr grid = VolumeVdb::ReadFloatGrid(path, gridName);
    if (!grid) return;
    const openvdb::FloatTree& tree = grid->tree();
    const size_t n = static_cast<size_t>(VoxelCount());
    // memset, not a loop: a tile may fill a thousand million voxels.
    std::memset(data8, FloatTo8(tree.background()), n);
    const openvdb::Coord lo(-ox, -oy, -oz);
    const openvdb::Coord hi(nx - 1 - ox, ny - 1 - oy, nz - 1 - oz);
    const openvdb::CoordBBox box(lo, hi);
    const size_t sx = static_cast<size_t>(nx), sxy = sx * static_cast<size_t>(ny);
    for (openvdb::FloatTree::ValueOnCIter it = tree.cbeginValueOn(); it; ++it) {
        const uint8_t v = FloatTo8(*it);
        openvdb::CoordBBox extent;
        it.getBoundingBox(extent); // one voxel, or a tile's whole extent
        extent.intersect(box);
        if (extent.empty()) continue;
        for (int32_t z = extent.min().z(); z <= extent.max().z(); ++z)
            for (int32_t y = extent.min().y(); y <= extent.max().y(); ++y) {
                uint8_t* row = data8 + static_cast<size_t>(z + oz) * sxy + static_cast<size_t>(y + oy) * sx;
                std::memset(row + (extent.min().x() + ox), v,
                            static_cast<size_t>(extent.max().x() - extent.min().x()) + 1);
            }
    }
}
