// The VDB module as the program meets it: this process does not link the VDB
// library, so the first read loads the module from the build folder through
// the program's own loader, and the module brings the library with it.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "common/logcapture.h"
#include "common/tempdir.h"
#include "common/vdbfixtures.h"
#include "common/vdbpattern.h"
#include "core/clsmemoryaccount.h"
#include "simdata/clsvolumeformat.h"
#include "simdata/clsvolumesnap.h"
#include "simdata/clsvolumevdb.h"

namespace {

// Whether a shared object whose name holds `name` is mapped into this process.
bool Mapped(const std::string& name) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(name) != std::string::npos) return true;
    return false;
}

TEST(VdbModule, AProcessWithoutTheLibraryReadsAStepThroughTheModule) {
    namespace p = testutil::vdbpattern;
    // Were the library linked here, the module would find it set up, and a
    // module that cannot start it alone would go unnoticed.
    ASSERT_FALSE(Mapped("libopenvdb"))
        << "this test must run in a process that does not link the VDB library";
    testutil::TempDir dir;
    for (const char* storage : {"default", "none", "zip", "zip-mask", "blosc-mask", "half"}) {
        SCOPED_TRACE(storage);
        const std::string path = dir.Path(std::string(storage) + ".vdb");
        ASSERT_TRUE(testutil::WritePatternVdb(path, storage));
        VolumeFormat_cls format(nullptr, "V"); // automatic box, grid "density"
        testutil::LogCapture log;
        VolumeSnap_cls snap(nullptr, 0);
        snap.SetFileName(path);
        ASSERT_TRUE(snap.SetPath(format, false));
        ASSERT_EQ(snap.sourceKind, VolumeSnapKind_VDB);
        ASSERT_EQ(snap.nx, p::kBoxSize[0]);
        ASSERT_EQ(snap.ny, p::kBoxSize[1]);
        ASSERT_EQ(snap.nz, p::kBoxSize[2]);
        EXPECT_EQ(snap.ox, -p::kBoxMin[0]);
        EXPECT_EQ(snap.oy, -p::kBoxMin[1]);
        EXPECT_EQ(snap.oz, -p::kBoxMin[2]);
        auto copy = format.MakeCopy();
        ASSERT_TRUE(snap.ReadData(copy, 0));
        ASSERT_NE(snap.data8, nullptr);
        int wrong = 0;
        for (int z = 0; z < snap.nz; ++z)
            for (int y = 0; y < snap.ny; ++y)
                for (int x = 0; x < snap.nx; ++x) {
                    const int want = p::Read8(x + p::kBoxMin[0], y + p::kBoxMin[1], z + p::kBoxMin[2]);
                    const int got = snap.data8[x + snap.nx * (y + snap.ny * z)];
                    if (got != want && ++wrong <= 5)
                        ADD_FAILURE()
                            << "voxel " << x << " " << y << " " << z << ": " << got << " not " << want;
                }
        EXPECT_EQ(wrong, 0);
        // Only the read's own notes: no warning about the file or the module.
        EXPECT_EQ(log.Count("VDB"), 0);
        EXPECT_EQ(log.Count("cannot"), 0);
    }
    // The library came with the module, not with this program.
    EXPECT_TRUE(Mapped("libopenvdb"));
    EXPECT_FALSE(VolumeVdb::Shared().LibraryVersion().empty());
}

// A grid at the lowest coordinates a grid can hold: its automatic box starts
// there, so the offsets are 2^31, and every position is worked out without
// passing the ends of 32 bits.
TEST(VdbModule, AGridAtTheLowestCoordinatesReads) {
    namespace p = testutil::vdbpattern;
    testutil::TempDir dir;
    const std::string path = dir.Path("lowest.vdb");
    ASSERT_TRUE(testutil::WritePatternVdb(path, "lowest"));
    VolumeFormat_cls format(nullptr, "V");
    testutil::LogCapture log;
    VolumeSnap_cls snap(nullptr, 0);
    snap.SetFileName(path);
    ASSERT_TRUE(snap.SetPath(format, false));
    ASSERT_EQ(snap.nx, 2);
    ASSERT_EQ(snap.ny, 1);
    ASSERT_EQ(snap.nz, 3);
    const int64_t offset = -static_cast<int64_t>(p::kLowest);
    EXPECT_EQ(snap.ox, offset);
    EXPECT_EQ(snap.oy, offset);
    EXPECT_EQ(snap.oz, offset);
    auto copy = format.MakeCopy();
    ASSERT_TRUE(snap.ReadData(copy, 0));
    ASSERT_NE(snap.data8, nullptr);
    // x fastest: (0, 0, 0) and (1, 0, 2) hold the two voxels, the rest the background.
    const int want[6] = {255, 0, 0, 0, 0, 127};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(snap.data8[i], want[i]) << i;
    EXPECT_EQ(log.Count("VDB"), 0);
}

// A VDB step whose voxels alone pass the memory limit is refused before any
// value is read: a configured box is refused without opening the file, an
// automatic one once the module has given the grid's bounds. The step keeps
// the size it states, holds nothing (no default grid stands in for it) and
// leaves its record to the object that shows it.
TEST(VdbModule, AStepOverTheLimitIsRefusedBeforeItsValuesAreRead) {
    namespace p = testutil::vdbpattern;
    testutil::TempDir dir;
    const std::string path = dir.Path("limit.vdb");
    ASSERT_TRUE(testutil::WritePatternVdb(path, "default"));
    // Less than the pattern's box of 21 x 11 x 8 voxels.
    MemoryAccount::SetLimitForTesting(int64_t(p::kBoxSize[0]) * p::kBoxSize[1] * p::kBoxSize[2] - 1);
    struct Restore {
        ~Restore() { MemoryAccount::SetLimitForTesting(-1); }
    } restore;
    const int64_t heldBefore = MemoryAccount::HeldBytes();
    struct Case {
        const char* box;
        int nx;
    };
    for (const Case& c : {Case{"128 128 128", 128}, Case{"0 0 0", p::kBoxSize[0]}}) {
        SCOPED_TRACE(c.box);
        VolumeFormat_cls format(nullptr, "V");
        format.mVDBBoxSize.SetValue(c.box);
        testutil::LogCapture log;
        VolumeSnap_cls snap(nullptr, 0);
        snap.SetFileName(path);
        ASSERT_TRUE(snap.SetPath(format, false));
        EXPECT_GT(snap.OverLimitBytes(), 0);
        EXPECT_EQ(snap.nx, c.nx);
        EXPECT_EQ(snap.data8, nullptr);
        auto copy = format.MakeCopy();
        EXPECT_FALSE(snap.ReadData(copy, 0));
        EXPECT_EQ(snap.data8, nullptr);
        EXPECT_EQ(snap.data16, nullptr);
        EXPECT_EQ(snap.waitsForRoom, 0) << "refused for the limit, not waiting for room";
        EXPECT_EQ(log.Count("Read Start"), 0);
        EXPECT_EQ(log.Count("default data"), 0);
        EXPECT_EQ(MemoryAccount::HeldBytes(), heldBefore);
    }
}

} // namespace
