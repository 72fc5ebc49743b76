// The whole-file loaders and the gzip reader against the program's memory
// account: a gzip file whose stated size is not its true size is measured
// before any buffer for it is made, a project cannot lift the bound past the
// machine's memory, refusals name the limit, the members of a gzip file and
// what follows them read the same way in every reader, and the program's own
// files are read whatever data fill the account.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <gtest/gtest.h>

#include "common/globalsfixture.h"
#include "common/gzipmembers.h"
#include "common/logcapture.h"
#include "common/tempdir.h"
#include "app/clspreference.h"
#include "core/clsapphooks.h"
#include "core/clsfileloader.h"
#include "core/clsgzipfilereader.h"
#include "core/clsmemoryaccount.h"
#include "fileio/clsprojectreader.h"
#include "modifier/clsvolumecoord.h"
#include "platform/clsprocessmemory.h"
#include "widgetctrl/clsshortcuttable.h"

namespace {

constexpr int64_t kLoaderMB = 1048576;

// Lines of text that compress well, `bytes` long.
std::string Text(size_t bytes, int seed) {
    std::string s;
    s.reserve(bytes);
    uint32_t x = static_cast<uint32_t>(seed) * 2654435761u + 1;
    while (s.size() < bytes) {
        x = x * 1664525u + 1013904223u;
        s += "particle " + std::to_string(x % 1000) + " 0.5 0.25\n";
    }
    s.resize(bytes);
    return s;
}

std::string Gzip(const testutil::TempDir& dir, const std::string& bytes) {
    const std::string path = dir.Path("member.gz");
    EXPECT_TRUE(testutil::WriteGzip(path, bytes));
    return testutil::ReadFile(path);
}

std::string WithStatedSize(std::string gz, uint32_t stated) {
    for (int i = 0; i < 4; ++i)
        gz[gz.size() - 4 + i] = static_cast<char>((stated >> (8 * i)) & 0xFF);
    return gz;
}

struct LimitScope {
    explicit LimitScope(int64_t bytes) { MemoryAccount::SetLimitForTesting(bytes); }
    ~LimitScope() { MemoryAccount::SetLimitForTesting(-1); }
};

class LoaderMemoryTest : public testutil::GlobalsFixture {
protected:
    void TearDown() override {
        gPreference->mMemoryLimitMB.SetValue("1024");
        GlobalsFixture::TearDown();
    }
    testutil::TempDir dir;
};

// A gzip file that states a smaller size than it holds (the true size
// modulo 2^32 says so of any file past 4 GiB) is measured before the buffer
// is made: one beyond the limit takes no buffer for its true size, so the
// loader never holds the stated buffer and a second, growing one; one within
// the limit is read into a buffer made once at its size.
TEST_F(LoaderMemoryTest, AGzipStatingTooSmallASizeIsMeasuredBeforeItsBufferIsMade) {
    const int64_t before = MemoryAccount::HeldBytes();
    LimitScope scope(before + 4 * kLoaderMB);
    const struct {
        const char* what;
        std::string data;
        uint32_t stated;
        bool reads;
        const char* record;
    } rows[] = {
        {"two members within the limit", Text(3 * kLoaderMB / 2, 1), 0, true, nullptr},
        {"one member past the limit, stating half the limit", Text(6 * kLoaderMB, 2), 2 * kLoaderMB, false,
         "memory limit of"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        std::string gz;
        if (r.stated) {
            gz = WithStatedSize(Gzip(dir, r.data), r.stated);
        } else {
            const size_t half = r.data.size() / 2;
            gz = Gzip(dir, r.data.substr(0, half)) + Gzip(dir, r.data.substr(half));
        }
        ASSERT_TRUE(testutil::WriteFile(dir.Path("f.gz"), gz));
        for (bool text : {false, true}) {
            SCOPED_TRACE(text ? "text" : "buffer");
            MemoryAccount::ResetPeak();
            testutil::LogCapture log;
            std::unique_ptr<char[]> buf;
            uint64_t length = 0;
            std::string out;
            const bool ok =
                text ? LoadTextFile(out, dir.Path("f.gz")) : LoadFileBuffer(buf, dir.Path("f.gz"), length);
            EXPECT_EQ(ok, r.reads);
            const int64_t peak = MemoryAccount::PeakBytes() - before;
            if (r.reads) {
                EXPECT_EQ(text ? out.substr(0, out.size() - 1) : std::string(buf.get(), length - 1), r.data);
                // One buffer of the data (and, for the text, its copy), never
                // one that grew by doubling beside its predecessor.
                EXPECT_LE(peak, int64_t(r.data.size()) * (text ? 2 : 1) + int64_t(gz.size()) + 64 * 1024);
            } else {
                EXPECT_EQ(log.Count(r.record), 1) << (log.messages.empty() ? "" : log.messages[0]);
                EXPECT_TRUE(log.Contains("MemoryLimitMB="));
                EXPECT_LE(peak, int64_t(r.stated) + int64_t(gz.size()) + 64 * 1024)
                    << "no buffer beyond the one the stated size made";
            }
            EXPECT_EQ(MemoryAccount::HeldBytes(), before);
        }
    }
}

// A project whose preference sets the limit beyond the machine's memory, or
// to 0, still loads only what the machine can hold: with the account full up
// to the machine's memory a small gzip file is refused with a record naming
// that limit, and once the charge goes it loads. A buffer's charge is handed
// over when asked for and held until given back.
TEST_F(LoaderMemoryTest, AProjectCannotLiftTheLoadersPastTheMachinesMemory) {
    const int64_t machine = Platform::UsableMemoryBytes();
    ASSERT_GT(machine, 0);
    const std::string data = Text(2 * kLoaderMB, 3);
    ASSERT_TRUE(testutil::WriteGzip(dir.Path("d.gz"), data));
    for (const char* mb : {"16777216", "0"}) {
        SCOPED_TRACE(mb);
        gPreference->mMemoryLimitMB.SetValue(mb);
        EXPECT_EQ(MemoryAccount::LimitBytes(), machine);
        EXPECT_LE(DataFileLimits(false).maxBytes, static_cast<uint64_t>(machine));
        {
            // Accounted only: nothing of it is allocated.
            MemoryAccount::Charge full;
            full.AddAnyway(machine - MemoryAccount::HeldBytes() - kLoaderMB);
            testutil::LogCapture log;
            std::unique_ptr<char[]> buf;
            uint64_t length = 0;
            EXPECT_FALSE(LoadFileBuffer(buf, dir.Path("d.gz"), length));
            std::string out;
            EXPECT_FALSE(LoadTextFile(out, dir.Path("d.gz")));
            EXPECT_EQ(log.Count("memory limit of " + std::to_string(machine / kLoaderMB) + " MB"), 2);
        }
        const int64_t before = MemoryAccount::HeldBytes();
        MemoryAccount::Charge held;
        std::unique_ptr<char[]> buf;
        uint64_t length = 0;
        ASSERT_TRUE(LoadFileBuffer(buf, dir.Path("d.gz"), length, &held));
        EXPECT_EQ(std::string(buf.get(), length - 1), data);
        EXPECT_GE(held.Bytes(), static_cast<int64_t>(length));
        EXPECT_EQ(MemoryAccount::HeldBytes(), before + held.Bytes());
        held.Reset();
        EXPECT_EQ(MemoryAccount::HeldBytes(), before);
    }
}

// A data text or buffer beyond the memory limit is refused with a record
// that names the limit and its preference, plain or compressed.
TEST_F(LoaderMemoryTest, DataLoadsBeyondTheLimitNameIt) {
    LimitScope scope(MemoryAccount::HeldBytes() + kLoaderMB);
    const std::string data = Text(2 * kLoaderMB, 4);
    ASSERT_TRUE(testutil::WriteFile(dir.Path("d.txt"), data));
    ASSERT_TRUE(testutil::WriteGzip(dir.Path("d.txt.gz"), data));
    for (const char* name : {"d.txt", "d.txt.gz"}) {
        SCOPED_TRACE(name);
        testutil::LogCapture log;
        std::string out = "untouched";
        EXPECT_FALSE(LoadTextFile(out, dir.Path(name)));
        EXPECT_EQ(out, "untouched");
        std::unique_ptr<char[]> buf;
        uint64_t length = 0;
        EXPECT_FALSE(LoadFileBuffer(buf, dir.Path(name), length));
        EXPECT_EQ(log.Count("memory limit of 1 MB"), 2) << (log.messages.empty() ? "" : log.messages[0]);
        EXPECT_EQ(log.Count("MemoryLimitMB="), 2);
    }
}

// Every gzip reader takes the members of a file one after another: bytes
// after a member that begin no member are left out, and a later member that
// is damaged or cut short ends the data where the damage is found, each with
// one record for the file however many readers read it, and every reader
// gives the same bytes, as they do of a plain file named ".gz" and of a
// member whose header checksum does not match; only a damaged first member
// fails the read, told by each reader that fails.
TEST_F(LoaderMemoryTest, GzipMembersAndWhatFollowsThemReadAlikeEverywhere) {
    const std::string a = Text(300000, 5);
    const std::string b = Text(200000, 6);
    const std::string gzA = Gzip(dir, a);
    const std::string gzB = Gzip(dir, b);
    std::string damagedB = gzB;
    for (size_t i = 40; i < 200; ++i)
        damagedB[i] = static_cast<char>(damagedB[i] ^ 0x5A);
    testutil::GzipMemberOptions checksum;
    checksum.headerChecksum = true;
    std::string wrongHeaderChecksum = testutil::GzipMember(a, checksum) + gzB;
    wrongHeaderChecksum[10] = static_cast<char>(wrongHeaderChecksum[10] ^ 0x5A);
    std::string damagedA = gzA;
    for (size_t i = 40; i < 200; ++i)
        damagedA[i] = static_cast<char>(damagedA[i] ^ 0x5A);
    const struct {
        const char* what;
        std::string bytes;
        bool reads;
        std::string data;   // what the loaders give, or how they begin
        bool exact;         // the data are all they give
        const char* record; // the one record, if any
    } rows[] = {
        {"two members", gzA + gzB, true, a + b, true, nullptr},
        // zlib's reader takes a file that is no gzip data as it is.
        {"a plain file named .gz", a + b, true, a + b, true, nullptr},
        {"bytes after the member", gzA + std::string(40, 'x'), true, a, true, "40 bytes after its gzip data"},
        {"zeros after the member", gzA + std::string(512, '\0'), true, a, true,
         "512 bytes after its gzip data"},
        {"a header checksum that does not match", wrongHeaderChecksum, true, a + b, true,
         "header checksum of the gzip member from byte 0 does not match"},
        {"a damaged member after a whole one", gzA + damagedB, true, a, false, "is damaged"},
        {"a cut member after a whole one", gzA + gzB.substr(0, gzB.size() / 2), true, a, false,
         "is cut short"},
        {"a damaged first member", damagedA + gzB, false, "", true, "damaged gzip stream"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string path = dir.Path("f" + std::to_string(&r - rows) + ".gz");
        ASSERT_TRUE(testutil::WriteFile(path, r.bytes));
        testutil::LogCapture log;
        std::unique_ptr<char[]> buf;
        uint64_t length = 0;
        ASSERT_EQ(LoadFileBuffer(buf, path, length), r.reads);
        std::string out;
        ASSERT_EQ(LoadTextFile(out, path), r.reads);
        // The streaming reader a volume step is inflated with.
        GzipFileReader in;
        ASSERT_TRUE(in.Open(path));
        std::string streamed(a.size() + b.size() + 16, '\0');
        streamed.resize(static_cast<size_t>(in.Read(&streamed[0], static_cast<int64_t>(streamed.size()))));
        EXPECT_EQ(in.Broken(), !r.reads);
        if (r.reads) {
            const std::string loaded(buf.get(), length - 1);
            EXPECT_EQ(r.exact ? loaded : loaded.substr(0, r.data.size()), r.data);
            EXPECT_LE(loaded.size(), a.size() + b.size());
            EXPECT_EQ(out, loaded + std::string(1, '\0'));
            EXPECT_EQ(streamed, loaded);
        }
        if (r.record) {
            EXPECT_EQ(log.Count(r.record), r.reads ? 1 : 3) << (log.messages.empty() ? "" : log.messages[0]);
        } else {
            EXPECT_TRUE(log.messages.empty()) << log.messages[0];
        }
    }
}

// The program's own files are read whatever data fill the account, exactly
// full or held beyond its limit: projects plain and compressed, the recent
// list, a shortcut template, every shader stage and GL code file beside the
// program, the volume program code; none of them is charged. Data files in
// the same state are refused, each with one record naming the limit and
// nothing read, and read once there is room, giving their charge back.
TEST_F(LoaderMemoryTest, TheProgramsOwnFilesReadWithTheAccountFullAndDataFilesAreRefused) {
    const std::string project = "ConfItemList::Begin::Preference\nMemoryLimitMB=1024\nConfItemList::End\n";
    ASSERT_TRUE(testutil::WriteFile(dir.Path("p.mvx"), project));
    ASSERT_TRUE(testutil::WriteGzip(dir.Path("p.mvx.gz"), project));
    ASSERT_TRUE(testutil::WriteFile(dir.Path("recent.txt"), dir.Path("p.mvx") + "\n"));
    const std::string data = Text(kLoaderMB / 4, 7);
    ASSERT_TRUE(testutil::WriteFile(dir.Path("d.txt"), data));
    ASSERT_TRUE(testutil::WriteGzip(dir.Path("d.txt.gz"), data));
    ASSERT_TRUE(testutil::WriteFile(dir.Path("m.obj"), data));
    // Every file of GL/ and GL/FUNCTION/ beside the program, as the shader
    // library and the volume programs read them.
    std::vector<wxString> glFiles;
    for (const char* folder : {"GL", "GL/FUNCTION"}) {
        wxArrayString names;
        wxDir::GetAllFiles(AppHooks::GetResourceDir() + "/" + folder, &names, "", wxDIR_FILES);
        for (const wxString& name : names)
            glFiles.push_back(wxString(folder) + "/" + wxFileName(name).GetFullName());
    }
    ASSERT_GT(glFiles.size(), 40u);
    // The volume program code is kept once read: a folder of its own makes
    // it read again here.
    testutil::TempDir resources;
    ASSERT_TRUE(wxFileName::Mkdir(resources.Path("GL/FUNCTION"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    for (const char* name : {"GL/FUNCTION/VolumeCoord.txt", "GL/FUNCTION/VolumeMask.txt"})
        ASSERT_TRUE(wxCopyFile(AppHooks::GetResourceDir() + "/" + name, resources.Path(name)));
    const wxString exeDir = controller->mExeDir;

    const struct {
        const char* what;
        int64_t beyond; // held past the limit
    } fills[] = {{"the account exactly full", 0}, {"the account held beyond its limit", 3 * kLoaderMB}};
    for (const auto& fill : fills) {
        SCOPED_TRACE(fill.what);
        const int64_t before = MemoryAccount::HeldBytes();
        LimitScope scope(before + 2 * kLoaderMB);
        MemoryAccount::Charge shown;
        shown.AddAnyway(2 * kLoaderMB + fill.beyond);
        const int64_t full = MemoryAccount::HeldBytes();
        ASSERT_FALSE(MemoryAccount::Fits(1));

        testutil::LogCapture log;
        EXPECT_NE(ProjectReader_cls::GetPBuffer(dir.Path("p.mvx")), nullptr);
        EXPECT_NE(ProjectReader_cls::GetPBuffer(dir.Path("p.mvx.gz")), nullptr);
        controller->ReadRecentFiles(dir.Path("recent.txt"));
        EXPECT_EQ(controller->mRecentFiles[0], dir.Path("p.mvx"));
        ShortcutTable text(ShortcutTable::Kind_Text);
        wxFileName emacs(AppHooks::GetResourceDir(), "TextEmacs.txt");
        emacs.AppendDir("Resource");
        emacs.AppendDir("SHORTCUT");
        EXPECT_TRUE(text.ReadTemplateFile(emacs.GetFullPath()));
        for (const wxString& name : glFiles) {
            wxString code;
            EXPECT_TRUE(ReadTextFile(name, code, true)) << name;
            EXPECT_GT(code.length(), 2u) << name;
        }
        controller->mExeDir = resources.Root();
        EXPECT_TRUE(VolumeFunctionText("GL/FUNCTION/VolumeCoord.txt").Contains("GetDeformCoord"));
        EXPECT_FALSE(VolumeFunctionText("GL/FUNCTION/VolumeMask.txt").empty());
        controller->mExeDir = exeDir;
        EXPECT_TRUE(log.messages.empty()) << log.messages[0];
        EXPECT_EQ(MemoryAccount::HeldBytes(), full) << "nothing of them is held";

        const std::vector<std::pair<const char*, std::function<bool()>>> dataReads = {
            {"a data buffer",
             [&] {
                 std::unique_ptr<char[]> buf;
                 uint64_t length = 0;
                 return LoadFileBuffer(buf, dir.Path("d.txt"), length) && length == data.size() + 1;
             }},
            {"a compressed data buffer",
             [&] {
                 std::unique_ptr<char[]> buf;
                 uint64_t length = 0;
                 return LoadFileBuffer(buf, dir.Path("d.txt.gz"), length) && length == data.size() + 1;
             }},
            {"a compressed data text",
             [&] {
                 std::string out;
                 return LoadTextFile(out, dir.Path("d.txt.gz")) && out.size() == data.size() + 1;
             }},
            {"a mesh file",
             [&] {
                 int32_t length = -1;
                 std::unique_ptr<char[]> bytes = ReadBinaryFile(dir.Path("m.obj"), length);
                 if (!bytes) {
                     EXPECT_EQ(length, -1) << "the length is set only for what was read";
                     return false;
                 }
                 return std::string(bytes.get(), static_cast<size_t>(length)) == data;
             }},
        };
        for (const auto& read : dataReads) {
            SCOPED_TRACE(read.first);
            testutil::LogCapture refused;
            EXPECT_FALSE(read.second());
            EXPECT_EQ(refused.Count("memory limit of 2 MB"), 1);
            EXPECT_EQ(refused.messages.size(), 1u);
            EXPECT_EQ(MemoryAccount::HeldBytes(), full);
        }
        shown.Reset();
        for (const auto& read : dataReads) {
            SCOPED_TRACE(read.first);
            EXPECT_TRUE(read.second()) << "read once there is room";
            EXPECT_EQ(MemoryAccount::HeldBytes(), before);
        }
    }
}

} // namespace
