// Inputs that are small on disk but would be huge in memory, and paths that
// are no regular files: each is refused with its own log record, and nothing
// that was loaded before is lost.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "app/clspreference.h"
#include "common/globalsfixture.h"
#include "common/logcapture.h"
#include "common/tempdir.h"
#include "core/clsfileloader.h"
#include "fileio/clsprojectreader.h"
#include "simdata/readthread/clsreadfilestream.h"

namespace {

class BoundedTextsTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        gPreference->FindItemByKey("MemoryLimitMB")->mValue = "4096";
        gPreference->WriteBlock(mBefore);
    }
    void ExpectPreferencesKept() {
        wxString now;
        gPreference->WriteBlock(now);
        EXPECT_TRUE(now == mBefore);
    }
    wxString mBefore;
};

// A settings block whose one value is a line of `lineBytes` bytes, written
// through zlib a piece at a time so the test never holds it.
bool WriteGzipBomb(const std::string& path, size_t lineBytes) {
    gzFile gz = gzopen(path.c_str(), "wb9");
    if (!gz) return false;
    const std::string head = "ConfItemList::Begin::Preference\nMemoryLimitMB=1\nPrefStrTest=";
    const std::string tail = "\nConfItemList::End\n";
    const std::string piece(1u << 20, 'A');
    bool ok = gzwrite(gz, head.data(), static_cast<unsigned>(head.size())) == static_cast<int>(head.size());
    for (size_t done = 0; ok && done < lineBytes; done += piece.size()) {
        const unsigned n = static_cast<unsigned>(std::min(piece.size(), lineBytes - done));
        ok = gzwrite(gz, piece.data(), n) == static_cast<int>(n);
    }
    ok = ok && gzwrite(gz, tail.data(), static_cast<unsigned>(tail.size())) == static_cast<int>(tail.size());
    return gzclose(gz) == Z_OK && ok;
}

TEST_F(BoundedTextsTest, GzipBombWithOneHugeLineIsRefused) {
    testutil::TempDir dir;
    const std::string path = dir.Path("bomb.mvx.gz");
    ASSERT_TRUE(WriteGzipBomb(path, 64u << 20));
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_LT(st.st_size, 256 * 1024) << "small on disk";

    testutil::LogCapture log;
    auto buffer = ProjectReader_cls::GetPBuffer(path);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_TRUE(log.Contains("a line is longer than 16 MiB"))
        << (log.messages.empty() ? "" : log.messages[0]);
    EXPECT_TRUE(log.Contains("Read Configure Fails"));
    ProjectReader_cls::ParseBuffer(std::move(buffer));
    ExpectPreferencesKept();
}

struct LimitCase {
    const char* what;
    std::string text;
    bool loads;
    const char* message;
};

// Lines of `length` bytes plus their line feeds, `count` of them.
std::string Lines(size_t count, size_t length) {
    std::string s;
    for (size_t i = 0; i < count; ++i)
        s += std::string(length, static_cast<char>('a' + i % 26)) + "\n";
    return s;
}

TEST_F(BoundedTextsTest, SizeAndLineLimitsInPlainAndGzipFiles) {
    const TextLoadLimits limits{1010, 100};
    const std::vector<LimitCase> cases = {
        {"both limits reached, not passed", Lines(10, 100), true, ""},
        {"one byte over the total", Lines(10, 100) + "z", false, "holds more than 1010 bytes"},
        {"one line one byte too long", Lines(2, 100) + std::string(101, 'x') + "\n" + Lines(2, 10), false,
         "a line is longer than 100 bytes"},
        {"a carriage return counts", std::string(100, 'x') + "\r\n", false,
         "a line is longer than 100 bytes"},
        {"a last line without line feed", Lines(1, 10) + std::string(101, 'x'), false,
         "a line is longer than 100 bytes"},
        {"empty text", "", true, ""},
    };
    testutil::TempDir dir;
    for (const LimitCase& c : cases) {
        for (const char* name : {"t.mvx", "t.mvx.gz"}) {
            SCOPED_TRACE(std::string(c.what) + " in " + name);
            const bool gz = std::string(name).size() > 6;
            ASSERT_TRUE(gz ? testutil::WriteGzip(dir.Path(name), c.text)
                           : testutil::WriteFile(dir.Path(name), c.text));
            testutil::LogCapture log;
            std::unique_ptr<char[]> out;
            uint64_t length = 0;
            EXPECT_EQ(LoadTextBuffer(out, dir.Path(name), length, limits), c.loads);
            if (c.loads) {
                ASSERT_EQ(length, c.text.size() + 1);
                EXPECT_EQ(std::string(out.get(), c.text.size()), c.text);
                EXPECT_EQ(out[c.text.size()], '\0');
            } else {
                EXPECT_EQ(out, nullptr);
                EXPECT_TRUE(log.Contains(c.message)) << (log.messages.empty() ? "" : log.messages[0]);
            }
        }
    }
}

// Line lengths are followed across the pieces a streamed gzip file arrives in
// (a file of two members is streamed, not inflated whole) and through long
// texts of short lines, where the limit is checked stretch by stretch: a line
// of exactly the limit loads wherever it starts, one byte more is refused.
TEST_F(BoundedTextsTest, LineLimitHoldsAcrossPiecesAndLongTexts) {
    constexpr size_t kLimit = 20000;                // longer than a streamed piece of 8 KiB
    const std::string shortLines = Lines(3000, 29); // 90,000 bytes of 30-byte lines
    const struct {
        const char* what;
        std::string text;
        bool loads;
    } cases[] = {
        {"short lines only", shortLines, true},
        {"a line of the limit among short lines", shortLines + std::string(kLimit, 'x') + "\n" + shortLines,
         true},
        {"a line one byte over among short lines",
         shortLines + std::string(kLimit + 1, 'x') + "\n" + shortLines, false},
        {"a line of the limit at the start", std::string(kLimit, 'x') + "\n" + shortLines, true},
        {"a line one byte over at the start", std::string(kLimit + 1, 'x') + "\n" + shortLines, false},
        {"a last line of the limit without line feed", shortLines + std::string(kLimit, 'x'), true},
        {"a last line one byte over without line feed", shortLines + std::string(kLimit + 1, 'x'), false},
        {"lines of the limit back to back",
         std::string(kLimit, 'x') + "\n" + std::string(kLimit, 'y') + "\n" + std::string(kLimit, 'z') + "\n",
         true},
        {"an empty line between lines of the limit",
         std::string(kLimit, 'x') + "\n\n" + std::string(kLimit, 'y') + "\n", true},
        {"the limit reached only with the carriage return",
         shortLines + std::string(kLimit - 1, 'x') + "\r\n" + shortLines, true},
        {"the carriage return one byte over", shortLines + std::string(kLimit, 'x') + "\r\n", false},
    };
    testutil::TempDir dir;
    const TextLoadLimits limits{64u << 20, kLimit};
    for (const auto& c : cases) {
        // The second member starts inside the text, in the middle of the long
        // line where there is one.
        const size_t cut = c.text.size() / 2 + 7;
        ASSERT_TRUE(testutil::WriteGzip(dir.Path("a.gz"), c.text.substr(0, cut)));
        ASSERT_TRUE(testutil::WriteGzip(dir.Path("b.gz"), c.text.substr(cut)));
        const std::string twoMembers =
            testutil::ReadFile(dir.Path("a.gz")) + testutil::ReadFile(dir.Path("b.gz"));
        for (const char* name : {"t.txt", "t.txt.gz", "two.txt.gz"}) {
            SCOPED_TRACE(std::string(c.what) + " in " + name);
            const std::string path = dir.Path(name);
            const std::string n(name);
            ASSERT_TRUE(n == "t.txt"      ? testutil::WriteFile(path, c.text)
                        : n == "t.txt.gz" ? testutil::WriteGzip(path, c.text)
                                          : testutil::WriteFile(path, twoMembers));
            testutil::LogCapture log;
            std::unique_ptr<char[]> out;
            uint64_t length = 0;
            EXPECT_EQ(LoadTextBuffer(out, path, length, limits), c.loads);
            if (c.loads) {
                ASSERT_EQ(length, c.text.size() + 1);
                EXPECT_TRUE(std::string(out.get(), c.text.size()) == c.text);
            } else {
                EXPECT_EQ(log.Count("a line is longer than 20000 bytes"), 1);
            }
        }
    }
}

// A FIFO would block the reader for good, a device never end, a folder read
// as nothing: project and data loaders refuse them and say what they are.
TEST_F(BoundedTextsTest, OnlyRegularFilesAreOpened) {
    testutil::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.Path("pipe.mvx").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(dir.Path("pipe.mvx.gz").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(dir.Path("folder.mvx").c_str(), 0700), 0);
    const struct {
        std::string path;
        const char* message;
    } refused[] = {
        {dir.Path("pipe.mvx"), "it is a FIFO"},
        {dir.Path("pipe.mvx.gz"), "it is a FIFO"},
        {dir.Path("folder.mvx"), "it is a folder"},
        {"/dev/null", "it is a device"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.path);
        testutil::LogCapture log;
        EXPECT_EQ(ProjectReader_cls::GetPBuffer(r.path), nullptr);
        EXPECT_TRUE(log.Contains("Cannot read " + r.path + ": " + r.message));
        std::string text = "untouched";
        EXPECT_FALSE(LoadTextFile(text, r.path));
        EXPECT_EQ(text, "untouched");
        int32_t length = 0;
        EXPECT_EQ(ReadBinaryFile(r.path, length), nullptr);
        ReadFileStream_cls stream;
        EXPECT_EQ(stream.Open(r.path, false), ReadFileStream_cls::Open_Failed);
        EXPECT_FALSE(stream.IsOpen());
        EXPECT_EQ(log.Count(r.message), 4);
    }
    ExpectPreferencesKept();

    // A missing file stays a quiet "missing" for the data readers, and a
    // symbolic link to a regular file is read through.
    ReadFileStream_cls stream;
    EXPECT_EQ(stream.Open(dir.Path("gone.dat"), false), ReadFileStream_cls::Open_Missing);
    ASSERT_TRUE(testutil::WriteFile(
        dir.Path("real.mvx"), "ConfItemList::Begin::Preference\nMemoryLimitMB=2048\nConfItemList::End\n"));
    ASSERT_EQ(::symlink(dir.Path("real.mvx").c_str(), dir.Path("link.mvx").c_str()), 0);
    ProjectReader_cls::ParseBuffer(ProjectReader_cls::GetPBuffer(dir.Path("link.mvx")));
    EXPECT_EQ(gPreference->FindItemByKey("MemoryLimitMB")->mValue, "2048");
}

} // namespace
