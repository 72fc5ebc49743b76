#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <wx/filefn.h>

#include "app/clspreference.h"
#include "core/clsapphooks.h"
#include "core/clsmemoryaccount.h"
#include "common/globalsfixture.h"
#include "common/gzipmembers.h"
#include "common/logcapture.h"
#include "common/pngfixtures.h"
#include "common/readfinished.h"
#include "common/tempdir.h"
#include "common/usermessages.h"
#include "common/volumefiles.h"
#include "core/clsprogramstate.h"
#include "param/clstimectrl.h"
#include "simdata/clsvolumeformat.h"
#include "simdata/clsobjectstatecopy.h"
#include "simdata/clsvolumeforrender.h"
#include "simdata/clsvolumesequence.h"
#include "simdata/clsvolumesnap.h"
#include "simdata/readthread/clsthreaddf3read.h"

namespace {

using testutil::DefaultVoxel;
using testutil::Df3Bytes;

// A record described for a file and read on this thread.
std::unique_ptr<VolumeSnap_cls> DescribeAndRead(const wxString& file, const VolumeFormat_cls& format,
                                                bool imageSequence = false) {
    auto snap = std::make_unique<VolumeSnap_cls>(nullptr, 0);
    snap->SetFileName(file);
    EXPECT_TRUE(snap->SetPath(format, imageSequence));
    auto copy = format.MakeCopy();
    snap->ReadData(copy, 0);
    return snap;
}

// The voxel of a record at index i, whichever buffer it has.
int Voxel(const VolumeSnap_cls& s, int64_t i) {
    return s.data16 ? s.data16[i] : s.data8[i];
}

uint16_t Float16(double v) {
    const float f = static_cast<float>(v);
    return static_cast<uint16_t>(f * 65535.0f);
}

int DefaultAt(int64_t i) {
    return DefaultVoxel(static_cast<int>(i % 64), 64);
}

struct Df3Case {
    const char* what;
    std::string name; // file name; ".gz" names are written compressed
    std::string bytes;
    int gzType;
    int nx, ny, nz;
    bool is16, isFloat;
    std::function<int(int64_t)> expect;
    const char* log; // the one warning the case gives, or null
};

// Every DF3 shape the reader meets: the three lengths of a plain file, a
// size field above 32767, files too short for a header or for their data,
// a header whose voxel count overflows 32 bits, and gzip files of each depth.
// Each gives its size and depth or the default data, every voxel defined.
TEST(VolumeDF3, HeaderAndVoxelTable) {
    testutil::TempDir dir;
    auto ramp8 = [](int64_t i) { return static_cast<double>(i % 251); };
    auto ramp16 = [](int64_t i) { return static_cast<double>((i * 2654435761LL) % 65536); };
    auto unit = [](int64_t i) { return static_cast<double>(i % 100) / 99.0; };
    const std::string header64("\xff\xff\xff\xff\xff\xff", 6);
    const std::string short16 = Df3Bytes(4, 4, 4, 2, ramp16).substr(0, 6 + 100);
    const std::vector<Df3Case> cases = {
        {"64^3 8-bit (262,150 bytes)", "a.df3", Df3Bytes(64, 64, 64, 1, ramp8), 0, 64, 64, 64, false, false,
         [&](int64_t i) { return static_cast<int>(ramp8(i)); }, nullptr},
        {"64^3 16-bit (524,294 bytes)", "b.df3", Df3Bytes(64, 64, 64, 2, ramp16), 0, 64, 64, 64, true, false,
         [&](int64_t i) { return static_cast<int>(ramp16(i)); }, nullptr},
        {"64^3 float (1,048,582 bytes)", "c.DF3", Df3Bytes(64, 64, 64, 4, unit), 0, 64, 64, 64, true, true,
         [&](int64_t i) { return static_cast<int>(Float16(unit(i))); }, nullptr},
        {"size field 40,000 is unsigned", "d.df3", Df3Bytes(40000, 1, 2, 1, ramp8), 0, 40000, 1, 2, false,
         false, [&](int64_t i) { return static_cast<int>(ramp8(i)); }, nullptr},
        {"3-byte file: no header", "e.df3", std::string("\x00\x40\x00", 3), 0, 64, 64, 64, false, false,
         DefaultAt, "shorter than the 6-byte DF3 header"},
        {"header only: every voxel 0", "f.df3", Df3Bytes(4, 4, 4, 1, ramp8).substr(0, 6), 0, 4, 4, 4, false,
         false, [](int64_t) { return 0; }, "ends after 0 of 64 voxels"},
        {"65535^3 header: count beyond the limit", "g.df3", header64 + "abc", 0, 64, 64, 64, false, false,
         DefaultAt, "cannot be used"},
        {"gzip 8-bit", "h.df3.gz", Df3Bytes(8, 8, 8, 1, ramp8), 0, 8, 8, 8, false, false,
         [&](int64_t i) { return static_cast<int>(ramp8(i)); }, nullptr},
        {"gzip 16-bit", "i.df3.gz", Df3Bytes(8, 8, 8, 2, ramp16), 1, 8, 8, 8, true, false,
         [&](int64_t i) { return static_cast<int>(ramp16(i)); }, nullptr},
        {"gzip float", "j.df3.gz", Df3Bytes(8, 8, 8, 4, unit), 2, 8, 8, 8, true, true,
         [&](int64_t i) { return static_cast<int>(Float16(unit(i))); }, nullptr},
        {"gzip 16-bit truncated: read to its end, the rest 0", "k.df3.gz", short16, 1, 4, 4, 4, true, false,
         [&](int64_t i) { return i < 50 ? static_cast<int>(ramp16(i)) : 0; }, "ends after 50 of 64 voxels"},
        {"gzip of 3 bytes", "l.df3.gz", std::string("\x00\x40\x00", 3), 1, 64, 64, 64, false, false,
         DefaultAt, "shorter than the 6-byte DF3 header"},
    };
    for (const Df3Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = dir.Path(c.name);
        const bool gz = c.name.size() > 3 && c.name.compare(c.name.size() - 3, 3, ".gz") == 0;
        ASSERT_TRUE(gz ? testutil::WriteGzip(file, c.bytes) : testutil::WriteFile(file, c.bytes));
        VolumeFormat_cls format(nullptr, "V");
        format.mDF3GZBitType.SetInt(c.gzType);
        testutil::LogCapture log;
        auto s = DescribeAndRead(file, format);
        EXPECT_EQ(s->nx, c.nx);
        EXPECT_EQ(s->ny, c.ny);
        EXPECT_EQ(s->nz, c.nz);
        EXPECT_EQ(s->is16 != 0, c.is16);
        EXPECT_EQ(s->floatSource != 0, c.isFloat);
        ASSERT_EQ(s->data16 != nullptr, c.is16);
        ASSERT_EQ(s->data8 != nullptr, !c.is16);
        EXPECT_EQ(s->readRequested != 0, s->IsLoaded());
        const int64_t n = int64_t(c.nx) * c.ny * c.nz;
        int64_t wrong = 0;
        for (int64_t i = 0; i < n; ++i)
            if (Voxel(*s, i) != c.expect(i) && wrong++ < 3)
                ADD_FAILURE() << "voxel " << i << ": " << Voxel(*s, i);
        EXPECT_EQ(wrong, 0);
        if (c.log) {
            EXPECT_EQ(log.Count(c.log), 1);
        }
        using Plain = int (*)(int64_t);
        const bool defaults = c.expect.target<Plain>() && *c.expect.target<Plain>() == &DefaultAt;
        EXPECT_EQ(log.Count("default data"), defaults ? 1 : 0);
    }
}

// Float samples outside 0 ... 1 are clamped, NaN reads as 0.
// Describing a step reads its header only: the buffer is made by the read,
// so the steps ahead that prefetch describes take no memory. Sparse files
// state the sizes.
TEST(VolumeDF3, DescribingAStepAllocatesNothingUntilItIsRead) {
    testutil::TempDir dir;
    const struct {
        const char* what;
        int side;
        int bytes; // per voxel: decides the file's stated length
        bool is16;
    } cases[] = {
        {"1024^3 8-bit, header only", 1024, 0, false},
        {"512^3 16-bit at full length", 512, 2, true},
        {"16^3 8-bit at full length", 16, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = dir.Path("h.df3");
        // The header alone: the grid's own bytes are a hole, or missing.
        const char s0 = static_cast<char>(c.side >> 8), s1 = static_cast<char>(c.side & 0xff);
        ASSERT_TRUE(testutil::WriteFile(file, std::string{s0, s1, s0, s1, s0, s1}));
        const int64_t n = int64_t(c.side) * c.side * c.side;
        if (c.bytes > 0) {
            ASSERT_EQ(truncate(file.c_str(), static_cast<off_t>(6 + n * c.bytes)), 0);
        }
        VolumeFormat_cls format(nullptr, "V");
        VolumeSnap_cls s(nullptr, 0);
        s.SetFileName(file);
        ASSERT_TRUE(s.SetPath(format, false));
        EXPECT_EQ(s.nx, c.side);
        EXPECT_EQ(s.is16 != 0, c.is16);
        EXPECT_EQ(s.data8, nullptr);
        EXPECT_EQ(s.data16, nullptr);
        EXPECT_EQ(s.allocNx, 0);
        EXPECT_EQ(s.StepBytes(), n * (c.is16 ? 2 : 1));
        if (c.side <= 16) {
            auto copy = format.MakeCopy();
            ASSERT_TRUE(s.ReadData(copy, 0));
            EXPECT_NE(s.data8, nullptr);
            EXPECT_EQ(s.allocNx, c.side);
        }
    }
}

// Frames and surface builds share a step's voxels instead of copying them:
// a step read again from another file of the same size reads into voxels of
// its own, and the frame keeps what it showed (with its charge) until it lets
// go.
TEST(VolumeDF3, AStepReadAgainLeavesTheVoxelsAFrameSharesAsTheyWere) {
    testutil::TempDir dir;
    constexpr int kSide = 16;
    constexpr int64_t kStep = int64_t(kSide) * kSide * kSide;
    ASSERT_TRUE(testutil::WriteFile(dir.Path("first.df3"),
                                    Df3Bytes(kSide, kSide, kSide, 1, [](int64_t) { return 11; })));
    ASSERT_TRUE(testutil::WriteFile(dir.Path("second.df3"),
                                    Df3Bytes(kSide, kSide, kSide, 1, [](int64_t) { return 22; })));
    VolumeFormat_cls format(nullptr, "V");
    const int64_t before = MemoryAccount::HeldBytes();
    VolumeSnap_cls s(nullptr, 0);
    auto read = [&](const char* name) {
        s.SetFileName(dir.Path(name));
        ASSERT_TRUE(s.SetPath(format, false));
        auto copy = format.MakeCopy();
        ASSERT_TRUE(s.ReadData(copy, 0));
    };
    read("first.df3");
    VolumeForRender_cls frame;
    frame.Prepare(&s, nullptr, 0, 0.0, nullptr, false, 0.0);
    ASSERT_TRUE(frame.SharesStep());
    EXPECT_EQ(MemoryAccount::HeldBytes() - before, kStep);
    read("second.df3");
    EXPECT_EQ(s.data8[7], 22);
    EXPECT_EQ(frame.data8[7], 11) << "the shared voxels were not written";
    EXPECT_EQ(MemoryAccount::HeldBytes() - before, 2 * kStep);
    frame.FreeArrays();
    EXPECT_EQ(MemoryAccount::HeldBytes() - before, kStep);
    // Not shared: read again into the same buffer.
    const uint8_t* buffer = s.data8.get();
    read("first.df3");
    EXPECT_EQ(s.data8.get(), buffer);
    EXPECT_EQ(s.data8[7], 11);
    s.FreeData();
    EXPECT_EQ(MemoryAccount::HeldBytes(), before);
}

TEST(VolumeDF3, FloatSamplesAreClamped) {
    const struct {
        float v;
        int expect;
    } cases[] = {{0.5f, 32767},
                 {1.0f, 65535},
                 {1.5f, 65535},
                 {-0.1f, 0},
                 {0.0f, 0},
                 {std::numeric_limits<float>::quiet_NaN(), 0},
                 {std::numeric_limits<float>::infinity(), 65535}};
    for (const auto& c : cases)
        EXPECT_EQ(ThreadDF3Read::FloatTo16(c.v), c.expect) << c.v;
}

// A file deleted after its header was read: an 8-bit step gets 128 in slices
// 0 ... 64 and 0 above; a 16-bit step fills its own buffer the same way.
TEST(VolumeDF3, FileGoneAfterTheHeader) {
    testutil::TempDir dir;
    VolumeFormat_cls format(nullptr, "V");
    for (int bytes : {1, 2}) {
        SCOPED_TRACE(bytes);
        const std::string file = dir.Path("gone.df3");
        ASSERT_TRUE(testutil::WriteFile(file, Df3Bytes(3, 2, 70, bytes, [](int64_t) { return 7.0; })));
        VolumeSnap_cls s(nullptr, 0);
        s.SetFileName(file);
        ASSERT_TRUE(s.SetPath(format, false));
        wxRemoveFile(file);
        auto copy = format.MakeCopy();
        testutil::LogCapture log;
        EXPECT_TRUE(s.ReadData(copy, 0));
        ASSERT_EQ(s.data16 != nullptr, bytes == 2);
        for (int64_t i = 0; i < 3 * 2 * 70; ++i) {
            const int z = static_cast<int>(i / 6);
            ASSERT_EQ(Voxel(s, i), z <= 64 ? (bytes == 2 ? 128 << 8 : 128) : 0) << i;
        }
        EXPECT_EQ(log.Count("cannot be opened"), 1);
    }
}

// A step that changes depth at the same voxel count gets a buffer of the new
// depth; its voxels are those of the new file.
TEST(VolumeDF3, DepthChangeAtTheSameCount) {
    testutil::TempDir dir;
    VolumeFormat_cls format(nullptr, "V");
    ASSERT_TRUE(testutil::WriteFile(dir.Path("a.df3"), Df3Bytes(16, 16, 16, 1, [](int64_t) { return 9.0; })));
    ASSERT_TRUE(
        testutil::WriteFile(dir.Path("b.df3"), Df3Bytes(16, 16, 16, 2, [](int64_t i) { return i * 3.0; })));
    VolumeSnap_cls s(nullptr, 0);
    for (const char* name : {"a.df3", "b.df3", "a.df3"}) {
        SCOPED_TRACE(name);
        s.SetFileName(dir.Path(name));
        ASSERT_TRUE(s.SetPath(format, false));
        auto copy = format.MakeCopy();
        ASSERT_TRUE(s.ReadData(copy, 0));
        const bool wide = name[0] == 'b';
        ASSERT_EQ(s.data16 != nullptr, wide);
        ASSERT_EQ(s.data8 != nullptr, !wide);
        for (int64_t i = 0; i < 4096; ++i)
            ASSERT_EQ(Voxel(s, i), wide ? static_cast<int>(i * 3) : 9) << i;
    }
}

// A short file read into a buffer that held a longer step of the same size:
// the voxels past its data are 0, not the earlier step's.
TEST(VolumeDF3, ShortDataAfterAFullStepReadsAsZero) {
    testutil::TempDir dir;
    VolumeFormat_cls format(nullptr, "V");
    ASSERT_TRUE(testutil::WriteFile(dir.Path("full.df3"), Df3Bytes(8, 8, 8, 1, [](int64_t) { return 7.0; })));
    ASSERT_TRUE(testutil::WriteFile(dir.Path("short.df3"),
                                    Df3Bytes(8, 8, 8, 1, [](int64_t) { return 3.0; }).substr(0, 6 + 100)));
    VolumeSnap_cls s(nullptr, 0);
    for (const char* name : {"full.df3", "short.df3"}) {
        s.SetFileName(dir.Path(name));
        ASSERT_TRUE(s.SetPath(format, false));
        auto copy = format.MakeCopy();
        ASSERT_TRUE(s.ReadData(copy, 0));
    }
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(s.data8[i], i < 100 ? 3 : 0) << i;
}

// Paths the program has no reader for, and "None": default data, never a
// read left requested; freeing and destroying return at once.
// Gzip volume data unfolds no further than the voxels its header states: a
// 16^3 header followed by 32 MiB of zeros (a file of about 32 KB) reads as
// its 4096 voxels under a 16 MB limit, which unfolding the whole stream would
// pass; a step whose voxels alone pass the limit is refused when it is
// described: it holds nothing, not even default data, and is never read (the
// object that shows it tells why), until the limit holds it.
TEST(VolumeDF3, GzipDataUnfoldsOnlyAsFarAsItsHeaderStates) {
    testutil::TempDir dir;
    Preference_cls pref;
    pref.FindItemByKey("MemoryLimitMB")->mValue = "16";
    struct Restore {
        const ConfListContainer_cls* old;
        ~Restore() { AppHooks::SetPreferences(old); }
    } restore{AppHooks::SetPreferences(&pref)};
    const auto ramp = [](int64_t i) { return static_cast<double>(i % 200); };
    const std::string small = dir.Path("small.df3.gz");
    ASSERT_TRUE(testutil::WriteGzip(small, Df3Bytes(16, 16, 16, 1, ramp) + std::string(32u << 20, '\0')));
    VolumeFormat_cls format(nullptr, "V");
    {
        testutil::LogCapture log;
        auto s = DescribeAndRead(small, format);
        ASSERT_EQ(s->nx, 16);
        ASSERT_NE(s->data8, nullptr);
        int wrong = 0;
        for (int64_t i = 0; i < 4096; ++i)
            wrong += s->data8[i] != i % 200;
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(log.Count("Cannot read"), 0);
    }
    // 256^3 16-bit voxels take 32 MiB.
    const std::string large = dir.Path("large.df3.gz");
    ASSERT_TRUE(
        testutil::WriteGzip(large, std::string("\x01\x00\x01\x00\x01\x00", 6) + std::string(4096, '\x07')));
    format.mDF3GZBitType.SetInt(1);
    testutil::LogCapture log;
    auto s = DescribeAndRead(large, format);
    // Refused when described, before any buffer was made.
    EXPECT_EQ(s->nx, 256);
    EXPECT_EQ(s->OverLimitBytes(), int64_t(32) << 20);
    EXPECT_EQ(s->data8, nullptr);
    EXPECT_EQ(s->data16, nullptr);
    EXPECT_EQ(s->ChargedBytes(), 0);
    EXPECT_FALSE(s->IsLoaded());
    EXPECT_EQ(log.Count("Read Start"), 0);
    EXPECT_EQ(log.Count("default data"), 0);
    auto copy = format.MakeCopy();
    EXPECT_FALSE(s->SetPath(format, false)) << "described again under the same limit";
    EXPECT_FALSE(s->ReadData(copy, 0));
    // A limit that holds it: described again and read.
    pref.FindItemByKey("MemoryLimitMB")->mValue = "64";
    EXPECT_TRUE(s->SetPath(format, false));
    EXPECT_EQ(s->OverLimitBytes(), 0);
    EXPECT_TRUE(s->ReadData(copy, 0));
    s->WaitForRead();
    ASSERT_NE(s->data16, nullptr);
    EXPECT_EQ(s->data16[0], 0x0707);
}

// The stated size in a gzip file's last four bytes, replaced.
std::string WithGzipStatedSize(std::string gz, uint32_t stated) {
    for (int i = 0; i < 4; ++i)
        gz[gz.size() - 4 + i] = static_cast<char>((stated >> (8 * i)) & 0xFF);
    return gz;
}

// Gzip DF3 files as a disk may hold them: one member or two, more data than
// the header states, or a trailer that states a size that is not its own (the
// header's size while more follows, too small, too large) read the header's
// voxels. A stream cut or damaged inside the voxels is a failed read with its
// one record, and the step shows the missing file's pattern. The voxels do not
// compress, so the header's piece of the file is whole in every case.
TEST(VolumeDF3, GzipFilesOfEveryShapeReadTheirVoxelsOrFailCleanly) {
    testutil::TempDir dir;
    constexpr int kNx = 128, kNy = 64, kNz = 64;
    const auto value = [](int64_t i) {
        uint32_t x = static_cast<uint32_t>(i) * 2654435761u;
        x ^= x >> 15;
        return static_cast<double>((x * 2246822519u) >> 16);
    };
    const std::string df3 = Df3Bytes(kNx, kNy, kNz, 2, value);
    const std::string more = Df3Bytes(32, 32, 32, 2, value);
    auto gzip = [&](const std::string& bytes) {
        const std::string tmp = dir.Path("tmp.gz");
        EXPECT_TRUE(testutil::WriteGzip(tmp, bytes));
        return testutil::ReadFile(tmp);
    };
    const std::string exact = gzip(df3);
    const std::string longer = gzip(df3 + more);
    const uint32_t size = static_cast<uint32_t>(df3.size());
    ASSERT_GT(exact.size(), 1000000u);
    struct Case {
        const char* what;
        std::string bytes;
        bool reads;
    };
    const Case cases[] = {
        {"exactly the header's voxels", exact, true},
        {"two members", gzip(df3.substr(0, 600000)) + gzip(df3.substr(600000)), true},
        {"more than the header states", longer, true},
        // The header's voxels are all there; what follows them is never
        // unpacked, so the trailer that misstates it is not reached.
        {"stated size of the header's voxels, more data", WithGzipStatedSize(longer, size), true},
        // Every voxel is there and agrees with the checksum; only the size is wrong.
        {"stated size too small", WithGzipStatedSize(exact, size - 100), true},
        {"stated size too large", WithGzipStatedSize(exact, size + 100), true},
        {"stated size far too large", WithGzipStatedSize(exact, 0xFFFFFF00u), true},
        {"cut inside the voxels", exact.substr(0, 800000), false},
        {"damaged voxels",
         [&] {
             std::string d = exact;
             for (size_t i = 700000; i < 700500; ++i)
                 d[i] = static_cast<char>(d[i] ^ 0x5A);
             return d;
         }(),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Path("v.df3.gz");
        ASSERT_TRUE(testutil::WriteFile(path, c.bytes));
        VolumeFormat_cls format(nullptr, "V");
        format.mDF3GZBitType.SetInt(1);
        testutil::LogCapture log;
        auto s = DescribeAndRead(path, format);
        ASSERT_EQ(s->nx, kNx);
        ASSERT_EQ(s->nz, kNz);
        ASSERT_NE(s->data16, nullptr);
        int wrong = 0;
        for (int64_t i = 0; i < int64_t(kNx) * kNy * kNz; ++i)
            wrong += s->data16[i] != (c.reads ? value(i) : 128 << 8);
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(log.Count("gzip stream"), c.reads ? 0 : 1);
    }
}

// Gzip DF3 files are described and read through the one gzip stream every
// reader uses: an empty first member, a header spread over members and a
// member header with a name, a comment, extra fields or a header checksum
// read as one member does; a trailer that misstates the size of voxels that
// are all there, or a header checksum that does not match the header, reads
// them as the whole-file readers do, and so does a plain DF3 file named
// ".gz", each with at most one record. A stream cut or damaged before the header ends shows
// the default grid, one cut or damaged among the voxels fills the missing
// file's pattern, and a whole stream with fewer voxels reads them and zeros
// the rest, each with its one record (and the damage of a later member with
// its own). What follows the voxels is never unpacked, so it is not told.
TEST(VolumeDF3, GzipVolumesAreDescribedAndReadThroughTheOneGzipStream) {
    testutil::TempDir dir;
    constexpr int kNx = 40, kNy = 30, kNz = 20;
    constexpr int64_t kVoxels = int64_t(kNx) * kNy * kNz;
    const auto value = [](int64_t i) {
        uint32_t x = static_cast<uint32_t>(i + 1) * 2654435761u;
        x ^= x >> 13;
        return static_cast<double>((x * 2246822519u) >> 16);
    };
    const std::string df3 = Df3Bytes(kNx, kNy, kNz, 2, value);
    const uint32_t size = static_cast<uint32_t>(df3.size());
    using testutil::GzipMember;
    using Options = testutil::GzipMemberOptions;
    Options checksum;
    checksum.headerChecksum = true;
    Options everyField = checksum;
    everyField.name = "grid.df3";
    everyField.comment = "made by a solver";
    everyField.extra = std::string("AB\x04\x00tool", 8);
    auto stating = [](uint32_t stated) {
        Options o;
        o.statesSize = false;
        o.statedSize = stated;
        return o;
    };
    std::string byteMembers;
    for (int i = 0; i < 6; ++i)
        byteMembers += GzipMember(df3.substr(i, 1));
    byteMembers +=
        GzipMember(df3.substr(6, 1000)) + GzipMember(df3.substr(1006, 20000)) + GzipMember(df3.substr(21006));
    std::string wrongHeaderChecksum = GzipMember(df3, everyField);
    const size_t crc16At =
        10 + 2 + everyField.extra.size() + everyField.name.size() + 1 + everyField.comment.size() + 1;
    wrongHeaderChecksum[crc16At] = static_cast<char>(wrongHeaderChecksum[crc16At] ^ 0x5A);
    const std::string firstOfTwo = GzipMember(df3.substr(0, 9000));
    const std::string secondLies = firstOfTwo + GzipMember(df3.substr(9000), stating(7));
    std::string wrongChecksum = GzipMember(df3);
    wrongChecksum[wrongChecksum.size() - 8] = static_cast<char>(wrongChecksum[wrongChecksum.size() - 8] ^ 1);

    enum Shows { Voxels, MissingFilePattern, DefaultGrid };
    const struct {
        const char* what;
        std::string bytes;
        Shows shows;
        int64_t voxelsThere; // of the file's voxels; the rest read as 0
        std::string record;  // the record that tells what was wrong, or empty for none
        int records = 1;     // all records, when there is one
    } cases[] = {
        {"one member", GzipMember(df3), Voxels, kVoxels, ""},
        {"an empty member first", GzipMember("") + GzipMember(df3), Voxels, kVoxels, ""},
        {"the header split over two members", GzipMember(df3.substr(0, 3)) + GzipMember(df3.substr(3)),
         Voxels, kVoxels, ""},
        {"a member for each header byte", byteMembers, Voxels, kVoxels, ""},
        {"a header checksum", GzipMember(df3, checksum), Voxels, kVoxels, ""},
        {"a header checksum that does not match", wrongHeaderChecksum, Voxels, kVoxels,
         "the header checksum of the gzip member from byte 0 does not match"},
        {"name, comment, extra field and header checksum", GzipMember(df3, everyField), Voxels, kVoxels, ""},
        {"stated size too small", GzipMember(df3, stating(size - 100)), Voxels, kVoxels,
         "from byte 0 states 47906 bytes of data but holds 48006"},
        {"stated size too large", GzipMember(df3, stating(size + 100)), Voxels, kVoxels,
         "from byte 0 states 48106 bytes of data but holds 48006"},
        {"stated size far too large", GzipMember(df3, stating(0xFFFFFF00u)), Voxels, kVoxels,
         "from byte 0 states 4294967040 bytes of data but holds 48006"},
        {"stated size wrong in the second member", secondLies, Voxels, kVoxels,
         "from byte " + std::to_string(firstOfTwo.size()) + " states 7 bytes of data but holds 39006"},
        {"bytes after the member", GzipMember(df3) + std::string(40, 'x'), Voxels, kVoxels, ""},
        {"a plain DF3 file named .gz", df3, Voxels, kVoxels, ""},
        {"a whole member with fewer voxels", GzipMember(df3.substr(0, 6 + 2 * 1000)), Voxels, 1000,
         "ends after 1000 of 24000 voxels"},
        {"cut inside the voxels", GzipMember(df3).substr(0, 20000), MissingFilePattern, 0,
         "truncated gzip stream"},
        {"a wrong data checksum", wrongChecksum, MissingFilePattern, 0, "incorrect data check"},
        {"cut inside the first member's header", GzipMember(df3).substr(0, 8), DefaultGrid, 0,
         "truncated gzip stream (unexpected end of file) before the 6-byte DF3 header ends"},
        {"cut inside the second member's header",
         GzipMember(df3.substr(0, 3)) + GzipMember(df3.substr(3)).substr(0, 5), DefaultGrid, 0,
         "is cut short", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A file of its own per case: what a file was told once is not told again.
        const std::string path = dir.Path(std::string("v") + std::to_string(&c - cases) + ".df3.gz");
        ASSERT_TRUE(testutil::WriteFile(path, c.bytes));
        VolumeFormat_cls format(nullptr, "V");
        format.mDF3GZBitType.SetInt(VolumeFormat_cls::Gz_Short);
        testutil::LogCapture log;
        auto s = DescribeAndRead(path, format);
        wxLog::FlushActive();
        if (c.shows == DefaultGrid) {
            ASSERT_EQ(s->nx, 64);
            ASSERT_NE(s->data8, nullptr);
            for (int x = 0; x < 64; ++x)
                ASSERT_EQ(s->data8[x], DefaultVoxel(x, 64)) << x;
            EXPECT_EQ(log.Count("default data is shown"), 1);
        } else {
            ASSERT_EQ(s->nx, kNx);
            ASSERT_EQ(s->ny, kNy);
            ASSERT_EQ(s->nz, kNz);
            ASSERT_NE(s->data16, nullptr);
            int64_t wrong = 0;
            for (int64_t i = 0; i < kVoxels; ++i) {
                // Every slice of this grid lies below 65: the missing file's pattern is 128 throughout.
                const int want = c.shows == MissingFilePattern ? 128 << 8
                                 : i < c.voxelsThere           ? static_cast<int>(value(i))
                                                               : 0;
                if (s->data16[i] != want && wrong++ < 3)
                    ADD_FAILURE() << "voxel " << i << ": " << s->data16[i] << ", not " << want;
            }
            EXPECT_EQ(wrong, 0);
        }
        int told = 0;
        for (const std::string& m : log.messages)
            told += m.find("Read Start") == std::string::npos;
        EXPECT_EQ(told, c.record.empty() ? 0 : c.records) << (told ? log.messages.back() : std::string());
        if (!c.record.empty()) {
            EXPECT_EQ(log.Count(c.record), 1) << (log.messages.empty() ? "" : log.messages[0]);
        }
    }
}

TEST(VolumeDF3, StepsWithoutAReaderShowDefaultData) {
    testutil::TempDir dir;
    VolumeFormat_cls format(nullptr, "V");
    ASSERT_TRUE(testutil::WriteFile(dir.Path("v.Df3"), Df3Bytes(4, 4, 4, 1, [](int64_t) { return 1.0; })));
    const struct {
        wxString path;
        int logs;
    } cases[] = {{dir.Path("v.Df3"), 1}, {dir.Path("v.txt"), 1}, {dir.Path("missing.gz"), 1}, {"None", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.utf8_string());
        testutil::LogCapture log;
        VolumeSnap_cls s(nullptr, 0);
        s.SetFileName(c.path);
        ASSERT_TRUE(s.SetPath(format, false));
        EXPECT_EQ(s.sourceKind, VolumeSnapKind_None);
        auto copy = format.MakeCopy();
        EXPECT_FALSE(s.ReadData(copy, 1));
        EXPECT_TRUE(copy != nullptr); // still the caller's
        EXPECT_EQ(s.readRequested, 0);
        ASSERT_NE(s.data8, nullptr);
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(s.data8[x + 64 * 63], DefaultVoxel(x, 64)) << x;
        EXPECT_EQ(s.data8[0], 255);
        EXPECT_EQ(s.data8[16], 128);
        EXPECT_EQ(log.Count("default data"), c.logs);
        EXPECT_FALSE(s.ReadData(copy, 1)); // nothing more to do
        s.FreeData();
    }
}

// A step without a file tells the 3D view's statistics line that it shows
// default data, with the grid's sizes; a second read leaves the note alone.
TEST(VolumeDF3, DefaultDataIsNotedForTheStatisticsLine) {
    const wxString before = GetDebugInfoText();
    VolumeFormat_cls format(nullptr, "V");
    VolumeSnap_cls s(nullptr, 0);
    s.SetFileName("None");
    ASSERT_TRUE(s.SetPath(format, false));
    SetDebugInfoText("");
    auto copy = format.MakeCopy();
    EXPECT_FALSE(s.ReadData(copy, 0));
    EXPECT_EQ(GetDebugInfoText(), "DefultData Setted:64:64:64");
    SetDebugInfoText("other");
    EXPECT_FALSE(s.ReadData(copy, 0));
    EXPECT_EQ(GetDebugInfoText(), "other");
    SetDebugInfoText(before);
}

// A VDB grid whose active values span x = -10 ... 20 and which holds an
// active tile: the automatic box takes the true bounds (31 voxels, offset 10),
// the tile fills its extent, values are clamped.
TEST(VolumeVDB, AutomaticBoxTileAndValues) {
    testutil::TempDir dir;
    const std::string file = dir.Path("g.vdb");
    testutil::WriteVdb(file, "density", [](openvdb::FloatGrid& g) {
        auto acc = g.getAccessor();
        acc.setValue(openvdb::Coord(-10, 0, 0), 1.0f);
        acc.setValue(openvdb::Coord(20, 1, 2), 0.5f);
        acc.setValue(openvdb::Coord(0, 0, 0), 1.5f);
        acc.setValue(openvdb::Coord(1, 0, 0), -0.25f);
        g.tree().addTile(1, openvdb::Coord(8, 8, 8), 0.5f, true);
    });
    VolumeFormat_cls format(nullptr, "V");
    format.mVDBBoxSize.SetValue("0 100 100"); // one zero: automatic
    auto s = DescribeAndRead(file, format);
    EXPECT_EQ(s->sourceKind, VolumeSnapKind_VDB);
    ASSERT_EQ(s->nx, 31);
    ASSERT_EQ(s->ny, 16);
    ASSERT_EQ(s->nz, 16);
    EXPECT_EQ(s->ox, 10);
    EXPECT_EQ(s->oy, 0);
    EXPECT_EQ(s->oz, 0);
    ASSERT_NE(s->data8, nullptr);
    auto at = [&](int x, int y, int z) { return static_cast<int>(s->data8[x + 10 + 31 * (y + 16 * z)]); };
    EXPECT_EQ(at(-10, 0, 0), 255);
    EXPECT_EQ(at(20, 1, 2), 127); // the top plane is inside the box
    EXPECT_EQ(at(0, 0, 0), 255);  // 1.5
    EXPECT_EQ(at(1, 0, 0), 0);    // -0.25
    EXPECT_EQ(at(5, 5, 5), 0);    // background
    int tile = 0;
    for (int z = 8; z < 16; ++z)
        for (int y = 8; y < 16; ++y)
            for (int x = 8; x < 16; ++x)
                tile += at(x, y, z) == 127;
    EXPECT_EQ(tile, 512);
}

// Boxes that are not computed from active values: a configured box, a grid
// without active values (the configured box, here empty), a grid beyond the
// axis limit (cut, with a record), a missing grid name.
TEST(VolumeVDB, ConfiguredEmptyAndHugeBoxes) {
    testutil::TempDir dir;
    testutil::WriteVdb(dir.Path("empty.vdb"), "density", [](openvdb::FloatGrid&) {});
    testutil::WriteVdb(dir.Path("wide.vdb"), "density", [](openvdb::FloatGrid& g) {
        g.getAccessor().setValue(openvdb::Coord(-3000, 0, 0), 1.0f);
        g.getAccessor().setValue(openvdb::Coord(3000, 0, 0), 1.0f);
    });
    const struct {
        const char* file;
        const char* box;
        const char* grid;
        int nx, ny, nz;
        const char* log;
    } cases[] = {
        {"wide.vdb", "7 6 5", "density", 7, 6, 5, nullptr},
        {"empty.vdb", "0 5 5", "density", 0, 5, 5, "has no active value"},
        {"wide.vdb", "0 0 0", "density", VolumeSnap_cls::kMaxVdbAxis, 1, 1, "is cut to"},
        {"wide.vdb", "0 0 0", "temperature", 0, 0, 0, "holds no grid named"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.box + " " + c.grid);
        VolumeFormat_cls format(nullptr, "V");
        format.mVDBBoxSize.SetValue(c.box);
        format.mVDBGridName.SetValue(c.grid);
        testutil::LogCapture log;
        auto s = DescribeAndRead(dir.Path(c.file), format);
        EXPECT_EQ(s->nx, c.nx);
        EXPECT_EQ(s->ny, c.ny);
        EXPECT_EQ(s->nz, c.nz);
        EXPECT_EQ(s->data8 != nullptr, c.nx * c.ny * c.nz > 0);
        EXPECT_EQ(s->readRequested != 0, s->IsLoaded());
        if (c.log) {
            EXPECT_EQ(log.Count(c.log), 1);
        }
    }
}

class SliceStackRead : public ::testing::Test {
protected:
    static constexpr int kW = 6, kH = 5, kSlices = 10;
    static int Value8(int i, int j, int z) { return (i * 10 + j * 3 + z * 17) % 256; }
    static int Value16(int i, int j, int z) { return (i * 4000 + j * 300 + z * 7 + 1) % 65536; }
    // Ten slices s_0000.png ...; `special` changes one of them.
    void WriteStack(int bits, const std::function<void(int z, int& w, int& bitsOut)>& special = nullptr) {
        for (int z = 0; z < kSlices; ++z) {
            int w = kW, b = bits;
            if (special) special(z, w, b);
            ASSERT_TRUE(testutil::WriteGreySlice(
                dir.Path(wxString::Format("s_%04d.png", z).utf8_string()), w, kH, b,
                [&](int i, int j) { return b == 16 ? Value16(i, j, z) : Value8(i, j, z); }));
        }
    }
    // Reads the stack's first step; `readable`: the stack is expected to read.
    std::unique_ptr<VolumeSnap_cls> Read(bool readable = true) {
        seq.FileSequenceDual_cls::SetFileName(dir.Path("s_0000.png"));
        seq.RescanSlices();
        VolumeSnap_cls* r = seq.GetSnap(0);
        EXPECT_NE(r, nullptr);
        if (!r) return nullptr;
        seq.AssignStepPath(*r, 0, true);
        VolumeFormat_cls format(nullptr, "V");
        const bool described = r->SetPath(format, true);
        auto copy = format.MakeCopy();
        const bool read = r->ReadData(copy, 0);
        if (readable) {
            EXPECT_TRUE(described);
            EXPECT_TRUE(read);
        }
        // Handed to the caller, so the sequence can be rescanned.
        return std::unique_ptr<VolumeSnap_cls>(static_cast<VolumeSnap_cls*>(seq.snaps[0].release()));
    }
    testutil::TempDir dir;
    VolumeSequence_cls seq;
};

// 8- and 16-bit stacks: the top image row is the highest y.
TEST_F(SliceStackRead, TenSlicesOfEachDepth) {
    for (int bits : {8, 16}) {
        SCOPED_TRACE(bits);
        WriteStack(bits);
        auto s = Read();
        ASSERT_EQ(s->nx, kW);
        ASSERT_EQ(s->ny, kH);
        ASSERT_EQ(s->nz, kSlices);
        ASSERT_EQ(s->data16 != nullptr, bits == 16);
        for (int z = 0; z < kSlices; ++z)
            for (int j = 0; j < kH; ++j)
                for (int i = 0; i < kW; ++i)
                    ASSERT_EQ(Voxel(*s, i + kW * ((kH - 1 - j) + kH * z)),
                              bits == 16 ? Value16(i, j, z) : Value8(i, j, z))
                        << i << " " << j << " " << z;
    }
}

// A narrower sixth slice, or a slice of the other depth, stops the read with
// one record; the slices before it are read, the rest stay 0.
TEST_F(SliceStackRead, ASliceOfAnotherSizeOrDepthStopsTheRead) {
    const struct {
        const char* what;
        int bits;
        int odd;
        bool narrower;
        const char* log;
    } cases[] = {{"narrower 8-bit", 8, 5, true, "is 4 x 5, not 6 x 5"},
                 {"narrower 16-bit", 16, 5, true, "is 4 x 5, not 6 x 5"},
                 {"16-bit among 8-bit", 8, 3, false, "is 16-bit, unlike the first slice"},
                 {"8-bit among 16-bit", 16, 3, false, "is 8-bit, unlike the first slice"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteStack(c.bits, [&](int z, int& w, int& b) {
            if (z != c.odd) return;
            if (c.narrower)
                w -= 2;
            else
                b = c.bits == 8 ? 16 : 8;
        });
        testutil::LogCapture log;
        auto s = Read();
        EXPECT_EQ(log.Count(c.log), 1);
        for (int z = 0; z < kSlices; ++z)
            for (int j = 0; j < kH; ++j)
                for (int i = 0; i < kW; ++i) {
                    const int want = z >= c.odd ? 0 : (c.bits == 16 ? Value16(i, j, z) : Value8(i, j, z));
                    ASSERT_EQ(Voxel(*s, i + kW * ((kH - 1 - j) + kH * z)), want) << i << " " << j << " " << z;
                }
    }
}

// A slice may state any size in a few bytes, and decoding a huge one takes
// gigabytes and a long stall. The stated size is checked first: a stack whose
// first slice passes the voxel limit is refused and shows the default data, a
// later slice of another size stops the read; each record names the size
// (the fixture slices state it and hold no pixels, so a decode fails).
TEST_F(SliceStackRead, StatedSizesAreCheckedBeforeDecoding) {
    const struct {
        const char* what;
        int odd;
        const char* log;
        int nx;
    } cases[] = {
        {"first slice beyond the voxel limit", 0,
         "slice stack 40000 x 40000 x 10 cannot be used (at most 1073741824 voxels)", 64},
        {"sixth slice of another size", 5, "is 40000 x 40000, not 6 x 5; slices from 5 on are not read", kW},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteStack(8);
        ASSERT_TRUE(pngfixture::WriteStatedPng(dir.Path(wxString::Format("s_%04d.png", c.odd).utf8_string()),
                                               40000, 40000, PNG_COLOR_TYPE_GRAY));
        testutil::LogCapture log;
        std::unique_ptr<VolumeSnap_cls> s = Read(false);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(log.Count(c.log), 1) << (log.messages.empty() ? "" : log.messages[0]);
        EXPECT_EQ(log.Count("cannot be read"), 0);
        EXPECT_EQ(s->nx, c.nx);
        for (int z = 0; z < c.odd; ++z)
            EXPECT_EQ(Voxel(*s, kW * ((kH - 1) + kH * z)), Value8(0, 0, z)) << z;
    }
}

// A slice path from which no slice file can be named (no slice number, or
// more number fields than a stack has axes) gives empty slice names. What is
// told, in the log or to the user, names the path as it was given, never an
// empty one.
TEST_F(SliceStackRead, APathThatNamesNoSliceIsToldByThePathGiven) {
    ASSERT_TRUE(testutil::WriteGreySlice(dir.Path("slice.png"), kW, kH, 8, [](int, int) { return 7; }));
    for (const char* name : {"slice.png", "t%02d_u%02d_z%02d.png"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.Path(name);
        testutil::UserMessages told;
        testutil::LogCapture log;
        seq.FileSequenceDual_cls::SetFileName(path);
        seq.RescanSlices();
        ASSERT_EQ(seq.FileSequenceDual_cls::GetFileName(0, 0, wxString()), "");
        if (VolumeSnap_cls* r = seq.GetSnap(0)) {
            seq.AssignStepPath(*r, 0, true);
            VolumeFormat_cls format(nullptr, "V");
            r->SetPath(format, true);
            auto copy = format.MakeCopy();
            EXPECT_FALSE(r->ReadData(copy, 0));
            EXPECT_FALSE(r->SetPath(format, true)); // described once
            EXPECT_EQ(log.Count("no slice file can be named from this path"), 1);
        }
        wxLog::FlushActive();
        ASSERT_FALSE(log.messages.empty());
        for (const std::string& m : log.messages)
            EXPECT_NE(m.find(path), std::string::npos) << m;
        for (const auto& message : told.told)
            EXPECT_NE(message.text.Find(wxString::FromUTF8(path)), wxNOT_FOUND) << message.text;
    }
}

class VolumeSequenceTest : public testutil::GlobalsFixture {};

// Steps of a volume stored as image slices count for memory and release.
TEST_F(VolumeSequenceTest, SliceStepsAreCountedAndReleased) {
    testutil::TempDir dir;
    for (int t = 0; t < 3; ++t)
        for (int z = 0; z < 4; ++z)
            ASSERT_TRUE(
                testutil::WriteGreySlice(dir.Path(wxString::Format("v%02d_%04d.png", t, z).utf8_string()),
                                         512, 512, 8, [](int, int) { return 1; }));
    gTimeCtrl->mFrameMax.SetValue("3");
    gTimeCtrl->mFrameCurrent.SetValue("0");
    gPreference->mPrefetchLength.SetValue("0");
    VolumeSequence_cls seq;
    seq.FileSequenceDual_cls::SetFileName(dir.Path("v%02d_%04d.png"));
    seq.RescanSlices();
    ASSERT_EQ(seq.StepCount(), 3);
    ASSERT_EQ(seq.GetStepCount(), -1);
    VolumeFormat_cls format(nullptr, "V");
    for (int t = 0; t < 3; ++t) {
        VolumeSnap_cls* r = seq.GetSnap(t);
        seq.AssignStepPath(*r, t, true);
        ASSERT_TRUE(r->SetPath(format, true));
        EXPECT_EQ(r->nz, 4);
        auto copy = format.MakeCopy();
        ASSERT_TRUE(r->ReadData(copy, 0));
    }
    EXPECT_EQ(seq.CalcMemoryMB(), 3);
    seq.ReleaseOne(nullptr);
    EXPECT_EQ(seq.CalcMemoryMB(), 2);
}

// Prefetch starts one read at a time on a read thread; a step pinned by a
// running preparation is neither released nor freed under it, and release,
// rescan and prefetch never wait without end.
TEST_F(VolumeSequenceTest, ReleaseRescanAndPrefetchWhileReadsAndAPreparationRun) {
    testutil::TempDir dir;
    for (int t = 0; t < 6; ++t)
        ASSERT_TRUE(testutil::WriteFile(dir.Path(wxString::Format("d_%04d.df3", t).utf8_string()),
                                        Df3Bytes(32, 32, 32, 1, [t](int64_t i) { return (i + t) % 200; })));
    gTimeCtrl->mFrameMax.SetValue("6");
    gTimeCtrl->mFrameCurrent.SetValue("0");
    gPreference->mPrefetchLength.SetValue("2");
    VolumeFormat_cls format(nullptr, "V");
    VolumeSequence_cls seq;
    testutil::ReadFinishedReceiver receiver;
    for (int round = 0; round < 4; ++round) {
        seq.FileSequence_cls::SetFileName(dir.Path("d_0000.df3"), 0);
        seq.isSequence = true;
        seq.Rescan(true);
        ASSERT_EQ(seq.StepCount(), 6);
        // A preparation holding step 5 reads it on its own thread.
        VolumeSnap_cls* held = seq.GetSnap(5);
        seq.AssignStepPath(*held, 5, false);
        ASSERT_TRUE(held->SetPath(format, false));
        auto heldCopy = format.MakeCopy();
        ASSERT_TRUE(held->ReadData(heldCopy, 0));
        ASSERT_TRUE(held->Pin());
        std::atomic<int64_t> sum{0};
        std::thread preparation([held, &sum] {
            int64_t s = 0;
            for (int k = 0; k < 20; ++k)
                for (int64_t i = 0; i < 32 * 32 * 32; ++i)
                    s += held->data8[i];
            sum = s;
            held->Unpin();
        });
        for (int i = 0; i < 4; ++i) {
            auto copy = format.MakeCopy();
            seq.Prefetch(copy, nullptr, false);
            seq.ReleaseOne(nullptr);
        }
        if (round % 2 == 0)
            seq.ReleaseAll(); // waits for the pin and for reads in flight
        else
            seq.Rescan(true);
        preparation.join();
        EXPECT_GT(sum.load(), 0);
    }
    seq.ReleaseAll();
    EXPECT_EQ(seq.readsInFlight.load(), 0);
}

// Read-ahead goes in frame order and stops at the first step that does not
// fit beside what is held: small steps behind a large one never take the
// room the large one needs when its frame comes. With room for it, every
// step is read ahead in order.
TEST_F(VolumeSequenceTest, ReadAheadStopsAtALargeStepBeforeSmallOnes) {
    testutil::TempDir dir;
    const int sides[6] = {8, 64, 8, 8, 8, 8};
    for (int t = 0; t < 6; ++t)
        ASSERT_TRUE(
            testutil::WriteFile(dir.Path(wxString::Format("r_%04d.df3", t).utf8_string()),
                                Df3Bytes(sides[t], sides[t], sides[t], 1, [t](int64_t) { return t + 1; })));
    gTimeCtrl->mFrameMax.SetValue("6");
    gTimeCtrl->mFrameCurrent.SetValue("0");
    gPreference->mPrefetchLength.SetValue("6");
    VolumeFormat_cls format(nullptr, "V");
    VolumeSequence_cls seq;
    seq.FileSequence_cls::SetFileName(dir.Path("r_0000.df3"), 0);
    seq.Rescan(true);
    seq.isSequence = true;
    ASSERT_EQ(seq.StepCount(), 6);
    testutil::ReadFinishedReceiver receiver;
    struct LimitScope {
        ~LimitScope() { MemoryAccount::SetLimitForTesting(-1); }
    } scope;
    constexpr int64_t kLarge = 64 * 64 * 64;
    // The large step fits the limit, but not beside what another object
    // holds; all the small steps do.
    MemoryAccount::SetLimitForTesting(MemoryAccount::HeldBytes() + kLarge + 5 * 8 * 8 * 8);
    MemoryAccount::Charge other;
    ASSERT_TRUE(other.Add(kLarge / 2));
    auto readAhead = [&] {
        for (int round = 0; round < 8; ++round) {
            auto copy = format.MakeCopy();
            seq.Prefetch(copy, nullptr, false);
            for (const auto& r : seq.snaps)
                if (r) r->WaitForRead();
        }
    };
    auto loaded = [&] {
        std::string s;
        for (int t = 0; t < 6; ++t) {
            const auto* r = static_cast<const VolumeSnap_cls*>(seq.PeekSnap(t));
            s += r && r->IsLoaded() && r->HasVoxels() && r->data8[0] == t + 1 ? '1' : '0';
        }
        return s;
    };
    readAhead();
    EXPECT_EQ(loaded(), "100000") << "nothing is read ahead past the step that does not fit";
    other.Reset();
    readAhead();
    EXPECT_EQ(loaded(), "111111");
    seq.ReleaseAll();
}

} // namespace
