// The volume readers: an input is one selector byte and the bytes of a volume
// file. The selector's low two bits pick the file kind: a DF3 file, the same
// DF3 bytes compressed by us into a ".df3.gz" file, the bytes taken as a
// ".gz" file as they are, or a VDB file; the next bits pick the depth the
// gzip reader is told (8, 16 or 32 bits). The file is described and read
// synchronously, as a volume step does.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "common/tempdir.h"
#include "common/df3bytes.h"
#include "common/vdbfixtures.h"
#include "fuzz/fuzzsupport.h"
#include "simdata/clsvolumeformat.h"
#include "simdata/clsvolumesnap.h"

namespace {

enum Kind : uint8_t { Kind_DF3 = 0, Kind_DF3Gzip = 1, Kind_RawGzip = 2, Kind_VDB = 3 };

void WriteSeeds(const std::function<void(const std::string&)>& seed) {
    const auto ramp = [](int64_t i) { return static_cast<double>(i % 200); };
    for (int bytes : {1, 2, 4}) {
        const std::string df3 = testutil::Df3Bytes(3, 4, 5, bytes, ramp);
        const uint8_t depth = static_cast<uint8_t>(bytes == 1 ? 0 : bytes == 2 ? 1 : 2);
        seed(std::string(1, static_cast<char>(Kind_DF3)) + df3);
        seed(std::string(1, static_cast<char>(Kind_DF3Gzip | depth << 2)) + df3);
    }
    // A gzip DF3 header alone that states 1024^3 16-bit voxels (2 GB): the
    // step is refused for the memory limit before anything is allocated.
    seed(std::string(1, static_cast<char>(Kind_DF3Gzip | 1 << 2)) +
         std::string("\x04\x00\x04\x00\x04\x00", 6));
    const testutil::TempDir dir;
    const std::string gz = dir.Path("seed.df3.gz");
    if (!testutil::WriteGzip(gz, testutil::Df3Bytes(4, 4, 2, 2, ramp)))
        fuzz::Fail("cannot write a seed file");
    seed(std::string(1, static_cast<char>(Kind_RawGzip | 1 << 2)) + testutil::ReadFile(gz));
    // VDB files as the program meets them: this target does not link the VDB
    // library, so the first VDB input loads the module from the build folder
    // and the module starts the library. The files come from the fixture
    // writer beside the target: the library's default storage, zip at half
    // width, zip with active masks, and a grid at the lowest coordinates.
    const std::string vdb = dir.Path("seed.vdb");
    for (const char* storage : {"default", "half", "zip-mask", "lowest"}) {
        if (!testutil::WritePatternVdb(vdb, storage)) fuzz::Fail("cannot write a VDB seed file");
        seed(std::string(1, static_cast<char>(Kind_VDB)) + testutil::ReadFile(vdb));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return fuzz::Initialize(WriteSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const Kind kind = static_cast<Kind>(data[0] & 3);
    const int depth = (data[0] >> 2) % 3;
    const std::string body = fuzz::Bytes(data + 1, size - 1);
    fuzz::Globals globals;

    const char* const names[] = {"volume.df3", "volume.df3.gz", "volume.df3.gz", "volume.vdb"};
    const std::string path = fuzz::Scratch().Path(names[kind]);
    const bool written =
        kind == Kind_DF3Gzip ? testutil::WriteGzip(path, body) : testutil::WriteFile(path, body);
    if (!written) fuzz::Fail("cannot write the volume file");

    VolumeFormat_cls format(nullptr, "V");
    format.mDF3GZBitType.SetInt(depth);
    VolumeSnap_cls snap(nullptr, 0);
    snap.SetFileName(path);
    snap.SetPath(format, false);
    fuzz::Check(snap.VoxelCount() <= VolumeSnap_cls::kMaxVoxels, "more voxels than a step may hold");
    auto copy = format.MakeCopy();
    snap.ReadData(copy, 0);
    const int64_t n = snap.VoxelCount();
    const bool held = snap.is16 ? snap.data16 != nullptr : snap.data8 != nullptr;
    // A step refused for a limit keeps the size it states and holds nothing.
    const bool refused = snap.OverLimitBytes() > 0 || snap.OverTextureBudget(VolumeShowBudget());
    fuzz::Check(!refused || (snap.data8 == nullptr && snap.data16 == nullptr), "a refused step holds voxels");
    fuzz::Check(n == 0 || refused || held, "voxels without a buffer");
    // The whole buffer was allocated: its first and last voxels are readable
    // (the address checker stops at a short buffer). Summing every voxel of a
    // large header-declared grid cost a minute per input under the checker.
    if (n > 0 && !refused) {
        const unsigned first = snap.is16 ? snap.data16[0] : snap.data8[0];
        const unsigned last = snap.is16 ? snap.data16[n - 1] : snap.data8[n - 1];
        fuzz::Check(first + last != 0xffffffffu, "unreachable");
    }
    return 0;
}
