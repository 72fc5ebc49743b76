#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/logcapture.h"
#include "common/mappingflags.h"
#include "core/clsmemoryaccount.h"
#include "misc/clsprogramkinds.h"
#include "param/clsattributesnapshot.h"
#include "simdata/clsobjectstatecopy.h"
#include "simdata/clsthreadcallboolean.h"
#include "simdata/clsvolumeforrender.h"
#include "simdata/clsvolumesnap.h"

namespace {

// A step of nx x ny x nz voxels whose value is value(x, y, z).
std::unique_ptr<VolumeSnap_cls> MakeStep(int nx, int ny, int nz, bool wide, const char* path,
                                         const std::function<int(int, int, int)>& value) {
    auto s = std::make_unique<VolumeSnap_cls>(nullptr, 0);
    s->nx = nx;
    s->ny = ny;
    s->nz = nz;
    s->is16 = wide ? 1 : 0;
    s->AllocateBuffers();
    size_t i = 0;
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x, ++i) {
                if (wide)
                    s->data16[i] = static_cast<uint16_t>(value(x, y, z));
                else
                    s->data8[i] = static_cast<uint8_t>(value(x, y, z));
            }
    s->loadedPath = path;
    return s;
}

// Stand-ins for the volume downsizer and boolean: attribute copies by class
// name with their settings.
void AddAttribute(ObjectStateCopy_cls& state, const char* className,
                  const std::vector<std::pair<const char*, const char*>>& settings) {
    // The preparation asks a copy's kind for its role, as the program does
    // once its kinds are registered.
    static const bool kindsRegistered = (RegisterProgramKinds(), true);
    (void)kindsRegistered;
    auto a = std::make_unique<AttributeSnapshot>();
    a->mClassName.mValue = className;
    for (const auto& kv : settings)
        a->mSettings.AddOwnedItem(ConfItemKind_Int, kv.first, kv.second, wxString());
    state.attributes.push_back(std::move(a));
}

std::unique_ptr<ObjectStateCopy_cls> Downsizers(const std::vector<std::array<const char*, 4>>& list) {
    auto state = std::make_unique<ObjectStateCopy_cls>();
    for (const auto& d : list)
        AddAttribute(*state, "VolumeDownsize_cls",
                     {{"Validity=", d[0]}, {"DownsizeX=", d[1]}, {"DownsizeY=", d[2]}, {"DownsizeZ=", d[3]}});
    return state;
}

int At(const VolumeForRender_cls& r, int x, int y, int z) {
    const size_t i = static_cast<size_t>(x) + static_cast<size_t>(r.nx) * (y + static_cast<size_t>(r.ny) * z);
    return r.data16 ? r.data16[i] : r.data8[i];
}

int Code(int x, int y, int z) {
    return (x + 3 * y + 7 * z) % 251;
}

// Target sizes and sample positions of downsizers.
TEST(VolumePrepare, DownsizeTable) {
    const struct {
        const char* what;
        int n;
        std::vector<std::array<const char*, 4>> downsizers;
        int target;
        int stride;
        const char* log;
    } cases[] = {
        {"100 by 3: 33 sampled at 0, 3, ... 96", 100, {{"1", "3", "3", "3"}}, 33, 3, nullptr},
        {"1000 on 100: one voxel", 100, {{"1", "1000", "1000", "1000"}}, 1, 100, nullptr},
        {"two of 2 in a row", 64, {{"1", "2", "2", "2"}, {"1", "2", "2", "2"}}, 16, 4, nullptr},
        {"switched off", 20, {{"0", "2", "2", "2"}}, 20, 1, nullptr},
        {"factor 0 is 1", 20, {{"1", "0", "0", "0"}}, 20, 1, "is taken as 1"},
        {"negative factor is 1", 20, {{"1", "-4", "-4", "-4"}}, 20, 1, "is taken as 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto a = MakeStep(c.n, c.n, c.n, false, "a", Code);
        VolumeForRender_cls r;
        testutil::LogCapture log;
        r.Prepare(a.get(), nullptr, 0, 0.0, Downsizers(c.downsizers), false, 0.0);
        ASSERT_EQ(r.nx, c.target);
        ASSERT_EQ(r.ny, c.target);
        ASSERT_EQ(r.nz, c.target);
        for (int z = 0; z < c.target; ++z)
            for (int y = 0; y < c.target; ++y)
                for (int x = 0; x < c.target; ++x)
                    ASSERT_EQ(At(r, x, y, z), Code(x * c.stride, y * c.stride, z * c.stride)) << x << y << z;
        EXPECT_EQ(log.Count(c.log ? c.log : "is taken as 1"), c.log ? 1 : 0);
    }
}

// The cache test, plain copies, blends and the pairs that do not blend.
TEST(VolumePrepare, CacheCopyAndBlend) {
    auto a = MakeStep(8, 8, 8, false, "a", [](int, int, int) { return 100; });
    auto b = MakeStep(8, 8, 8, false, "b", [](int, int, int) { return 201; });
    auto a16 = MakeStep(8, 8, 8, true, "a16", [](int, int, int) { return 60000; });
    auto small = MakeStep(4, 8, 8, false, "small", [](int, int, int) { return 7; });
    VolumeForRender_cls r;
    r.Prepare(a.get(), b.get(), 3, 0.5, nullptr, false, 0.0);
    EXPECT_EQ(At(r, 1, 2, 3), 150); // trunc(100 * 0.5 + 201 * 0.5)
    EXPECT_EQ(r.GetChangeCounter(), 1);
    EXPECT_EQ(r.GetFirstPath(), "a");
    EXPECT_EQ(r.GetSecondPath(), "b");
    r.Prepare(a.get(), b.get(), 3, 0.500001, nullptr, false, 0.0);
    EXPECT_EQ(r.GetChangeCounter(), 1); // within the cache tolerance
    r.Prepare(a.get(), b.get(), 3, 0.0, nullptr, false, 0.0);
    EXPECT_EQ(At(r, 0, 0, 0), 100); // fraction 0: the first step
    EXPECT_EQ(r.GetChangeCounter(), 2);

    // Another depth at the same count: a buffer of that depth.
    r.Prepare(a16.get(), nullptr, 4, 0.0, nullptr, false, 0.0);
    ASSERT_NE(r.data16, nullptr);
    EXPECT_EQ(r.data8, nullptr);
    EXPECT_EQ(At(r, 7, 7, 7), 60000);
    r.Prepare(a.get(), nullptr, 5, 0.0, nullptr, false, 0.0);
    ASSERT_NE(r.data8, nullptr);
    EXPECT_EQ(r.data16, nullptr);

    // Pairs of another size or depth show the first step, logged once.
    testutil::LogCapture log;
    r.Prepare(a.get(), small.get(), 6, 0.5, nullptr, false, 0.0);
    EXPECT_EQ(At(r, 7, 7, 7), 100);
    r.Prepare(small.get(), a.get(), 7, 0.5, nullptr, false, 0.0);
    EXPECT_EQ(At(r, 3, 7, 7), 7);
    r.Prepare(a.get(), a16.get(), 8, 0.5, nullptr, false, 0.0);
    EXPECT_EQ(At(r, 7, 7, 7), 100);
    EXPECT_EQ(log.Count("differ in size or depth"), 1);
}

// Volumes large enough to be split over workers and to take the 8-bit
// look-up: every voxel equals trunc(a (1 - f) + b f) in double, whatever the
// path, including the voxels at the seams between the workers' chunks.
TEST(VolumePrepare, LargeBlendsAndDownsizesMatchTheFormulaAtEveryVoxel) {
    const auto va = [](int x, int y, int z) { return (x * 7 + y * 13 + z * 29) & 0xffff; };
    const auto vb = [](int x, int y, int z) { return (x * 31 + y * 5 + z * 11 + 3) & 0xffff; };
    const struct {
        const char* what;
        bool wide;
        double f;
        int downsizeZ;
    } cases[] = {
        {"8-bit at 0.5", false, 0.5, 1},
        {"8-bit at 0.3", false, 0.3, 1},
        {"8-bit at 0.999", false, 0.999, 1},
        {"16-bit at 0.7", true, 0.7, 1},
        {"8-bit copy", false, 0.0, 1},
        {"16-bit copy", true, 0.0, 1},
        {"8-bit, every other plane, at 0.25", false, 0.25, 2},
        {"16-bit, every other plane", true, 0.0, 2},
    };
    const int nx = 161, ny = 127, nz = 111; // 2.3 M voxels: not a multiple of anything
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto a = MakeStep(nx, ny, nz, c.wide, "a", va);
        auto b = MakeStep(nx, ny, nz, c.wide, "b", vb);
        const std::string dz = std::to_string(c.downsizeZ);
        VolumeForRender_cls r;
        r.Prepare(a.get(), b.get(), 0, c.f, Downsizers({{"1", "1", "1", dz.c_str()}}), false, 0.0);
        ASSERT_EQ(r.nx, nx);
        ASSERT_EQ(r.nz, nz / c.downsizeZ);
        const int mask = c.wide ? 0xffff : 0xff;
        int wrong = 0;
        for (int z = 0; z < r.nz && wrong < 5; ++z)
            for (int y = 0; y < r.ny; ++y)
                for (int x = 0; x < r.nx; ++x) {
                    const int sz = z * c.downsizeZ;
                    const int av = va(x, y, sz) & mask, bv = vb(x, y, sz) & mask;
                    const int want = c.f == 0.0 ? av : static_cast<int>(av * (1.0 - c.f) + bv * c.f);
                    if (At(r, x, y, z) != want && ++wrong < 5)
                        ADD_FAILURE()
                            << x << " " << y << " " << z << ": " << At(r, x, y, z) << " for " << want;
                }
    }
}

// The 8-bit blend gives trunc(a (1 - f) + b f) in double for every one of the
// 65536 value pairs, at fractions of the vector form with one and with two
// products, at a fraction too small for it, and on every vector lane: each
// plane holds all pairs, shifted by one voxel per plane, and the 17 planes
// are enough to be split over workers.
TEST(VolumePrepare, EightBitBlendMatchesTheFormulaForEveryPairOfValues) {
    const int nz = 17;
    const auto va = [](int x, int, int z) { return (x + z) & 255; };
    const auto vb = [](int, int y, int) { return y; };
    auto a = MakeStep(256, 256, nz, false, "a", va);
    auto b = MakeStep(256, 256, nz, false, "b", vb);
    const float fractions[] = {0.5f,       0.25f,      0.75f,          0.125f, 1.0f / 3.0f, 0.1f,
                               0.3f,       0.7f,       0.9f,           0.999f, 0.0001f,     1e-6f,
                               0.5000001f, 0.9999999f, 1.0f / 4096.0f, 3e-7f,  1e-9f,       2.5e-12f};
    int step = 0;
    for (const float f : fractions) {
        SCOPED_TRACE(f);
        VolumeForRender_cls r;
        r.Prepare(a.get(), b.get(), step++, f, nullptr, false, 0.0);
        ASSERT_NE(r.data8, nullptr);
        const double fd = f, g = 1.0 - fd;
        int wrong = 0;
        for (int z = 0; z < nz && wrong < 5; ++z)
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x) {
                    const int av = va(x, y, z), bv = vb(x, y, z);
                    const int want = static_cast<int>(av * g + bv * fd);
                    if (At(r, x, y, z) != want && ++wrong < 5)
                        ADD_FAILURE()
                            << "a " << av << " b " << bv << ": " << At(r, x, y, z) << " for " << want;
                }
    }
}

// A step without voxels (a missing file, an empty VDB grid) gives an empty
// result that draws nothing.
TEST(VolumePrepare, EmptyStepGivesAnEmptyResult) {
    VolumeSnap_cls empty(nullptr, 0);
    auto a = MakeStep(4, 4, 4, false, "a", Code);
    VolumeForRender_cls r;
    r.Prepare(a.get(), nullptr, 0, 0.0, nullptr, false, 0.0);
    ASSERT_NE(r.data8, nullptr);
    r.Prepare(&empty, nullptr, 1, 0.0, nullptr, false, 0.0);
    EXPECT_EQ(r.VoxelCount(), 0);
    EXPECT_FALSE(r.HasVoxels());
    r.Prepare(nullptr, nullptr, 2, 0.0, Downsizers({{"1", "2", "2", "2"}}), false, 0.0);
    EXPECT_FALSE(r.HasVoxels());
    EXPECT_EQ(r.GetChangeCounter(), 3);
}

// A frame that nothing changes shows the step's own voxels, charged once
// with the step; a downsized, blended or masked frame has voxels of its own,
// charged before they are made and given back with the frame; a frame whose
// voxels do not fit beside what is held is left empty and tells what it
// needed, and is made when asked again once there is room.
TEST(VolumePrepare, FramesShareUnchangedVoxelsAndChargeTheirOwn) {
    constexpr int kSide = 32;
    constexpr int64_t kStep = int64_t(kSide) * kSide * kSide;
    auto a = MakeStep(kSide, kSide, kSide, false, "a", Code);
    auto b = MakeStep(kSide, kSide, kSide, false, "b", [](int, int, int) { return 200; });
    const struct {
        const char* what;
        std::vector<std::array<const char*, 4>> downsizers;
        bool blend;
        bool shares;
        int64_t own; // bytes of voxels of its own
        int at1;     // the voxel (1, 0, 0) shown
    } cases[] = {
        {"nothing changes them", {}, false, true, 0, Code(1, 0, 0)},
        {"a downsizer switched off", {{"0", "2", "2", "2"}}, false, true, 0, Code(1, 0, 0)},
        {"halved on every axis", {{"1", "2", "2", "2"}}, false, false, kStep / 8, Code(2, 0, 0)},
        {"blended with the next step", {}, true, false, kStep, static_cast<int>(Code(1, 0, 0) * 0.75 + 50)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t before = MemoryAccount::HeldBytes();
        VolumeForRender_cls r;
        r.Prepare(a.get(), c.blend ? b.get() : nullptr, 0, c.blend ? 0.25 : 0.0, Downsizers(c.downsizers),
                  false, 0.0);
        ASSERT_TRUE(r.HasVoxels());
        EXPECT_EQ(r.SharesStep(), c.shares);
        EXPECT_EQ(r.data8.get() == a->data8.get(), c.shares);
        EXPECT_EQ(MemoryAccount::HeldBytes() - before, c.own);
        EXPECT_EQ(r.HeldBytes(), c.own);
        EXPECT_EQ(At(r, 1, 0, 0), c.at1);
        r.FreeArrays();
        EXPECT_EQ(MemoryAccount::HeldBytes(), before);
    }
    // No room for a frame of its own: empty, and made once there is room.
    struct LimitScope {
        ~LimitScope() { MemoryAccount::SetLimitForTesting(-1); }
    } scope;
    MemoryAccount::SetLimitForTesting(MemoryAccount::HeldBytes() + kStep / 16);
    VolumeForRender_cls r;
    r.Prepare(a.get(), nullptr, 0, 0.0, Downsizers({{"1", "2", "1", "1"}}), false, 0.0);
    EXPECT_FALSE(r.HasVoxels());
    EXPECT_EQ(r.RefusedBytes(), kStep / 2);
    MemoryAccount::SetLimitForTesting(-1);
    r.Prepare(a.get(), nullptr, 0, 0.0, Downsizers({{"1", "2", "1", "1"}}), false, 0.0);
    EXPECT_TRUE(r.HasVoxels());
    EXPECT_EQ(r.RefusedBytes(), 0);
    EXPECT_EQ(At(r, 1, 0, 0), Code(2, 0, 0));
}

// A step's buffer and the prepared copy are fresh memory of up to gigabytes:
// faulted in by small pages, a new 512^3 step took seconds before its read
// began. Both are advised for huge pages before their first touch, and a
// new step still starts zeroed.
TEST(VolumePrepare, GridBuffersAreAdvisedForHugePagesAndAStepStartsZeroed) {
    for (const bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "16 bit" : "8 bit");
        VolumeSnap_cls step(nullptr, 0);
        step.nx = step.ny = step.nz = 160; // 4 or 8 MB
        step.is16 = wide ? 1 : 0;
        step.AllocateBuffers();
        const size_t n = size_t(160) * 160 * 160;
        const void* middle = wide ? static_cast<const void*>(step.data16.get() + n / 2)
                                  : static_cast<const void*>(step.data8.get() + n / 2);
        ASSERT_NE(middle, nullptr);
        EXPECT_NE(testutil::MappingFlags(middle).find(" hg"), std::string::npos)
            << testutil::MappingFlags(middle);
        if (wide)
            EXPECT_TRUE(
                std::all_of(step.data16.get(), step.data16.get() + n, [](uint16_t v) { return v == 0; }));
        else
            EXPECT_TRUE(
                std::all_of(step.data8.get(), step.data8.get() + n, [](uint8_t v) { return v == 0; }));
        step.loadedPath = "a";
        VolumeForRender_cls r;
        r.Prepare(&step, nullptr, 0, 0.0, nullptr, false, 0.0);
        ASSERT_TRUE(r.HasVoxels());
        const void* prepared = wide ? static_cast<const void*>(r.data16.get() + n / 2)
                                    : static_cast<const void*>(r.data8.get() + n / 2);
        EXPECT_NE(testutil::MappingFlags(prepared).find(" hg"), std::string::npos);
    }
}

// Volume booleans run on the mask worker in list order; a boolean that is
// switched off keeps every voxel; the signatures tell the processors apart.
TEST(VolumePrepare, BooleansMaskTheVoxels) {
    ThreadCallBoolean_cls::Ops ops;
    // Test-only boolean: clears the x range [From, To).
    ops.applyMask = [](const AttributeSnapshot& b, const ObjectStateCopy_cls&, unsigned char* mask,
                       int32_t nx, int32_t ny, int32_t nz, double) {
        const long long from = SnapInt(b, "From="), to = SnapInt(b, "To=");
        for (int64_t i = 0; i < int64_t(nx) * ny * nz; ++i)
            if (i % nx >= from && i % nx < to) mask[i] = 0;
    };
    ops.signature = [](const ObjectStateCopy_cls&, const AttributeSnapshot& b, double) {
        return "B" + SnapText(b, "From=") + "-" + SnapText(b, "To=");
    };
    const ThreadCallBoolean_cls::Ops previous = ThreadCallBoolean_cls::SetOps(ops);
    auto a = MakeStep(10, 3, 2, true, "a", [](int, int, int) { return 5000; });
    const struct {
        const char* what;
        const char* validity;
        std::vector<int> kept; // x values that keep their voxels
        const char* signature;
    } cases[] = {{"on", "1", {0, 1, 2, 6, 7, 8, 9}, "::0::0::0::0B3-6"},
                 {"off", "0", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, "::0::0::0::0B3-6"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto state = Downsizers({{"1", "1", "1", "1"}});
        AddAttribute(*state, "VolumeBoolean_cls", {{"Validity=", c.validity}, {"From=", "3"}, {"To=", "6"}});
        VolumeForRender_cls r;
        r.Prepare(a.get(), nullptr, 0, 0.0, std::move(state), false, 0.0);
        ASSERT_NE(r.GetMask(), nullptr);
        for (int x = 0; x < 10; ++x) {
            const bool kept = std::find(c.kept.begin(), c.kept.end(), x) != c.kept.end();
            EXPECT_EQ(At(r, x, 2, 1), kept ? 5000 : 0) << x;
        }
        EXPECT_EQ(r.GetDataProcSignature(), c.signature);
    }
    VolumeForRender_cls none;
    none.Prepare(a.get(), nullptr, 0, 0.0, std::make_unique<ObjectStateCopy_cls>(), false, 0.0);
    EXPECT_EQ(none.GetDataProcSignature(), "");
    ThreadCallBoolean_cls::SetOps(previous);
}

} // namespace
