// The reader rows: every format a row names reads a tiny file of its own back
// through the program's path (describe or probe, read), a format no row names
// is told once as having no reader, and every reader holds the memory account
// to its limit: a step whose voxels or arrays alone pass the limit is refused
// before anything is allocated, read-ahead stays within the limit, and each
// loaded step holds what its row estimates.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/utils.h>

#include "app/clspreference.h"
#include "common/globalsfixture.h"
#include "common/logcapture.h"
#include "common/particlefiles.h"
#include "common/pngfixtures.h"
#include "common/readfinished.h"
#include "common/tempdir.h"
#include "common/volumefiles.h"
#include "core/clsfileloader.h"
#include "core/clsmemoryaccount.h"
#include "core/clsrecordtext.h"
#include "param/clstimectrl.h"
#include "simdata/clsparticlearraypool.h"
#include "simdata/clsparticleformat.h"
#include "simdata/clsparticlesequence.h"
#include "simdata/clsparticlesnap.h"
#include "simdata/clsreaderkinds.h"
#include "simdata/clsstreamlineformat.h"
#include "simdata/clsstreamlinesequence.h"
#include "simdata/clsstreamlinesnap.h"
#include "simdata/clsvolumeformat.h"
#include "simdata/clsvolumesequence.h"
#include "simdata/clsvolumesnap.h"

namespace {

using testutil::Df3Bytes;

// The account's limit for one test, given back to the preference after it.
struct LimitForTest {
    explicit LimitForTest(int64_t bytes) { MemoryAccount::SetLimitForTesting(bytes); }
    ~LimitForTest() { MemoryAccount::SetLimitForTesting(-1); }
};

// A new volume step for a path; a slice stack is named by the sequence's
// two-axis naming (the path of its first slice), as a volume object does.
std::unique_ptr<VolumeSnap_cls> NewStep(VolumeSequence_cls& seq, const std::string& path, bool slices) {
    if (!slices) {
        auto s = std::make_unique<VolumeSnap_cls>(nullptr, 0);
        s->SetFileName(path);
        return s;
    }
    seq.FileSequenceDual_cls::SetFileName(path);
    seq.RescanSlices();
    VolumeSnap_cls* r = seq.GetSnap(0);
    EXPECT_NE(r, nullptr);
    if (!r) return nullptr;
    seq.AssignStepPath(*r, 0, true);
    return std::unique_ptr<VolumeSnap_cls>(static_cast<VolumeSnap_cls*>(seq.snaps[0].release()));
}

// A volume step described and read on this thread.
std::unique_ptr<VolumeSnap_cls> ReadVolume(VolumeSequence_cls& seq, const std::string& path,
                                           const VolumeFormat_cls& format, bool slices = false) {
    auto snap = NewStep(seq, path, slices);
    if (!snap) return nullptr;
    EXPECT_TRUE(snap->SetPath(format, slices));
    auto copy = format.MakeCopy();
    snap->ReadData(copy, 0);
    return snap;
}

// A particle format copy of one body field and no header.
std::unique_ptr<ParticleFormatDesc_cls> OneField(bool binary) {
    auto d = std::make_unique<ParticleFormatDesc_cls>();
    testutil::AssignOneField(*d, binary, binary ? "XYZ(float)" : "XYZ");
    return d;
}

int Voxel(const VolumeSnap_cls& s, int64_t i) {
    return s.data16 ? s.data16[i] : s.data8[i];
}

// Every voxel of the step against the expected value; the count that differ.
int Wrong(const VolumeSnap_cls& s, const std::function<int(int64_t)>& want) {
    int wrong = 0;
    for (int64_t i = 0; i < s.VoxelCount(); ++i)
        wrong += Voxel(s, i) != want(i);
    return wrong;
}

} // namespace

// Each volume row reads a tiny file of its format: the row the path leads to
// is that row, its probe sizes the step, its reader fills every voxel, and the
// step holds in the account what the row's estimate says. A row without a
// fixture here fails the test, so a new format cannot go untested.
TEST(ReaderRows, EveryVolumeRowReadsItsTinyFixtureBack) {
    testutil::TempDir dir;
    const auto ramp = [](int64_t i) { return static_cast<double>(i % 200); };
    struct Fixture {
        std::function<std::string()> write; // returns the path to describe
        std::function<void(VolumeFormat_cls&)> configure;
        bool slices;
        int nx, ny, nz;
        std::function<int(int64_t)> want;
    };
    const std::map<std::string, Fixture> fixtures = {
        {"DF3",
         {[&] {
              const std::string p = dir.Path("v.df3");
              EXPECT_TRUE(testutil::WriteFile(p, Df3Bytes(3, 4, 5, 2, [](int64_t i) { return 300.0 * i; })));
              return p;
          },
          [](VolumeFormat_cls&) {}, false, 3, 4, 5, [](int64_t i) { return static_cast<int>(300 * i); }}},
        {"DF3 (gzip)",
         {[&] {
              const std::string p = dir.Path("v.df3.gz");
              EXPECT_TRUE(testutil::WriteGzip(p, Df3Bytes(4, 3, 2, 1, ramp)));
              return p;
          },
          [](VolumeFormat_cls& f) { f.mDF3GZBitType.SetInt(VolumeFormat_cls::Gz_Byte); }, false, 4, 3, 2,
          [](int64_t i) { return static_cast<int>(i % 200); }}},
        {"VDB",
         {[&] {
              const std::string p = dir.Path("v.vdb");
              testutil::WriteVdb(p, "density", [](openvdb::FloatGrid& g) {
                  auto acc = g.getAccessor();
                  for (int z = 0; z < 2; ++z)
                      for (int y = 0; y < 2; ++y)
                          for (int x = 0; x < 3; ++x)
                              acc.setValue(openvdb::Coord(x, y, z), (x + 3 * y + 6 * z) / 255.0f + 0.001f);
              });
              return p;
          },
          [](VolumeFormat_cls& f) { f.mVDBBoxSize.SetValue("3 2 2"); }, false, 3, 2, 2,
          [](int64_t i) { return static_cast<int>(i); }}},
        {"Image slices",
         {[&] {
              for (int z = 0; z < 3; ++z)
                  EXPECT_TRUE(
                      testutil::WriteGreySlice(dir.Path("s_000" + std::to_string(z) + ".png"), 4, 2, 8,
                                               [z](int i, int j) { return 10 * z + 4 * (1 - j) + i; }));
              return dir.Path("s_0000.png");
          },
          [](VolumeFormat_cls&) {}, true, 4, 2, 3,
          [](int64_t i) { return static_cast<int>(10 * (i / 8) + i % 8); }}},
    };
    size_t count = 0;
    const ReaderKinds::VolumeReader* rows = ReaderKinds::VolumeReaders(count);
    ASSERT_EQ(count, fixtures.size());
    const int64_t heldBefore = MemoryAccount::HeldBytes();
    for (size_t r = 0; r < count; ++r) {
        SCOPED_TRACE(rows[r].name);
        const auto it = fixtures.find(rows[r].name);
        ASSERT_NE(it, fixtures.end()) << "a reader row without a fixture";
        const Fixture& f = it->second;
        VolumeFormat_cls format(nullptr, "V");
        f.configure(format);
        testutil::LogCapture log;
        VolumeSequence_cls seq;
        auto s = ReadVolume(seq, f.write(), format, f.slices);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->reader, &rows[r]);
        ASSERT_EQ(s->nx, f.nx);
        ASSERT_EQ(s->ny, f.ny);
        ASSERT_EQ(s->nz, f.nz);
        ASSERT_TRUE(s->IsLoaded());
        EXPECT_EQ(Wrong(*s, f.want), 0);
        EXPECT_EQ(s->ChargedBytes(), rows[r].estimate(*s));
        EXPECT_EQ(MemoryAccount::HeldBytes() - heldBefore, rows[r].estimate(*s));
        EXPECT_EQ(log.Count("default data"), 0);
        s.reset();
        EXPECT_EQ(MemoryAccount::HeldBytes(), heldBefore) << "the step's charge outlived it";
    }
}

// Each particle row (by "DataType=") and the streamline row read a tiny file
// back, and each loaded step holds its row's estimate in the account until it
// is freed.
TEST(ReaderRows, EveryParticleAndStreamlineRowReadsItsTinyFixtureBack) {
    testutil::TempDir dir;
    const testutil::ParticleData data = testutil::RandomParticles(5, 7);
    size_t count = 0;
    const ReaderKinds::ParticleReader* rows = ReaderKinds::ParticleReaders(count);
    ASSERT_EQ(count, 2u);
    const int64_t heldBefore = MemoryAccount::HeldBytes();
    for (size_t r = 0; r < count; ++r) {
        SCOPED_TRACE(rows[r].name);
        const bool binary = rows[r].dataType == kParticleDataBinary;
        ASSERT_EQ(ReaderKinds::FindParticleReader(rows[r].dataType), &rows[r]);
        auto copy = OneField(binary);
        const std::string path = dir.Path(binary ? "p.bin" : "p.txt");
        ASSERT_TRUE(testutil::WriteFile(path, binary ? testutil::BinaryParticleFile(*copy, data)
                                                     : testutil::TextParticleFile(*copy, data)));
        auto snap = std::make_unique<ParticleSnap_cls>(nullptr, 0);
        snap->SetPath(path);
        ASSERT_TRUE(snap->NeedsRead(*copy));
        ASSERT_TRUE(snap->ReadData(copy, false));
        ASSERT_EQ(snap->count, 5);
        for (size_t i = 0; i < 15; ++i)
            ASSERT_FLOAT_EQ(snap->xyz[i], data.xyz[i]) << i;
        EXPECT_EQ(snap->ChargedBytes(), rows[r].estimate(*snap));
        EXPECT_EQ(snap->ChargedBytes(), 5 * 12);
        EXPECT_EQ(MemoryAccount::HeldBytes() - heldBefore, 5 * 12);
        snap->FreeData();
        // Arrays the pool keeps for the next step stay charged until it lets go.
        EXPECT_EQ(MemoryAccount::HeldBytes() - ParticleArrayPool::IdleBytes(), heldBefore);
    }
    EXPECT_EQ(ReaderKinds::FindParticleReader(2), nullptr);
    MemoryAccount::GiveBackKept();
    ASSERT_EQ(MemoryAccount::HeldBytes(), heldBefore);

    const std::string lines = dir.Path("s.txt");
    ASSERT_TRUE(testutil::WriteFile(lines, "1 2 3 0.5 0\n4 5 6 1 0\n7 8 9 1.5 0\n"));
    StreamlineFormat_cls format(nullptr, "S");
    auto snap = std::make_unique<StreamlineSnap_cls>(nullptr, 0);
    snap->SetPath(lines);
    ASSERT_TRUE(snap->Allocate());
    auto copy = format.MakeCopy();
    ASSERT_TRUE(snap->ReadData(copy, false));
    ASSERT_EQ(snap->vertexCount, 5);
    EXPECT_FLOAT_EQ(snap->xyz[3], 1.0f);
    EXPECT_FLOAT_EQ(snap->xyz[11], 9.0f);
    EXPECT_FLOAT_EQ(snap->u[2], 1.0f);
    EXPECT_EQ(snap->ChargedBytes(), ReaderKinds::StreamlineFormat().estimate(*snap));
    EXPECT_EQ(MemoryAccount::HeldBytes() - heldBefore, 5 * StreamlineSnap_cls::kBytesPerVertex);
    snap.reset();
    EXPECT_EQ(MemoryAccount::HeldBytes(), heldBefore);
}

// A gzip step whose last member is followed by bytes that begin no member is
// probed and then read, and each reads the whole file: what was left out is
// told once for the file, not once per pass, by every particle row and the
// streamline row.
TEST(ReaderRows, WhatFollowsTheGzipDataIsToldOncePerFile) {
    testutil::TempDir dir;
    const testutil::ParticleData data = testutil::RandomParticles(5, 9);
    auto gzipWithTail = [&](const std::string& name, const std::string& bytes) {
        const std::string path = dir.Path(name);
        EXPECT_TRUE(testutil::WriteGzip(path, bytes));
        EXPECT_TRUE(testutil::WriteFile(path, testutil::ReadFile(path) + std::string(40, 'x')));
        return path;
    };
    size_t count = 0;
    const ReaderKinds::ParticleReader* rows = ReaderKinds::ParticleReaders(count);
    for (size_t r = 0; r < count; ++r) {
        SCOPED_TRACE(rows[r].name);
        const bool binary = rows[r].dataType == kParticleDataBinary;
        auto copy = OneField(binary);
        const std::string path =
            gzipWithTail(binary ? "p.bin.gz" : "p.txt.gz", binary ? testutil::BinaryParticleFile(*copy, data)
                                                                  : testutil::TextParticleFile(*copy, data));
        testutil::LogCapture log;
        auto snap = std::make_unique<ParticleSnap_cls>(nullptr, 0);
        snap->SetPath(path);
        ASSERT_TRUE(snap->NeedsRead(*copy));
        ASSERT_TRUE(snap->ReadData(copy, false));
        ASSERT_EQ(snap->count, 5);
        EXPECT_FLOAT_EQ(snap->xyz[14], data.xyz[14]);
        EXPECT_EQ(log.Count("40 bytes after its gzip data"), 1);
    }
    const std::string lines = gzipWithTail("s.txt.gz", "1 2 3 0.5 0\n4 5 6 1 0\n");
    StreamlineFormat_cls format(nullptr, "S");
    testutil::LogCapture log;
    auto snap = std::make_unique<StreamlineSnap_cls>(nullptr, 0);
    snap->SetPath(lines);
    ASSERT_TRUE(snap->Allocate());
    auto copy = format.MakeCopy();
    ASSERT_TRUE(snap->ReadData(copy, false));
    EXPECT_EQ(snap->vertexCount, 4);
    EXPECT_EQ(log.Count("40 bytes after its gzip data"), 1);
}

// What the readers tell of a file names it with its control and direction
// characters escaped: a name holding a right-to-left override and a line
// feed can neither reorder a record nor break it into a second one, whether
// the file is missing (volume, particle), a folder (the loaders) or a gzip
// file whose data are followed by bytes that begin no member.
TEST(ReaderRows, RecordsTellAPathWithItsControlAndDirectionCharactersEscaped) {
    testutil::TempDir dir;
    const std::string odd = "a\xE2\x80\xAE"
                            "fd3.gz\nb"; // U+202E, then a line feed
    const std::string escaped = "a\\u202Efd3.gz\\nb";
    const auto tailed = dir.Path(odd + "_p.txt.gz");
    auto copy = OneField(false);
    ASSERT_TRUE(
        testutil::WriteGzip(tailed, testutil::TextParticleFile(*copy, testutil::RandomParticles(3, 2))));
    ASSERT_TRUE(testutil::WriteFile(tailed, testutil::ReadFile(tailed) + std::string(40, 'x')));
    ASSERT_EQ(::mkdir(dir.Path(odd + "_folder.gz").c_str(), 0700), 0);
    const struct {
        const char* what;
        std::function<void()> read;
    } cases[] = {
        {"a missing gzip volume",
         [&] {
             VolumeFormat_cls format(nullptr, "V");
             VolumeSnap_cls s(nullptr, 0);
             s.SetFileName(wxString::FromUTF8(dir.Path(odd + "_v.df3.gz")));
             EXPECT_TRUE(s.SetPath(format, false));
         }},
        {"a missing particle file",
         [&] {
             auto snap = std::make_unique<ParticleSnap_cls>(nullptr, 0);
             snap->SetPath(wxString::FromUTF8(dir.Path(odd + "_p.txt")));
             auto c = OneField(false);
             snap->NeedsRead(*c);
         }},
        {"a gzip particle file with bytes after its data",
         [&] {
             auto snap = std::make_unique<ParticleSnap_cls>(nullptr, 0);
             snap->SetPath(wxString::FromUTF8(tailed));
             auto c = OneField(false);
             ASSERT_TRUE(snap->NeedsRead(*c));
             snap->ReadData(c, false);
         }},
        {"a folder given to the loaders",
         [&] {
             std::string out;
             EXPECT_FALSE(LoadTextFile(out, wxString::FromUTF8(dir.Path(odd + "_folder.gz"))));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testutil::LogCapture log;
        c.read();
        wxLog::FlushActive();
        int telling = 0;
        for (const std::string& m : log.messages) {
            EXPECT_EQ(m.find("\xE2\x80\xAE"), std::string::npos) << m;
            EXPECT_EQ(m.find('\n', m.find("morvalen-test")), std::string::npos) << m;
            telling += m.find(escaped) != std::string::npos;
        }
        EXPECT_GE(telling, 1) << (log.messages.empty() ? "" : log.messages[0]);
    }
}

// A path with a blank in it (a folder "My Data", a file "snap 0001.txt") is
// told as it stands, so the user finds the file the record names; a tab
// beside the blank is still escaped.
TEST(ReaderRows, RecordsTellAPathWithBlanksAsItStands) {
    testutil::TempDir dir;
    ASSERT_EQ(::mkdir(dir.Path("My Data").c_str(), 0700), 0);
    const auto missingVolume = [](const std::string& path) {
        VolumeFormat_cls format(nullptr, "V");
        VolumeSnap_cls s(nullptr, 0);
        s.SetFileName(wxString::FromUTF8(path));
        EXPECT_TRUE(s.SetPath(format, false));
    };
    const auto missingParticles = [](const std::string& path) {
        auto snap = std::make_unique<ParticleSnap_cls>(nullptr, 0);
        snap->SetPath(wxString::FromUTF8(path));
        auto c = OneField(false);
        snap->NeedsRead(*c);
    };
    const struct {
        const char* what;
        std::function<void(const std::string&)> read;
        std::string path;
        std::string record;
    } cases[] = {
        {"a missing volume in a folder with a blank", missingVolume, dir.Path("My Data/x.df3.gz"),
         "Volume file not found: " + dir.Path("My Data/x.df3.gz") + "; default data is shown"},
        {"a missing particle file with blanks in folder and name", missingParticles,
         dir.Path("My Data/snap 0001.txt"), "Particle file not found: " + dir.Path("My Data/snap 0001.txt")},
        {"a tab beside the blank", missingVolume, dir.Path("My Data/x\ty.df3.gz"),
         "Volume file not found: " + dir.Path("My Data/x\\ty.df3.gz") + "; default data is shown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testutil::LogCapture log;
        c.read(c.path);
        wxLog::FlushActive();
        const std::string first = log.messages.empty() ? "" : log.messages[0];
        EXPECT_EQ(log.Count(c.record), 1) << first;
        EXPECT_FALSE(log.Contains("\\x20")) << first;
    }
    EXPECT_EQ(RecordText::Path("/home/me/My Data/x.df3"), "/home/me/My Data/x.df3");
}

// A volume file whose extension no row names has no reader: the sequence
// tells it once, not once per step, the steps show the default data, and
// nothing is handed to another format's reader (the VDB module included).
// A missing ".gz" file is told as missing, not as a format without reader.
TEST(ReaderRows, AnUnknownExtensionIsToldOnceAsHavingNoReader) {
    testutil::TempDir dir;
    for (int t = 0; t < 3; ++t)
        ASSERT_TRUE(testutil::WriteFile(dir.Path("v_000" + std::to_string(t) + ".raw"),
                                        Df3Bytes(4, 4, 4, 1, [](int64_t) { return 9.0; })));
    VolumeSequence_cls seq;
    seq.FileSequence_cls::SetFileName(dir.Path("v_0000.raw"), 0);
    seq.Rescan(true);
    seq.isSequence = true;
    ASSERT_EQ(seq.StepCount(), 3);
    VolumeFormat_cls format(nullptr, "V");
    testutil::LogCapture log;
    for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE(t);
        VolumeSnap_cls* s = seq.GetSnap(t);
        seq.AssignStepPath(*s, t, false);
        ASSERT_TRUE(s->SetPath(format, false));
        EXPECT_EQ(s->reader, nullptr);
        EXPECT_EQ(s->sourceKind, VolumeSnapKind_None);
        auto copy = format.MakeCopy();
        EXPECT_FALSE(s->ReadData(copy, 1));
        EXPECT_NE(copy, nullptr) << "the settings copy stays with the caller";
        EXPECT_EQ(s->readRequested, 0);
        ASSERT_NE(s->data8, nullptr);
        EXPECT_EQ(s->data8[0], 255) << "default data";
    }
    EXPECT_EQ(log.Count("No reader for volume file"), 1);
    EXPECT_EQ(log.Count("\"raw\""), 1);
    EXPECT_EQ(log.Count("VDB"), 0);
    EXPECT_EQ(log.Count("Read Start"), 0);
    seq.ReleaseAll();

    for (const char* name : {"gone.df3.gz", "noext", "v.Vdb"}) {
        SCOPED_TRACE(name);
        testutil::LogCapture one;
        VolumeSnap_cls s(nullptr, 0);
        s.SetFileName(dir.Path(name));
        ASSERT_TRUE(s.SetPath(format, false));
        EXPECT_EQ(s.reader, nullptr);
        EXPECT_EQ(one.Count(std::string(name) == "gone.df3.gz" ? "not found" : "No reader"), 1);
        EXPECT_EQ(one.Count("VDB"), 0);
    }
}

// A volume path of a megabyte names no file: it is told once, by its start,
// and the step shows the default data without asking the file system, the
// reader or the log again, frame after frame.
TEST(ReaderRows, APathLongerThanAFilePathCanBeIsToldOnceByItsStart) {
    testutil::TempDir dir;
    const std::string path = dir.Path(std::string(1 << 20, 'a') + "_0000.df3");
    VolumeFormat_cls format(nullptr, "V");
    testutil::LogCapture log;
    VolumeSnap_cls s(nullptr, 0);
    s.SetFileName(path);
    ASSERT_TRUE(s.SetPath(format, false));
    EXPECT_EQ(s.reader, nullptr);
    for (int frame = 0; frame < 3; ++frame) {
        auto copy = format.MakeCopy();
        EXPECT_FALSE(s.ReadData(copy, 0));
        EXPECT_FALSE(s.SetPath(format, false));
    }
    ASSERT_NE(s.data8, nullptr);
    EXPECT_EQ(s.data8[0], 255);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.Count("longer than a file path can be"), 1);
    EXPECT_LT(log.messages[0].size(), 1000u);
}

// Every volume reader refuses a step whose voxels alone pass the limit
// before anything is allocated for it: the step keeps the size it states,
// holds nothing (no default grid passes for its data), is never read, and
// leaves its record to the object that shows it. The files only state
// their sizes (a sparse plain file, a gzip file of a header alone, a VDB box
// setting, slice images of one colour); the steps are alive at once, so the
// limit is the account's, not one reader's.
TEST(VolumeLimit, EveryVolumeReaderRefusesAStepOverTheLimitBeforeAllocating) {
    testutil::TempDir dir;
    const LimitForTest limit(1 << 20);
    const int64_t heldBefore = MemoryAccount::HeldBytes();
    struct Case {
        const char* what;
        std::function<std::string()> write;
        std::function<void(VolumeFormat_cls&)> configure;
        bool slices;
        int64_t bytes; // what the step states it needs
        int nx;
    };
    // The 6 header bytes alone: the sizes big-endian.
    const auto header = [](int nx, int ny, int nz) {
        std::string h;
        for (int s : {nx, ny, nz}) {
            h.push_back(static_cast<char>((s >> 8) & 0xff));
            h.push_back(static_cast<char>(s & 0xff));
        }
        return h;
    };
    const Case cases[] = {
        {"plain DF3, 8-bit, 2 MB stated",
         [&] {
             const std::string p = dir.Path("a.df3");
             EXPECT_TRUE(testutil::WriteFile(p, header(1024, 1024, 2)));
             return p;
         },
         [](VolumeFormat_cls&) {}, false, int64_t(2) << 20, 1024},
        {"plain DF3, 16-bit by its length, 2 MB (a sparse file)",
         [&] {
             const std::string p = dir.Path("b.df3");
             EXPECT_TRUE(testutil::WriteFile(p, header(1024, 1024, 1)));
             EXPECT_EQ(::truncate(p.c_str(), 2 * 1024 * 1024 + 6), 0);
             return p;
         },
         [](VolumeFormat_cls&) {}, false, int64_t(2) << 20, 1024},
        {"gzip DF3, 16-bit, 1024^3 stated in a header alone",
         [&] {
             const std::string p = dir.Path("c.df3.gz");
             EXPECT_TRUE(testutil::WriteGzip(p, header(1024, 1024, 1024)));
             return p;
         },
         [](VolumeFormat_cls& f) { f.mDF3GZBitType.SetInt(VolumeFormat_cls::Gz_Short); }, false,
         int64_t(2) << 30, 1024},
        {"VDB, a box of 128^3 configured",
         [&] {
             const std::string p = dir.Path("d.vdb");
             testutil::WriteVdb(p, "density", [](openvdb::FloatGrid& g) {
                 g.getAccessor().setValue(openvdb::Coord(1, 1, 1), 1.0f);
             });
             return p;
         },
         [](VolumeFormat_cls& f) { f.mVDBBoxSize.SetValue("128 128 128"); }, false, int64_t(2) << 20, 128},
        {"image slices, 1024 x 512 x 3",
         [&] {
             for (int z = 0; z < 3; ++z)
                 EXPECT_TRUE(testutil::WriteGreySlice(dir.Path("e_000" + std::to_string(z) + ".png"), 1024,
                                                      512, 8, [](int, int) { return 3; }));
             return dir.Path("e_0000.png");
         },
         [](VolumeFormat_cls&) {}, true, int64_t(3) << 19, 1024},
    };
    VolumeSequence_cls seqs[std::size(cases)];
    std::vector<std::unique_ptr<VolumeSnap_cls>> steps;
    testutil::LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VolumeFormat_cls format(nullptr, "V");
        c.configure(format);
        auto s = NewStep(seqs[steps.size()], c.write(), c.slices);
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->SetPath(format, c.slices));
        EXPECT_EQ(s->OverLimitBytes(), c.bytes);
        EXPECT_EQ(s->nx, c.nx);
        // Nothing was allocated by the description, nor by a read.
        auto copy = format.MakeCopy();
        EXPECT_FALSE(s->ReadData(copy, 0));
        EXPECT_EQ(s->data8, nullptr);
        EXPECT_EQ(s->data16, nullptr);
        EXPECT_EQ(s->ChargedBytes(), 0);
        EXPECT_EQ(s->waitsForRoom, 0) << "refused for the limit, not waiting for room";
        EXPECT_EQ(log.Count("Read Start"), 0);
        steps.push_back(std::move(s));
    }
    EXPECT_EQ(log.Count("default data"), 0);
    EXPECT_EQ(log.Count("MemoryLimitMB="), 0) << "told by the object that shows the step";
    EXPECT_EQ(MemoryAccount::HeldBytes(), heldBefore);
    steps.clear();
    EXPECT_EQ(MemoryAccount::HeldBytes(), heldBefore);
}

// A small gzip DF3 file whose trailer states a wrong size still has its
// header and all its voxels, which agree with their checksum: the step is
// described from it and read, and the one record tells that the size is
// misstated, not that the file is damaged or shorter than a header.
TEST(VolumeLimit, AGzipStepWithAWrongStatedSizeIsReadWithOneRecord) {
    testutil::TempDir dir;
    const std::string tmp = dir.Path("t.gz");
    ASSERT_TRUE(testutil::WriteGzip(tmp, Df3Bytes(8, 8, 8, 1, [](int64_t i) { return i % 7; })));
    std::string gz = testutil::ReadFile(tmp);
    gz[gz.size() - 4] = static_cast<char>(gz[gz.size() - 4] ^ 0x10);
    const std::string path = dir.Path("w.df3.gz");
    ASSERT_TRUE(testutil::WriteFile(path, gz));
    VolumeFormat_cls format(nullptr, "V");
    testutil::LogCapture log;
    VolumeSequence_cls seq;
    auto s = ReadVolume(seq, path, format);
    EXPECT_EQ(s->nx, 8);
    EXPECT_EQ(s->nz, 8);
    ASSERT_NE(s->data8, nullptr);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ(s->data8[i], i % 7) << i;
    wxLog::FlushActive();
    EXPECT_EQ(log.Count("shorter than"), 0);
    EXPECT_EQ(log.Count("gzip stream"), 0);
    EXPECT_EQ(log.Count("which agree with their checksum"), 1);
}

class ReadAheadLimit : public testutil::GlobalsFixture {};

// Read-ahead of volume, particle and streamline sequences at once stays
// within the account's limit: each stops at the first step that does not
// fit beside what all of them hold. A frame's own step is held to the same
// limit: with the account full it is not read and nothing is made for it;
// once a step read ahead goes, it is read within the limit.
TEST_F(ReadAheadLimit, ReadAheadOfSeveralSequencesStaysWithinTheLimitBesideTheShownStep) {
    testutil::TempDir dir;
    constexpr int kSteps = 8;
    constexpr int64_t kVolumeStep = 32 * 32 * 32; // 32 KiB
    constexpr int64_t kParticleStep = 2000 * 12;  // 23.4 KiB
    constexpr int64_t kStreamStep = 1002 * 24;    // 23.5 KiB
    const std::unique_ptr<ParticleFormatDesc_cls> desc = OneField(true);
    std::string stream;
    for (int i = 0; i < 1000; ++i)
        stream += std::to_string(i) + " 0 0 0 0\n";
    for (int t = 0; t < kSteps; ++t) {
        const std::string n = std::to_string(t);
        ASSERT_TRUE(testutil::WriteFile(dir.Path("v_000" + n + ".df3"),
                                        Df3Bytes(32, 32, 32, 1, [t](int64_t i) { return (i + t) % 250; })));
        ASSERT_TRUE(
            testutil::WriteFile(dir.Path("p_000" + n + ".dat"),
                                testutil::BinaryParticleFile(*desc, testutil::RandomParticles(2000, t))));
        ASSERT_TRUE(testutil::WriteFile(dir.Path("s_000" + n + ".txt"), stream));
    }
    gTimeCtrl->mFrameMax.SetValue(std::to_string(kSteps));
    gTimeCtrl->mFrameCurrent.SetValue("0");
    gPreference->mPrefetchLength.SetValue(std::to_string(kSteps));
    const int64_t heldBefore = MemoryAccount::HeldBytes();
    const int64_t room = 5 * kVolumeStep;
    const LimitForTest limit(heldBefore + room);
    testutil::ReadFinishedReceiver receiver;

    VolumeSequence_cls volumes;
    volumes.FileSequence_cls::SetFileName(dir.Path("v_0000.df3"), 0);
    volumes.Rescan(true);
    volumes.isSequence = true;
    ParticleSequence_cls particles;
    particles.FileSequence_cls::SetFileName(dir.Path("p_0000.dat"), 0);
    particles.Rescan(true);
    particles.isSequence = true;
    StreamlineSequence_cls streams;
    streams.FileSequence_cls::SetFileName(dir.Path("s_0000.txt"), 0);
    streams.Rescan(true);
    streams.isSequence = true;
    ASSERT_EQ(volumes.StepCount(), kSteps);
    ASSERT_EQ(particles.GetStepCount(), kSteps);
    ASSERT_EQ(streams.GetStepCount(), kSteps);

    VolumeFormat_cls volumeFormat(nullptr, "V");
    StreamlineFormat_cls streamFormat(nullptr, "S");
    int started = 0;
    int64_t most = 0;
    // Each round starts at most one read per sequence; reads end before the
    // next round, as the idle loop would find them.
    for (int round = 0; round < 3 * kSteps; ++round) {
        bool any = false;
        auto v = volumeFormat.MakeCopy();
        any |= volumes.Prefetch(v, nullptr, false);
        auto p = OneField(true);
        any |= particles.Prefetch(p, nullptr);
        auto s = streamFormat.MakeCopy();
        any |= streams.Prefetch(s, nullptr);
        while (volumes.readsInFlight.load() + particles.readsInFlight.load() + streams.readsInFlight.load() >
               0)
            wxMilliSleep(1);
        most = std::max(most, MemoryAccount::HeldBytes() - heldBefore);
        if (!any) break;
        ++started;
    }
    EXPECT_GE(started, 2) << "steps are read ahead";
    EXPECT_LE(most, room) << "read ahead beyond the limit";
    EXPECT_GT(most, room - kVolumeStep - kParticleStep - kStreamStep)
        << "read-ahead stopped short of the limit";

    // The frame shows the last volume step, which the read-ahead left.
    VolumeSnap_cls* last = volumes.GetSnap(kSteps - 1);
    ASSERT_EQ(last->data8, nullptr);
    volumes.AssignStepPath(*last, kSteps - 1, false);
    last->SetPath(volumeFormat, false);
    auto copy = volumeFormat.MakeCopy();
    const int64_t full = MemoryAccount::HeldBytes();
    EXPECT_FALSE(last->ReadData(copy, 0));
    EXPECT_EQ(last->waitsForRoom, 1);
    EXPECT_EQ(last->data8, nullptr);
    EXPECT_EQ(MemoryAccount::HeldBytes(), full);
    constexpr int64_t kShownAt = 7;
    last->shownAt = kShownAt;
    volumes.ReleaseUnshown(kShownAt, true, kVolumeStep);
    ASSERT_TRUE(last->ReadData(copy, 0));
    EXPECT_EQ(last->data8[5], (5 + kSteps - 1) % 250);
    EXPECT_LE(MemoryAccount::HeldBytes() - heldBefore, room);

    volumes.ReleaseAll();
    particles.ReleaseAll();
    streams.ReleaseAll();
    MemoryAccount::GiveBackKept();
    EXPECT_EQ(MemoryAccount::HeldBytes(), heldBefore);
}
