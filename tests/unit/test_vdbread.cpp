// The VDB reader: files the library writes in every storage it offers read
// back exactly as the library reads them, directly and through the module the
// program loads; damaged files are refused with one record before anything of
// their declared sizes is allocated; a missing or broken module fails each
// read with one record.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <openvdb/io/Compression.h>
#include <openvdb/openvdb.h>

#include "common/logcapture.h"
#include "common/tempdir.h"
#include "simdata/clsvolumevdb.h"
#include "simdata/vdbmodule/clsvdbgridreader.h"

namespace {

// A float grid with something of every kind the tree holds: voxels in leaves
// under several root children (negative coordinates too), inactive voxels of
// one and of two values besides the background and its negative, and active
// tiles at each level.
openvdb::FloatGrid::Ptr Sample(bool half) {
    openvdb::initialize();
    openvdb::FloatGrid::Ptr g = openvdb::FloatGrid::create(0.25f);
    g->setName("density");
    g->setSaveFloatAsHalf(half);
    auto acc = g->getAccessor();
    for (int i = 0; i < 40; ++i)
        acc.setValueOn(openvdb::Coord(i * 3 - 50, i % 7, -i), 0.5f + 0.125f * i);
    acc.setValueOn(openvdb::Coord(-5000, 3, 9000), 7.0f);
    acc.setValueOff(openvdb::Coord(1, 1, 1), 9.0f);   // one other inactive value
    acc.setValueOff(openvdb::Coord(100, 0, 0), 3.0f); // two others in one leaf
    acc.setValueOff(openvdb::Coord(101, 0, 0), 4.0f);
    acc.setValueOn(openvdb::Coord(102, 0, 0), 1.0f);
    acc.setValueOff(openvdb::Coord(200, 0, 0), -0.25f); // minus the background
    acc.setValueOn(openvdb::Coord(201, 0, 0), 2.0f);
    g->tree().addTile(1, openvdb::Coord(512, 0, 0), 5.0f, true);
    g->tree().addTile(2, openvdb::Coord(1024, 0, 0), 6.0f, true);
    g->tree().addTile(2, openvdb::Coord(1152, 0, 0), 8.0f, false);
    g->tree().addTile(3, openvdb::Coord(8192, 0, 0), 3.5f, true);
    return g;
}

// Writes an integer grid, the sample and an instance of it.
void WriteSample(const std::string& path, uint32_t compression, bool half) {
    openvdb::FloatGrid::Ptr g = Sample(half);
    openvdb::Int32Grid::Ptr label = openvdb::Int32Grid::create(0);
    label->setName("label");
    label->getAccessor().setValueOn(openvdb::Coord(1, 2, 3), 4);
    openvdb::GridBase::Ptr instance = g->copyGrid(); // shares the tree
    instance->setName("copy");
    openvdb::io::File file(path);
    file.setCompression(compression);
    file.write(openvdb::GridPtrVec{label, g, instance});
}

openvdb::FloatGrid::Ptr LibraryRead(const std::string& path, const std::string& name) {
    openvdb::io::File file(path);
    file.open(false);
    openvdb::FloatGrid::Ptr g = openvdb::gridPtrCast<openvdb::FloatGrid>(file.readGrid(name));
    file.close();
    return g;
}

// The reader's own tree, read directly rather than through the module.
openvdb::FloatGrid::Ptr ReaderTree(const std::string& path, const std::string& name, bool withValues = true) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return nullptr;
    return VdbGridReader::ReadFloatGrid(file.get(), name, withValues).grid;
}

// A full read through the module the program loads, its values dropped.
bool ModuleRead(const std::string& path, const std::string& name) {
    return VolumeVdb::Shared().ReadValues(
        path, name, [](float) {}, [](const int32_t*, const int32_t*, float) {},
        [](const int32_t*, const float*, const uint64_t*) {});
}

// Every value and state the library reads, ours holds too.
void ExpectSameTree(const openvdb::FloatGrid& want, const openvdb::FloatGrid& got) {
    const openvdb::FloatTree& a = want.tree();
    const openvdb::FloatTree& b = got.tree();
    EXPECT_EQ(a.background(), b.background());
    EXPECT_TRUE(a.hasSameTopology(b));
    EXPECT_EQ(a.activeVoxelCount(), b.activeVoxelCount());
    EXPECT_EQ(a.leafCount(), b.leafCount());
    EXPECT_EQ(a.activeTileCount(), b.activeTileCount());
    // Same topology: both walks visit the same voxels and tiles in turn.
    int mismatches = 0;
    auto j = b.cbeginValueAll();
    for (auto i = a.cbeginValueAll(); i; ++i, ++j) {
        if (!j) {
            ++mismatches;
            break;
        }
        if (j.getCoord() != i.getCoord() || *j != *i || j.isValueOn() != i.isValueOn()) ++mismatches;
    }
    EXPECT_FALSE(j);
    EXPECT_EQ(mismatches, 0);
}

TEST(VdbRead, ReadsWhatTheLibraryWroteInEveryStorage) {
    using namespace openvdb::io;
    const struct {
        uint32_t compression;
        bool half;
    } cases[] = {
        {COMPRESS_NONE, false},
        {COMPRESS_ZIP, false},
        {COMPRESS_ACTIVE_MASK, false},
        {COMPRESS_ZIP | COMPRESS_ACTIVE_MASK, false},
        {COMPRESS_BLOSC, false},
        {COMPRESS_BLOSC | COMPRESS_ACTIVE_MASK, false},
        {COMPRESS_NONE, true},
        {COMPRESS_ZIP | COMPRESS_ACTIVE_MASK, true},
        {COMPRESS_BLOSC | COMPRESS_ACTIVE_MASK, true},
    };
    testutil::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE("compression " + std::to_string(c.compression) + (c.half ? " half" : " full"));
        const std::string path = dir.Path("g.vdb");
        WriteSample(path, c.compression, c.half);
        testutil::LogCapture log;
        for (const char* name : {"density", "copy"}) {
            SCOPED_TRACE(name);
            openvdb::FloatGrid::Ptr got = ReaderTree(path, name);
            ASSERT_TRUE(got);
            EXPECT_EQ(got->getName(), name);
            const openvdb::FloatGrid::Ptr library = LibraryRead(path, name);
            ExpectSameTree(*library, *got);
            // Without values: the same active voxels and tiles, so the same bounds.
            openvdb::FloatGrid::Ptr active = ReaderTree(path, name, false);
            ASSERT_TRUE(active);
            EXPECT_TRUE(active->tree().hasSameTopology(library->tree()));
            const openvdb::CoordBBox box = library->evalActiveVoxelBoundingBox();
            // Through the module: the same bounds, the background, then every
            // active tile over its extent and every leaf whole, in the
            // library's order.
            VolumeVdb::Bounds bounds;
            ASSERT_TRUE(VolumeVdb::Shared().ReadBounds(path, name, bounds))
                << (log.messages.empty() ? "" : log.messages.back());
            EXPECT_FALSE(bounds.empty);
            EXPECT_EQ(openvdb::CoordBBox(openvdb::Coord(bounds.min), openvdb::Coord(bounds.max)), box);
            struct Tile {
                openvdb::CoordBBox extent;
                float value;
            };
            struct Leaf {
                openvdb::Coord origin;
                std::vector<float> values;
                std::vector<uint64_t> active;
            };
            std::vector<Tile> tiles;
            std::vector<Leaf> leaves;
            float background = -1.0f;
            int backgroundsFirst = 0;
            ASSERT_TRUE(VolumeVdb::Shared().ReadValues(
                path, name,
                [&](float v) {
                    background = v;
                    if (tiles.empty() && leaves.empty()) ++backgroundsFirst;
                },
                [&](const int32_t* min, const int32_t* max, float v) {
                    EXPECT_TRUE(leaves.empty()) << "a tile after a leaf";
                    tiles.push_back({openvdb::CoordBBox(openvdb::Coord(min), openvdb::Coord(max)), v});
                },
                [&](const int32_t* origin, const float* values, const uint64_t* active) {
                    leaves.push_back({openvdb::Coord(origin), std::vector<float>(values, values + 512),
                                      std::vector<uint64_t>(active, active + 8)});
                }));
            EXPECT_EQ(backgroundsFirst, 1);
            EXPECT_EQ(background, library->tree().background());
            // Tiles: the library's active values above the leaf level.
            size_t k = 0, mismatches = 0;
            for (auto i = library->tree().cbeginValueOn(); i; ++i) {
                if (i.getLevel() == 0) continue;
                openvdb::CoordBBox extent;
                i.getBoundingBox(extent);
                if (k >= tiles.size() || tiles[k].extent != extent || tiles[k].value != *i) ++mismatches;
                ++k;
            }
            EXPECT_EQ(tiles.size(), k);
            // Leaves: each voxel's state, and its value where it is active.
            k = 0;
            for (auto leaf = library->tree().cbeginLeaf(); leaf; ++leaf, ++k) {
                if (k >= leaves.size() || leaves[k].origin != leaf->origin()) {
                    ++mismatches;
                    continue;
                }
                for (openvdb::Index i = 0; i < 512; ++i) {
                    const bool on = (leaves[k].active[i >> 6] >> (i & 63)) & 1u;
                    if (on != leaf->isValueOn(i) || (on && leaves[k].values[i] != leaf->getValue(i)))
                        ++mismatches;
                }
            }
            EXPECT_EQ(leaves.size(), k);
            EXPECT_EQ(mismatches, 0u);
        }
        EXPECT_FALSE(ModuleRead(path, "label"));
        EXPECT_FALSE(ModuleRead(path, "temperature"));
        EXPECT_EQ(log.Count("is not a float grid"), 1);
        EXPECT_EQ(log.Count("holds no grid named"), 1);
        EXPECT_EQ(log.messages.size(), 2u);
    }
}

// Byte positions in a file of one sample grid written with blosc and active
// masks, found from its own layout.
struct Layout {
    explicit Layout(const std::string& b) : bytes(b) {
        const size_t type = Find("Tree_float_5_4_3");
        const size_t positions = type + 16 + 4; // after the type and the empty parent name
        std::memcpy(&gridPos, bytes.data() + positions, 8);
        std::memcpy(&blockPos, bytes.data() + positions + 8, 8);
        endPosAt = positions + 16;
        const size_t compression = static_cast<size_t>(gridPos);
        gridMetaCount = compression + 4;
        stringSize = Find("file_compression") + 16 + 4 + 6; // name, type length, "string"
        const size_t transform = Find("UniformScaleMap", compression);
        const size_t tree = transform + 15 + 120;
        rootTiles = tree + 4 + 4;
        rootChildren = rootTiles + 4;
        firstTileState = rootChildren + 4 + 12 + 4;
        firstLeafBlock = static_cast<size_t>(blockPos) + 64 + 1;
    }
    size_t Find(const std::string& what, size_t from = 0) const {
        const size_t at = bytes.find(what, from);
        EXPECT_NE(at, std::string::npos) << what;
        return at;
    }
    std::string bytes;
    size_t gridMetaCount = 0, stringSize = 0, endPosAt = 0;
    size_t rootTiles = 0, rootChildren = 0, firstTileState = 0, firstLeafBlock = 0;
    int64_t gridPos = 0, blockPos = 0;
};

std::string Patched(std::string bytes, size_t at, const void* value, size_t n) {
    std::memcpy(&bytes[at], value, n);
    return bytes;
}

// Damaged files: each is refused with one record that names what was wrong,
// before the sizes it declares are allocated or its counts looped over.
TEST(VdbRead, DamagedFilesAreRefusedWithOneRecord) {
    testutil::TempDir dir;
    const std::string good = dir.Path("good.vdb");
    {
        openvdb::FloatGrid::Ptr g = Sample(false);
        g->tree().addTile(3, openvdb::Coord(-4096, 0, 0), 1.0f, true); // a root tile comes first
        openvdb::io::File file(good);
        file.setCompression(openvdb::io::COMPRESS_BLOSC | openvdb::io::COMPRESS_ACTIVE_MASK);
        file.write(openvdb::GridPtrVec{g});
    }
    const std::string bytes = testutil::ReadFile(good);
    const Layout at(bytes);
    const uint32_t huge = 0xffffffffu;
    const int64_t hugeBlock = int64_t(1) << 40, beyond = static_cast<int64_t>(bytes.size()) + 1;
    const uint8_t notABool = 117;
    const uint32_t oldVersion = 221;
    const struct {
        const char* what;
        std::string file;
        const char* record;
    } cases[] = {
        {"string metadata of 4 GB", Patched(bytes, at.stringSize, &huge, 4),
         "a metadata value runs past the end"},
        {"four billion metadata entries", Patched(bytes, at.gridMetaCount, &huge, 4),
         "a metadata count declares more entries than the file holds"},
        {"four billion root tiles", Patched(bytes, at.rootTiles, &huge, 4),
         "the root's tile count declares more entries"},
        {"four billion root children", Patched(bytes, at.rootChildren, &huge, 4),
         "the root's child count declares more entries"},
        {"a tile state that is not a bool", Patched(bytes, at.firstTileState, &notABool, 1),
         "a root tile's state is neither true nor false"},
        {"a block of a terabyte", Patched(bytes, at.firstLeafBlock, &hugeBlock, 8),
         "a compressed block declares an impossible size"},
        {"a grid ending beyond the file", Patched(bytes, at.endPosAt, &beyond, 8), "outside the file"},
        {"an old format", Patched(bytes, 8, &oldVersion, 4),
         "format version 221 is not one this program reads"},
        {"not a VDB file", std::string("P6\n2 2\n255\n"), "it is not a VDB file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Path("bad.vdb");
        ASSERT_TRUE(testutil::WriteFile(path, c.file));
        testutil::LogCapture log;
        EXPECT_FALSE(ModuleRead(path, "density"));
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_NE(log.messages[0].find(c.record), std::string::npos) << log.messages[0];
    }
    // The unpatched file reads, so each case above failed by its patch alone.
    testutil::LogCapture log;
    EXPECT_TRUE(ModuleRead(good, "density"));
    EXPECT_TRUE(log.messages.empty());
}

// A file cut anywhere (a copy still being written, a full disk) is refused
// with one record; nothing is read past its end.
TEST(VdbRead, AFileCutAnywhereIsRefused) {
    testutil::TempDir dir;
    const std::string good = dir.Path("good.vdb");
    WriteSample(good, openvdb::io::COMPRESS_ZIP | openvdb::io::COMPRESS_ACTIVE_MASK, false);
    const std::string bytes = testutil::ReadFile(good);
    const std::string path = dir.Path("cut.vdb");
    int refused = 0, cuts = 0;
    for (size_t n = 0; n < bytes.size(); n += n < 400 ? 1 : 97) {
        ASSERT_TRUE(testutil::WriteFile(path, bytes.substr(0, n)));
        testutil::LogCapture log;
        ++cuts;
        if (!ModuleRead(path, "density") && log.messages.size() == 1) ++refused;
    }
    EXPECT_EQ(refused, cuts);
}

// A module that is missing, is no library, or is a library without our
// entry: each read of a good file fails with one record naming the module
// (not only the first read), the version is empty, and nothing crashes.
TEST(VdbRead, AMissingOrBrokenModuleFailsEachReadWithOneRecord) {
    testutil::TempDir dir;
    const std::string good = dir.Path("good.vdb");
    WriteSample(good, openvdb::io::COMPRESS_ZIP, false);
    const std::string notLibrary = dir.Path("libnotalibrary.so");
    ASSERT_TRUE(testutil::WriteFile(notLibrary, "not a shared object"));
    const struct {
        const char* what;
        std::string module;
        const char* record;
    } cases[] = {
        {"missing", dir.Path("libmissing.so"), "cannot be loaded"},
        {"not a library", notLibrary, "cannot be loaded"},
        {"a library without the entry", "libz.so.1", "has no entry MorvalenVdbModule"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VolumeVdb module(c.module);
        for (int attempt = 0; attempt < 2; ++attempt) {
            testutil::LogCapture log;
            VolumeVdb::Bounds bounds;
            EXPECT_FALSE(module.ReadBounds(good, "density", bounds));
            EXPECT_FALSE(module.ReadValues(
                good, "density", [](float) { ADD_FAILURE(); },
                [](const int32_t*, const int32_t*, float) { ADD_FAILURE(); },
                [](const int32_t*, const float*, const uint64_t*) { ADD_FAILURE(); }));
            ASSERT_EQ(log.messages.size(), 2u);
            for (const std::string& m : log.messages) {
                EXPECT_NE(m.find(c.record), std::string::npos) << m;
                EXPECT_NE(m.find(c.module), std::string::npos) << m;
                EXPECT_NE(m.find(good), std::string::npos) << m;
            }
        }
        wxString why;
        EXPECT_TRUE(module.LibraryVersion(&why).empty());
        EXPECT_NE(why.Find(c.record), wxNOT_FOUND) << why;
    }
    // The module beside the test program reads the same file.
    EXPECT_TRUE(ModuleRead(good, "density"));
    EXPECT_FALSE(VolumeVdb::Shared().LibraryVersion().empty());
}

} // namespace
