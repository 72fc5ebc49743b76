#include <gtest/gtest.h>

#include <random>

#include "common/logcapture.h"
#include "common/tempdir.h"
#include "core/clsfileloader.h"

namespace {

std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng() & 0xFF);
    return s;
}

TEST(FileLoader, PlainAndGzipChosenByExactExtension) {
    testutil::TempDir dir;
    const std::string payload = "line one\nline two\n";
    ASSERT_TRUE(testutil::WriteGzip(dir.Path("scene.mvx.gz"), payload));
    ASSERT_TRUE(testutil::WriteGzip(dir.Path("scene.mvx.GZ"), payload));

    std::string out;
    ASSERT_TRUE(LoadTextFile(out, dir.Path("scene.mvx.gz")));
    EXPECT_EQ(out, payload + std::string(1, '\0'));

    // Upper-case extension is read as it is: the compressed bytes.
    ASSERT_TRUE(LoadTextFile(out, dir.Path("scene.mvx.GZ")));
    EXPECT_EQ(out.substr(0, 2), std::string("\x1f\x8b"));

    std::unique_ptr<char[]> buf;
    uint64_t len = 0;
    ASSERT_TRUE(LoadFileBuffer(buf, dir.Path("scene.mvx.gz"), len));
    EXPECT_EQ(len, payload.size() + 1);
    EXPECT_EQ(std::string(buf.get(), len - 1), payload);
    EXPECT_EQ(buf[len - 1], '\0');
}

TEST(FileLoader, EmptyAndMissingFiles) {
    testutil::TempDir dir;
    ASSERT_TRUE(testutil::WriteFile(dir.Path("empty"), ""));
    std::unique_ptr<char[]> buf;
    uint64_t len = 99;
    ASSERT_TRUE(LoadFileBuffer(buf, dir.Path("empty"), len));
    EXPECT_EQ(len, 1u);
    EXPECT_EQ(buf[0], '\0');

    std::string out = "untouched";
    EXPECT_FALSE(LoadTextFile(out, dir.Path("missing")));
    EXPECT_EQ(out, "untouched");
    int32_t blen = -5;
    EXPECT_EQ(ReadBinaryFile(dir.Path("missing"), blen), nullptr);
    EXPECT_EQ(blen, -5);
}

TEST(FileLoader, ChunkLimitReadsOnlyTheHead) {
    testutil::TempDir dir;
    const std::string data = RandomBytes(3u << 20, 7);
    ASSERT_TRUE(testutil::WriteGzip(dir.Path("big.gz"), data));
    std::string out;
    ASSERT_TRUE(LoadTextFile(out, dir.Path("big.gz"), 3));
    ASSERT_EQ(out.size(), (2u << 20) + 1);
    EXPECT_EQ(out.compare(0, 2u << 20, data, 0, 2u << 20), 0);
    ASSERT_TRUE(LoadTextFile(out, dir.Path("big.gz"), -1));
    EXPECT_EQ(out.size(), data.size() + 1);
}

TEST(FileLoader, DamagedGzipFailsWithALogRecord) {
    testutil::TempDir dir;
    const std::string data = RandomBytes(200000, 3);
    ASSERT_TRUE(testutil::WriteGzip(dir.Path("whole.gz"), data));
    std::string gz = testutil::ReadFile(dir.Path("whole.gz"));
    ASSERT_TRUE(testutil::WriteFile(dir.Path("cut.gz"), gz.substr(0, gz.size() / 2)));
    std::string corrupt = gz;
    for (size_t i = 100; i < 400; ++i)
        corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5A);
    ASSERT_TRUE(testutil::WriteFile(dir.Path("corrupt.gz"), corrupt));

    for (const char* name : {"cut.gz", "corrupt.gz"}) {
        testutil::LogCapture log;
        std::string out = "untouched";
        EXPECT_FALSE(LoadTextFile(out, dir.Path(name))) << name;
        EXPECT_EQ(out, "untouched") << name;
        std::unique_ptr<char[]> buf;
        uint64_t len = 0;
        EXPECT_FALSE(LoadFileBuffer(buf, dir.Path(name), len)) << name;
        EXPECT_TRUE(log.Contains("gzip")) << name;
    }
}

TEST(FileLoader, ReadTextFileAppendsLinesAndAFinalEmptyLine) {
    testutil::TempDir dir;
    ASSERT_TRUE(testutil::WriteFile(dir.Path("ab.txt"), "a\r\nb"));
    ASSERT_TRUE(testutil::WriteFile(dir.Path("empty.txt"), ""));
    wxString out = "x";
    ASSERT_TRUE(ReadTextFile(dir.Path("ab.txt"), out, false));
    EXPECT_EQ(out, "xa\nb\n\n");
    wxString e;
    ASSERT_TRUE(ReadTextFile(dir.Path("empty.txt"), e, false));
    EXPECT_EQ(e, "\n");
    EXPECT_FALSE(ReadTextFile(dir.Path("none.txt"), e, false));

    int32_t len = 0;
    auto bin = ReadBinaryFile(dir.Path("ab.txt"), len);
    ASSERT_NE(bin, nullptr);
    EXPECT_EQ(len, 4);
    EXPECT_EQ(std::string(bin.get(), 4), "a\r\nb");
}

} // namespace
