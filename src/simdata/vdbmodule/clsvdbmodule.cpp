// The VDB module's entry: the reader behind the plain table the program
// loads. Everything else in the module stays hidden, so that a program that
// also links the reader (the tests do) keeps the two apart.
#include <algorithm>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>

#include <openvdb/openvdb.h>

#include "simdata/vdbmodule/clsvdbgridreader.h"
#include "simdata/vdbmodule/clsvdbmoduleapi.h"

namespace {

void CopyError(const std::string& text, char* error, size_t errorSize) {
    if (!error || errorSize == 0) return;
    const size_t n = std::min(text.size(), errorSize - 1);
    std::memcpy(error, text.data(), n);
    error[n] = '\0';
}

int32_t Read(std::FILE* file, const char* name, const VdbModuleVisitor* visitor, int32_t* hasBounds,
             int32_t* bounds, char* error, size_t errorSize) {
    CopyError("", error, errorSize);
    if (hasBounds) *hasBounds = 0;
    try {
        static std::once_flag once;
        std::call_once(once, [] { openvdb::initialize(); });
        VdbGridReader::Outcome got = VdbGridReader::ReadFloatGrid(file, name ? name : "", visitor != nullptr);
        switch (got.result) {
        case VdbGridReader::Result_Read:
            break;
        case VdbGridReader::Result_NoGrid:
            return VdbModuleResult_NoGrid;
        case VdbGridReader::Result_NotFloat:
            return VdbModuleResult_NotFloat;
        case VdbGridReader::Result_Damaged:
            CopyError(got.error, error, errorSize);
            return VdbModuleResult_Damaged;
        }
        const openvdb::FloatGrid& grid = *got.grid;
        // Voxels and tiles over their whole extent; min and max inclusive.
        // A walk over the whole tree, so only when the box is asked for.
        if (hasBounds && bounds) {
            const openvdb::CoordBBox box = grid.evalActiveVoxelBoundingBox();
            if (!box.empty()) {
                *hasBounds = 1;
                for (int a = 0; a < 3; ++a) {
                    bounds[a] = box.min()[a];
                    bounds[3 + a] = box.max()[a];
                }
            }
        }
        if (visitor) {
            const openvdb::FloatTree& tree = grid.tree();
            if (visitor->background) visitor->background(visitor->context, tree.background());
            if (visitor->tile) {
                // Tiles alone: the walk stops above the leaves, which go whole below.
                openvdb::FloatTree::ValueOnCIter it = tree.cbeginValueOn();
                it.setMaxDepth(openvdb::FloatTree::ValueOnCIter::LEAF_DEPTH - 1);
                for (; it; ++it) {
                    openvdb::CoordBBox extent;
                    it.getBoundingBox(extent);
                    const int32_t lo[3] = {extent.min().x(), extent.min().y(), extent.min().z()};
                    const int32_t hi[3] = {extent.max().x(), extent.max().y(), extent.max().z()};
                    visitor->tile(visitor->context, lo, hi, *it);
                }
            }
            if (visitor->leaf)
                for (openvdb::FloatTree::LeafCIter leaf = tree.cbeginLeaf(); leaf; ++leaf) {
                    const openvdb::Coord& o = leaf->origin();
                    const int32_t origin[3] = {o.x(), o.y(), o.z()};
                    uint64_t active[8];
                    for (openvdb::Index w = 0; w < 8; ++w)
                        active[w] = leaf->getValueMask().template getWord<uint64_t>(w);
                    visitor->leaf(visitor->context, origin, leaf->buffer().data(), active);
                }
        }
        return VdbModuleResult_Read;
    } catch (const std::exception& e) {
        CopyError(e.what(), error, errorSize);
    } catch (...) {
        CopyError("the VDB library failed", error, errorSize);
    }
    return VdbModuleResult_Damaged;
}

const VdbModuleApi kApi{kVdbModuleAbi, OPENVDB_LIBRARY_VERSION_STRING, &Read};

} // namespace

extern "C" __attribute__((visibility("default"))) const VdbModuleApi* MorvalenVdbModule() {
    return &kApi;
}
