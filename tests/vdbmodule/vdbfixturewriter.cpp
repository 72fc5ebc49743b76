// Writes the VDB files of the tests that must not link the VDB library
// themselves (the module test, the volume fuzz target): they run this
// program, which links it.
//   vdbfixturewriter PATH STORAGE
// STORAGE: "default" (the library's own choice), "none", "zip", "zip-mask",
// "blosc-mask", "half" (zip and active masks, values at half width), each
// with the pattern grid, or "lowest", the grid at the lowest coordinates.
// tests/common/vdbpattern.h describes both grids.
#include <cstdio>
#include <cstring>
#include <exception>

#include <openvdb/openvdb.h>

#include "common/vdbpattern.h"

int main(int argc, char** argv) {
    namespace p = testutil::vdbpattern;
    using namespace openvdb::io;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PATH STORAGE\n", argv[0]);
        return 2;
    }
    const struct {
        const char* name;
        int compression; // -1: the library's default
        bool half;
    } storages[] = {
        {"default", -1, false},
        {"none", COMPRESS_NONE, false},
        {"zip", COMPRESS_ZIP, false},
        {"zip-mask", COMPRESS_ZIP | COMPRESS_ACTIVE_MASK, false},
        {"blosc-mask", COMPRESS_BLOSC | COMPRESS_ACTIVE_MASK, false},
        {"half", COMPRESS_ZIP | COMPRESS_ACTIVE_MASK, true},
    };
    if (std::strcmp(argv[2], "lowest") == 0) {
        openvdb::initialize();
        openvdb::FloatGrid::Ptr grid = openvdb::FloatGrid::create(0.0f);
        grid->setName("density");
        auto access = grid->getAccessor();
        access.setValueOn(openvdb::Coord(p::kLowest, p::kLowest, p::kLowest), 1.0f);
        access.setValueOn(openvdb::Coord(p::kLowest + 1, p::kLowest, p::kLowest + 2), 0.5f);
        File(argv[1]).write(openvdb::GridPtrVec{grid});
        return 0;
    }
    for (const auto& s : storages) {
        if (std::strcmp(s.name, argv[2]) != 0) continue;
        try {
            openvdb::initialize();
            openvdb::FloatGrid::Ptr grid = openvdb::FloatGrid::create(0.0f);
            grid->setName("density");
            grid->setSaveFloatAsHalf(s.half);
            auto access = grid->getAccessor();
            for (int z = p::kMin[2]; z < p::kMin[2] + p::kSize[2]; ++z)
                for (int y = p::kMin[1]; y < p::kMin[1] + p::kSize[1]; ++y)
                    for (int x = p::kMin[0]; x < p::kMin[0] + p::kSize[0]; ++x)
                        access.setValueOn(openvdb::Coord(x, y, z), p::Value(p::BoxIndex(x, y, z)));
            access.setValueOff(openvdb::Coord(p::kInactive[0], p::kInactive[1], p::kInactive[2]),
                               p::kInactiveValue);
            grid->tree().addTile(1, openvdb::Coord(p::kTileOrigin[0], p::kTileOrigin[1], p::kTileOrigin[2]),
                                 p::kTileValue, true);
            File file(argv[1]);
            if (s.compression >= 0) file.setCompression(static_cast<uint32_t>(s.compression));
            file.write(openvdb::GridPtrVec{grid});
            return 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
            return 1;
        }
    }
    std::fprintf(stderr, "unknown storage %s\n", argv[2]);
    return 2;
}
