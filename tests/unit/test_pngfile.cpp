// The program's own PNG reader and 16-bit writer, on files written by libpng
// directly (tests/common/pngfixtures.h).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <unistd.h>
#include <zlib.h>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <wx/image.h>

#include "common/logcapture.h"
#include "common/pngfixtures.h"
#include "common/savefaults.h"
#include "common/tempdir.h"
#include "filter/clspngfile.h"

namespace fs = std::filesystem;

namespace {
class PNGFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("morvalen_png_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Path(const char* name) const { return (dir / name).string(); }

    // Reads through an open file the way callers do; checks the file stays open.
    bool Read(const std::string& path, wxImage& a, wxImage& b, long* posAfter = nullptr) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        EXPECT_NE(f, nullptr);
        if (!f) return false;
        const bool ok = reader.ReadPNGFile(f, a, b);
        if (posAfter) *posAfter = std::ftell(f);
        EXPECT_EQ(std::fclose(f), 0); // still ours to close
        return ok;
    }

    fs::path dir;
    PNGFile_cls reader;
};
} // namespace

TEST_F(PNGFileTest, SixteenBitRoundTripKeepsEveryValueAndFlips) {
    const int w = 3, h = 2;
    std::vector<uint16_t> src(static_cast<size_t>(w) * h * 3);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = static_cast<uint16_t>(0x1234 + i * 4099);
    src[0] = 0;
    src[1] = 65535;
    ASSERT_TRUE(reader.WritePNG16File(Path("a.png"), src.data(), w, h, 0));
    wxImage a, b;
    ASSERT_TRUE(Read(Path("a.png"), a, b));
    ASSERT_TRUE(a.IsOk());
    ASSERT_TRUE(b.IsOk());
    EXPECT_EQ(a.GetWidth(), w);
    EXPECT_EQ(a.GetHeight(), h);
    EXPECT_FALSE(a.HasAlpha());
    for (size_t i = 0; i < src.size(); ++i)
        EXPECT_EQ(a.GetData()[i] * 256 + b.GetData()[i], src[i]) << i;

    // Flipped: the first source row becomes the file's bottom row.
    ASSERT_TRUE(reader.WritePNG16File(Path("f.png"), src.data(), w, h, 1));
    ASSERT_TRUE(Read(Path("f.png"), a, b));
    for (int y = 0; y < h; ++y)
        for (int k = 0; k < w * 3; ++k) {
            const size_t file = static_cast<size_t>(y) * w * 3 + k;
            const size_t orig = static_cast<size_t>(h - 1 - y) * w * 3 + k;
            EXPECT_EQ(a.GetData()[file] * 256 + b.GetData()[file], src[orig]);
        }
}

// The encoder stopped by a full disk midway, and a refused rename: the image
// saved before stays byte for byte and nothing else is left in the folder.
TEST_F(PNGFileTest, AFailedWriteKeepsThePreviousImage) {
    // Noise does not compress, so the file takes several blocks.
    const int w = 200, h = 200;
    std::vector<uint16_t> src(static_cast<size_t>(w) * h * 3);
    std::mt19937 rng(3);
    for (auto& v : src)
        v = static_cast<uint16_t>(rng());
    const uint16_t px[3] = {1, 2, 3};
    ASSERT_TRUE(reader.WritePNG16File(Path("keep.png"), px, 1, 1, 0));
    const std::string before = testutil::ReadFile(Path("keep.png"));
    for (const auto step : {Platform::FileStep::Write, Platform::FileStep::Rename}) {
        testutil::LogCapture logs;
        testutil::SaveFault fault(step, ENOSPC, step == Platform::FileStep::Write ? 2 : 1);
        EXPECT_FALSE(reader.WritePNG16File(Path("keep.png"), src.data(), w, h, 0));
        EXPECT_TRUE(logs.Contains("the previous file is unchanged"));
        EXPECT_EQ(testutil::ReadFile(Path("keep.png")), before);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    }
}

TEST_F(PNGFileTest, SixteenBitSamplesStandBigEndianInTheFile) {
    const uint16_t px[3] = {0x1234, 0xABCD, 0x00FF};
    ASSERT_TRUE(reader.WritePNG16File(Path("one.png"), px, 1, 1, 0));
    // Read raw with libpng, without any byte swapping.
    std::FILE* f = std::fopen(Path("one.png").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_read_info(png, info);
    EXPECT_EQ(png_get_bit_depth(png, info), 16);
    EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_RGB);
    png_byte row[6];
    png_read_row(png, row, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    const png_byte expect[6] = {0x12, 0x34, 0xAB, 0xCD, 0x00, 0xFF};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(row[i], expect[i]) << i;

    // Grey 16-bit: high and low bytes repeated into R, G and B.
    pngfixture::ImageFormat s;
    s.width = 1;
    s.height = 1;
    s.bitDepth = 16;
    s.colourType = PNG_COLOR_TYPE_GRAY;
    ASSERT_TRUE(pngfixture::Write(Path("g16.png"), s, {{0x12, 0x34}}));
    wxImage a, b;
    ASSERT_TRUE(Read(Path("g16.png"), a, b));
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(a.GetData()[c], 0x12);
        EXPECT_EQ(b.GetData()[c], 0x34);
    }
}

TEST_F(PNGFileTest, EightBitGreyRgbAndPaletteBecomeOneRgbImage) {
    pngfixture::ImageFormat grey;
    grey.colourType = PNG_COLOR_TYPE_GRAY;
    ASSERT_TRUE(pngfixture::Write(Path("grey.png"), grey, {{10, 20}, {30, 40}}));
    wxImage a, b;
    ASSERT_TRUE(Read(Path("grey.png"), a, b));
    EXPECT_FALSE(b.IsOk());
    const unsigned char greyExpect[4] = {10, 20, 30, 40}; // top row first
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(a.GetData()[i * 3 + c], greyExpect[i]);

    pngfixture::ImageFormat rgb;
    ASSERT_TRUE(pngfixture::Write(Path("rgb.png"), rgb, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}));
    ASSERT_TRUE(Read(Path("rgb.png"), a, b));
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(a.GetData()[i], i + 1);

    // A palette file carries colours, not grey levels.
    pngfixture::ImageFormat pal;
    pal.colourType = PNG_COLOR_TYPE_PALETTE;
    pal.palette = {{255, 0, 0}, {0, 200, 0}, {0, 0, 100}};
    ASSERT_TRUE(pngfixture::Write(Path("pal.png"), pal, {{0, 1}, {2, 1}}));
    ASSERT_TRUE(Read(Path("pal.png"), a, b));
    EXPECT_FALSE(b.IsOk());
    const unsigned char palExpect[12] = {255, 0, 0, 0, 200, 0, 0, 0, 100, 0, 200, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(a.GetData()[i], palExpect[i]) << i;

    // A 4-bit palette is expanded too.
    pal.bitDepth = 4;
    ASSERT_TRUE(pngfixture::Write(Path("pal4.png"), pal, {{0x12}, {0x21}}));
    ASSERT_TRUE(Read(Path("pal4.png"), a, b));
    EXPECT_EQ(a.GetData()[3 * 3 + 0], 0); // (1,1) is entry 1: green
    EXPECT_EQ(a.GetData()[3 * 3 + 1], 200);
}

TEST_F(PNGFileTest, FilesItDoesNotTakeAreRefusedWithBothImagesEmpty) {
    struct Case {
        const char* name;
        pngfixture::ImageFormat format;
        std::vector<std::vector<png_byte>> rows;
    };
    pngfixture::ImageFormat rgba;
    rgba.colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    pngfixture::ImageFormat greyAlpha;
    greyAlpha.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
    pngfixture::ImageFormat interlaced;
    interlaced.interlaced = true;
    pngfixture::ImageFormat oneBit;
    oneBit.colourType = PNG_COLOR_TYPE_GRAY;
    oneBit.bitDepth = 1;
    pngfixture::ImageFormat palAlpha;
    palAlpha.colourType = PNG_COLOR_TYPE_PALETTE;
    palAlpha.palette = {{1, 2, 3}, {4, 5, 6}};
    palAlpha.transparency = {0, 255};
    const std::vector<Case> cases = {
        {"rgba.png", rgba, {{1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}}},
        {"ga.png", greyAlpha, {{1, 2, 3, 4}, {1, 2, 3, 4}}},
        {"il.png", interlaced, {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}}},
        {"bit1.png", oneBit, {{0x80}, {0x40}}},
        {"palalpha.png", palAlpha, {{0, 1}, {1, 0}}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(pngfixture::Write(Path(c.name), c.format, c.rows)) << c.name;
        wxImage a(4, 4), b(4, 4); // both are emptied whatever happens
        EXPECT_FALSE(Read(Path(c.name), a, b)) << c.name;
        EXPECT_FALSE(a.IsOk()) << c.name;
        EXPECT_FALSE(b.IsOk()) << c.name;
    }
}

TEST_F(PNGFileTest, NotAPngTruncatedOrAbsurdFilesFailCleanly) {
    // A JPEG: refused after its first four bytes.
    {
        std::FILE* f = std::fopen(Path("x.jpg").c_str(), "wb");
        const unsigned char jpeg[16] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F', 0};
        std::fwrite(jpeg, 1, sizeof(jpeg), f);
        std::fclose(f);
        wxImage a, b;
        long pos = -1;
        EXPECT_FALSE(Read(Path("x.jpg"), a, b, &pos));
        EXPECT_EQ(pos, 4);
    }
    // A PNG cut off in its image data.
    {
        pngfixture::ImageFormat s;
        s.width = 64;
        s.height = 64;
        std::vector<std::vector<png_byte>> rows(64, std::vector<png_byte>(64 * 3));
        for (size_t y = 0; y < 64; ++y)
            for (size_t i = 0; i < rows[y].size(); ++i)
                rows[y][i] = static_cast<png_byte>(y * 31 + i * 7);
        ASSERT_TRUE(pngfixture::Write(Path("full.png"), s, rows));
        const auto size = fs::file_size(Path("full.png"));
        fs::copy_file(Path("full.png"), Path("cut.png"));
        fs::resize_file(Path("cut.png"), size / 2);
        wxImage a, b;
        EXPECT_FALSE(Read(Path("cut.png"), a, b));
        EXPECT_FALSE(a.IsOk());
    }
    // Headers that claim more than memory allows, or more image data than
    // a file of a few dozen bytes can hold: refused before anything is
    // allocated for the image, with a record that says why.
    struct Claim {
        const char* what;
        unsigned size; // width and height
        const char* record;
    };
    const Claim claims[] = {
        {"60000 x 60000 RGB is 10 GB", 60000, "is too large to read"},
        {"20000 x 20000 RGB is 1.2 GB, within the size cap", 20000,
         "claims more image data than the file holds"},
    };
    for (const Claim& c : claims) {
        SCOPED_TRACE(c.what);
        pngfixture::ImageFormat s;
        ASSERT_TRUE(pngfixture::Write(Path("small.png"), s, {{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}}));
        std::FILE* f = std::fopen(Path("small.png").c_str(), "r+b");
        // IHDR: type at byte 12, data (width, height big-endian, ...) at 16,
        // checksum over type and data at 29.
        unsigned char ihdr[17];
        std::fseek(f, 12, SEEK_SET);
        ASSERT_EQ(std::fread(ihdr, 1, 17, f), 17u);
        for (int k = 0; k < 2; ++k)
            for (int i = 0; i < 4; ++i)
                ihdr[4 + 4 * k + i] = static_cast<unsigned char>(c.size >> (24 - 8 * i));
        const uLong crc = crc32(crc32(0L, Z_NULL, 0), ihdr, 17);
        const unsigned char crcBytes[4] = {
            static_cast<unsigned char>(crc >> 24), static_cast<unsigned char>(crc >> 16),
            static_cast<unsigned char>(crc >> 8), static_cast<unsigned char>(crc)};
        std::fseek(f, 12, SEEK_SET);
        std::fwrite(ihdr, 1, 17, f);
        std::fwrite(crcBytes, 1, 4, f);
        std::fclose(f);
        testutil::LogCapture log;
        wxImage a, b;
        EXPECT_FALSE(Read(Path("small.png"), a, b));
        EXPECT_FALSE(a.IsOk());
        EXPECT_TRUE(log.Contains(c.record));
    }
    // Writing into a folder that does not exist.
    const uint16_t px[3] = {1, 2, 3};
    EXPECT_FALSE(reader.WritePNG16File(Path("missing/dir/x.png"), px, 1, 1, 0));
}
