// Files made to hurt: counts that would wrap, preferences far out of range,
// recent lists and data files that unfold without end, render sizes no GL
// context can hold. Each is brought into range or refused with a record that
// names the limit, and the program goes on.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "app/clspreference.h"
#include "common/globalsfixture.h"
#include "common/logcapture.h"
#include "common/particlefiles.h"
#include "common/tempdir.h"
#include "core/clsapphooks.h"
#include "core/clsfileloader.h"
#include "filter/clsrenderoutputsettings.h"
#include "fileio/clsprojectreader.h"
#include "simdata/clsparticleformat.h"
#include "simdata/clsparticleformatdesc.h"
#include "simdata/clsparticlesnap.h"
#include "simdata/readthread/clsreadfilestream.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MORVALEN_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MORVALEN_SANITIZED 1
#endif
#endif

namespace {

class HostileInputs : public testutil::GlobalsFixture {};

// A file of `bytes` bytes that takes no room on the disk.
bool WriteSparse(const std::string& path, off_t bytes) {
    if (!testutil::WriteFile(path, "")) return false;
    return ::truncate(path.c_str(), bytes) == 0;
}

// `bytes` zero bytes through gzip, a piece at a time.
bool WriteGzipZeros(const std::string& path, size_t bytes) {
    gzFile gz = gzopen(path.c_str(), "wb9");
    if (!gz) return false;
    const std::string piece(1u << 20, '\0');
    bool ok = true;
    for (size_t done = 0; ok && done < bytes; done += piece.size()) {
        const unsigned n = static_cast<unsigned>(std::min(piece.size(), bytes - done));
        ok = gzwrite(gz, piece.data(), n) == static_cast<int>(n);
    }
    return gzclose(gz) == Z_OK && ok;
}

void ReadPreferences(const std::string& lines) {
    ProjectReader_cls::ParseText(
        wxString::FromUTF8("ConfItemList::Begin::Preference\n" + lines + "ConfItemList::End\n"));
}

// Values a project may carry are read into the ranges of their rows, from the
// file as from a panel that writes the text directly; in-range values stay.
TEST_F(HostileInputs, PreferencesAreReadIntoTheRangesOfTheirRows) {
    const struct {
        const char* line;
        const char* key;
        int64_t expected;
        const char* record; // "" when the value is kept without a record
    } cases[] = {
        {"MemoryLimitMB=-1", "MemoryLimitMB=", 0, "MemoryLimitMB=-1 is outside the range 0 to 16777216"},
        {"ParticleMax=2147483647", "ParticleMax=", 715827,
         "ParticleMax=2147483647 is outside the range 1 to 715827"},
        {"PrefetchLength=100000", "PrefetchLength=", 1000,
         "PrefetchLength=100000 is outside the range 0 to 1000"},
        {"MemoryLimitTexMB=0", "MemoryLimitTexMB=", 1,
         "MemoryLimitTexMB=0 is outside the range 1 to 1048576"},
        {"ParticleVBOMax=-7", "ParticleVBOMax=", 1, "ParticleVBOMax=-7 is outside the range 1 to 715827"},
        {"MemoryLimitMB=2048", "MemoryLimitMB=", 2048, ""},
        {"PrefetchLength=0", "PrefetchLength=", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        testutil::LogCapture log;
        ReadPreferences(std::string(c.line) + "\n");
        EXPECT_EQ(AppHooks::PreferenceInt(c.key, -12345), c.expected);
        EXPECT_EQ(gPreference->FindItemByKey(c.key)->GetValue(),
                  wxString::Format("%lld", static_cast<long long>(c.expected)));
        if (*c.record)
            EXPECT_EQ(log.Count(c.record), 1) << (log.messages.empty() ? "" : log.messages[0]);
        else
            EXPECT_TRUE(log.messages.empty()) << log.messages[0];
    }
    // A value written past the readers (a panel's text) is still answered in range.
    gPreference->mParticleMax.mValue = "1431656";
    EXPECT_EQ(AppHooks::PreferenceInt("ParticleMax=", 0), ParticleSnap_cls::kMaxCount / 1000);
}

// A particle limit of 1,431,656 thousand made `3 * n` wrap in 32 bits: the
// positions got 704 floats and filling them wrote 17 GB past their end. The
// count is now cut to the stated limit and every array size is a checked
// 64-bit product; here the honest size cannot be had (the address space is
// capped), which is reported, and nothing is written.
TEST_F(HostileInputs, ParticleCountsBeyondTheLimitNeverWrapIntoSmallArrays) {
    testutil::TempDir dir;
    const int64_t particles = 1431656000; // 3 * n = 2^32 + 704
    const std::string path = dir.Path("huge.dat");
    ASSERT_TRUE(WriteSparse(path, static_cast<off_t>(particles * 12))); // XYZ(float) records
    ParticleFormatDesc_cls format;
    testutil::AssignOneField(format, true, "XYZ(float)");
    // A fresh process: the fixture's threads are not forked half-way. Memory
    // runs out at a few GB there: through an address-space cap, or, where a
    // sanitizer holds the address space, through its allocation cap.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
#ifdef MORVALEN_SANITIZED
    std::vector<std::pair<std::string, std::string>> savedOptions;
    for (const char* name : {"ASAN_OPTIONS", "TSAN_OPTIONS"}) {
        const char* old = std::getenv(name);
        savedOptions.emplace_back(name, old ? old : "");
        const std::string capped = std::string(old ? old : "") +
                                   ":allocator_may_return_null=1:max_allocation_size_mb=4096:detect_leaks=0";
        ::setenv(name, capped.c_str(), 1);
    }
#endif
    auto readInAChild = [&] {
#ifndef MORVALEN_SANITIZED
        const rlimit cap{size_t(6) << 30, size_t(6) << 30};
        ::setrlimit(RLIMIT_AS, &cap);
#endif
        ReadPreferences("ParticleMax=1431656\n");
        ParticleSnap_cls snap(nullptr, 0);
        snap.SetPath(path);
        snap.NeedsRead(format);
        snap.CompleteInitialValues(ParticleSnap_cls::WrittenExtent{});
        std::fprintf(stderr, "count %d capacity %d\n", snap.count, snap.Capacity());
        // The child's own folder and file: no destructor runs past exit.
        ::unlink(path.c_str());
        ::rmdir(dir.Root().c_str());
        std::exit(snap.count == 0 && snap.Capacity() == 0 ? 0 : 3);
    };
    EXPECT_EXIT(readInAChild(), ::testing::ExitedWithCode(0), "count 0 capacity 0");
#ifdef MORVALEN_SANITIZED
    for (const auto& [name, value] : savedOptions)
        if (value.empty())
            ::unsetenv(name.c_str());
        else
            ::setenv(name.c_str(), value.c_str(), 1);
#endif
    GTEST_FLAG_SET(death_test_style, style);
}

// The recent list holds ten paths: a file bigger than such a list or with a
// line longer than a path is refused whole with a record, and the list the
// program has stays; a list in the usual form reads as it always has.
TEST_F(HostileInputs, RecentListBeyondItsLimitsIsRefused) {
    testutil::TempDir dir;
    const std::string big = dir.Path("big.txt");
    ASSERT_TRUE(WriteSparse(big, 4 << 20));
    const std::string longLine = dir.Path("long.txt");
    ASSERT_TRUE(testutil::WriteFile(longLine, "/a.mvx\n/" + std::string(5000, 'x') + ".mvx\n/b.mvx\n"));
    const std::string usual = dir.Path("usual.txt");
    ASSERT_TRUE(testutil::WriteFile(usual, "/p/one.mvx\r\n/p/two.mvx\n/p/three.mvx"));

    controller->mRecentFiles[0] = "/kept.mvx";
    const struct {
        std::string path;
        const char* record;
    } refused[] = {
        {big, "it holds more than 65536 bytes"},
        {longLine, "a line is longer than 4096 bytes"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.path);
        testutil::LogCapture log;
        controller->ReadRecentFiles(wxString::FromUTF8(r.path));
        EXPECT_EQ(controller->mRecentFiles[0], "/kept.mvx");
        EXPECT_TRUE(controller->mRecentFiles[1].empty());
        EXPECT_EQ(log.Count(r.record), 1) << (log.messages.empty() ? "" : log.messages[0]);
    }
    controller->ReadRecentFiles(wxString::FromUTF8(usual));
    EXPECT_EQ(controller->mRecentFiles[0], "/p/one.mvx");
    EXPECT_EQ(controller->mRecentFiles[1], "/p/two.mvx");
    EXPECT_EQ(controller->mRecentFiles[2], "/p/three.mvx");
    EXPECT_TRUE(controller->mRecentFiles[3].empty());
}

// A data file read whole unfolds at most to the memory limit; a data text's
// line is as long as a project line at most, plain or compressed, and is
// refused as soon as it passes that, not at the end of the file.
TEST_F(HostileInputs, DataFilesUnfoldOnlyToWhatTheirKindCanHold) {
    testutil::TempDir dir;
    ReadPreferences("MemoryLimitMB=24\n");
    const std::string zeros = dir.Path("zeros.dat.gz");
    ASSERT_TRUE(WriteGzipZeros(zeros, 40u << 20));
    const std::string text = dir.Path("noline.txt.gz");
    ASSERT_TRUE(WriteGzipZeros(text, 20u << 20));
    const std::string plain = dir.Path("noline.txt");
    ASSERT_TRUE(WriteSparse(plain, 64 << 20));

    {
        testutil::LogCapture log;
        ReadFileStream_cls stream;
        // Refused for the size of its data, not failed as damaged.
        EXPECT_EQ(stream.Open(wxString::FromUTF8(zeros), true), ReadFileStream_cls::Open_Refused);
        // One record naming the file and the limit it would pass.
        EXPECT_EQ(log.Count("memory limit of 24 MB"), 1) << (log.messages.empty() ? "" : log.messages[0]);
        EXPECT_EQ(log.Count("zeros.dat.gz"), 1);
    }
    {
        testutil::LogCapture log;
        std::unique_ptr<char[]> out;
        uint64_t length = 0;
        EXPECT_FALSE(LoadFileBuffer(out, wxString::FromUTF8(zeros), length));
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(log.Count("memory limit of 24 MB"), 1);
    }
    ParticleFormatDesc_cls format;
    testutil::AssignOneField(format, false, "XYZ");
    for (const std::string& path : {text, plain}) {
        SCOPED_TRACE(path);
        testutil::LogCapture log;
        int32_t count = 7;
        double time = 0.0;
        ParticleSnap_cls::ProbeText(wxString::FromUTF8(path), format, count, time);
        EXPECT_EQ(count, -1);
        EXPECT_EQ(log.Count("a line is longer than 16 MiB"), 1)
            << (log.messages.empty() ? "" : log.messages[0]);
    }
    // A text of ordinary lines within the limit still reads in full.
    const std::string fine = dir.Path("fine.txt.gz");
    ASSERT_TRUE(testutil::WriteGzip(fine, "1 2 3\n4 5 6\n7 8 9\n"));
    int32_t count = 0;
    double time = 0.0;
    ParticleSnap_cls::ProbeText(wxString::FromUTF8(fine), format, count, time);
    EXPECT_EQ(count, 3);
}

// Render sizes are read into 1 ... kMaxOutputSide, and a size beyond the GL
// limit of the context is refused with a message that names it.
TEST_F(HostileInputs, RenderSizesAreReadIntoRangeAndCheckedAgainstTheGLLimit) {
    RenderOutputSettings& out = *gRenderOutputSettings;
    const struct {
        const char* lines;
        int64_t width, height;
    } reads[] = {
        {"Width=0\nHeight=-5\n", 1, 1},
        {"Width=100000\nHeight=100000\n", kMaxOutputSide, kMaxOutputSide},
        {"Width=1920\nHeight=1080\n", 1920, 1080},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.lines);
        ProjectReader_cls::ParseText(wxString("ConfItemList::Begin::ImageOutput\n") + r.lines +
                                     "ConfItemList::End\n");
        EXPECT_EQ(out.mWidth.GetInt(), r.width);
        EXPECT_EQ(out.mHeight.GetInt(), r.height);
    }
    const struct {
        int64_t width, height, glLimit;
        const char* refusal; // "" when the size can be rendered
    } checks[] = {
        {0, 0, 16384,
         "The output size 0 x 0 cannot be rendered: each side must be 1 to 16384 pixels (the GL limit)"},
        {-4, 300, 16384, "each side must be 1 to 16384 pixels"},
        {100000, 100000, 16384, "The output size 100000 x 100000 cannot be rendered"},
        {16385, 16, 16384, "each side must be 1 to 16384 pixels"},
        {16384, 16384, 16384, ""},
        {1, 1, 16384, ""},
        {40000, 10, 0, "each side must be 1 to 32768 pixels"},
        {32768, 10, 0, ""},
    };
    for (const auto& c : checks) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " limit " << c.glLimit);
        const wxString refusal = RenderOutputSettings::CheckOutputSize(c.width, c.height, c.glLimit);
        if (*c.refusal)
            EXPECT_NE(refusal.Find(c.refusal), wxNOT_FOUND) << refusal;
        else
            EXPECT_TRUE(refusal.empty()) << refusal;
    }
}

} // namespace
