// Textures from files through the cache, the cache's budget and path rewrite,
// colour tables, drawings turned into textures.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <wx/dcmemory.h>

#include "app/clspreference.h"
#include "core/clsapphooks.h"
#include "common/glfixture.h"
#include "common/pngfixtures.h"
#include "filter/clspngfile.h"
#include "mygl/clscolortablecache.h"
#include "mygl/clsglframebuffer.h"
#include "mygl/clstexturecache.h"

namespace fs = std::filesystem;

namespace {
class TextureTest : public glfixture::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        saved = gPreference;
        gPreference = &pref;
        savedPng = gPNGFile;
        gPNGFile = &png;
        savedList = AppHooks::SetPreferences(&pref);
        dir = fs::temp_directory_path() / ("morvalen_tex_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override {
        gPreference = saved;
        gPNGFile = savedPng;
        AppHooks::SetPreferences(savedList);
        fs::remove_all(dir);
    }
    wxString Path(const std::string& name) const { return wxString::FromUTF8((dir / name).string()); }
    std::string PathS(const std::string& name) const { return (dir / name).string(); }

    // A solid 8-bit RGB file of the size.
    void WriteSolid(const std::string& name, int w, int h, png_byte v) {
        pngfixture::ImageFormat s;
        s.width = w;
        s.height = h;
        std::vector<std::vector<png_byte>> rows(static_cast<size_t>(h),
                                                std::vector<png_byte>(static_cast<size_t>(w) * 3, v));
        ASSERT_TRUE(pngfixture::Write(PathS(name), s, rows));
    }

    void WriteStatedPng(const std::string& name, uint32_t w, uint32_t h, unsigned char colourType) {
        ASSERT_TRUE(pngfixture::WriteStatedPng(PathS(name), w, h, colourType));
    }

    Preference_cls pref;
    Preference_cls* saved = nullptr;
    PNGFile_cls png;
    PNGFile_cls* savedPng = nullptr;
    const ConfListContainer_cls* savedList = nullptr;
    fs::path dir;
};

std::array<png_byte, 4> Texel(int x, int y) {
    return {static_cast<png_byte>(x * 30 + 1), static_cast<png_byte>(y * 30 + 2),
            static_cast<png_byte>(x * y + 3), static_cast<png_byte>(255 - x - y * 8)};
}
} // namespace

TEST_F(TextureTest, PngTexturesDrawnThroughTheCacheReadBackExactly) {
    ASSERT_TRUE(pngfixture::WriteRGBA8(PathS("rgba.png"), 8, 8, Texel));
    pngfixture::ImageFormat rgb;
    rgb.width = 5; // not a multiple of 4: packed rows
    rgb.height = 3;
    std::vector<std::vector<png_byte>> rows(3, std::vector<png_byte>(15));
    for (size_t y = 0; y < 3; ++y)
        for (size_t i = 0; i < 15; ++i)
            rows[y][i] = static_cast<png_byte>(y * 70 + i * 11);
    ASSERT_TRUE(pngfixture::Write(PathS("rgb.png"), rgb, rows));

    TextureCache cache;
    GLFrameBuffer target(64, 64, nullptr, "");
    ASSERT_TRUE(target.MakeFBO(true, false));
    const int a = cache.Bind(Path("rgba.png"));
    const int b = cache.Bind(Path("rgb.png"));
    ASSERT_EQ(a, 0);
    ASSERT_EQ(b, 1);
    EXPECT_EQ(cache.Get(a)->GetBits(), 8);
    EXPECT_EQ(cache.Get(b)->GetWidth(), 5);

    ASSERT_TRUE(target.Begin(true));
    glDisable(GL_BLEND);
    cache.Get(a)->DrawQuad(64, 64, 8, 8, 0, 0, true, 0, 0, GL_REPLACE);
    cache.Get(b)->DrawQuad(64, 64, 5, 3, 16, 16, true, 0, 0, GL_REPLACE);
    target.End();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.GetFramebuffer());
    const auto px = glfixture::ReadRGBA(0, 0, 8, 8);
    const auto px2 = glfixture::ReadRGBA(16, 16, 5, 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The file's top row appears at the top: framebuffer row 0 is file row 7.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const auto t = Texel(x, 7 - y);
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(px[static_cast<size_t>((y * 8 + x) * 4 + k)], t[k]) << x << "," << y;
        }
    for (int y = 0; y < 3; ++y)
        for (int i = 0; i < 15; ++i)
            ASSERT_EQ(px2[static_cast<size_t>(y * 20 + (i / 3) * 4 + i % 3)],
                      rows[static_cast<size_t>(2 - y)][static_cast<size_t>(i)]);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureTest, CacheLoadsOnceAndRewritesPaths) {
    glfixture::LogCapture log;
    fs::create_directories(dir / "new");
    WriteSolid("new/t.png", 4, 4, 77);
    pref.mReplacePathFrom.SetValue(Path("old"));
    pref.mReplacePathTo.SetValue(Path("new"));
    TextureCache cache;
    EXPECT_EQ(cache.Lookup("None"), 1);
    const wxString asked = Path("old/t.png");
    EXPECT_EQ(cache.Lookup(asked), 0);
    const int i = cache.Bind(asked);
    ASSERT_EQ(i, 0);
    EXPECT_EQ(cache.Get(i)->GetFileName(), Path("new/t.png"));
    EXPECT_TRUE(cache.Get(i)->IsPathReplaced());
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), cache.Get(i)->GetName());
    EXPECT_EQ(cache.Lookup(asked), 2);
    EXPECT_EQ(cache.Lookup(Path("new/t.png")), 1);
    // Asking again, under either path, loads nothing.
    const size_t successes = log.lines.size();
    EXPECT_EQ(cache.Bind(asked), 0);
    EXPECT_EQ(cache.Bind(Path("new/t.png")), 0);
    EXPECT_EQ(cache.Count(), 1);
    EXPECT_EQ(log.lines.size(), successes);
    EXPECT_EQ(cache.bytesInUse, 4 * 4 * 3);

    // A file found nowhere is reported and cached empty.
    const int missing = cache.Bind(Path("nothing.png"));
    EXPECT_EQ(missing, 1);
    EXPECT_TRUE(log.Contains("nothing.png::Load Failed"));
    EXPECT_EQ(cache.Get(missing)->GetWidth(), 0);

    // "NONE" loads nothing; "None" is a file name like any other.
    GLTexture_cls t;
    EXPECT_FALSE(t.LoadImageW("NONE"));
    EXPECT_EQ(t.GetFileName(), "NONE");
    EXPECT_EQ(t.GetName(), 0u);
    // The same file with the same filters is not loaded twice.
    GLTexture_cls u;
    EXPECT_TRUE(u.LoadImageW(Path("new/t.png")));
    EXPECT_FALSE(u.LoadImageW(Path("new/t.png")));
    u.SetFilters(GL_NEAREST, u.GetMagFilter());
    EXPECT_TRUE(u.LoadImageW(Path("new/t.png")));

    // A file that opens but is no image is a failed load, not a success.
    {
        std::FILE* f = std::fopen(PathS("junk.png").c_str(), "wb");
        std::fputs("not an image", f);
        std::fclose(f);
    }
    GLTexture_cls junk;
    EXPECT_FALSE(junk.LoadImageW(Path("junk.png")));
    EXPECT_TRUE(log.Contains("junk.png::Load Failed"));
    EXPECT_FALSE(log.Contains("junk.png::Load Success"));
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_EQ(cache.bytesInUse, 0);
}

TEST_F(TextureTest, BudgetEvictsTheOldestButNeverTheNewest) {
    pref.mMemoryLimitTexMB.SetValue("1");
    WriteSolid("a.png", 512, 512, 10);
    WriteSolid("b.png", 512, 512, 20);
    WriteSolid("big.png", 1024, 1024, 30);
    TextureCache cache;
    EXPECT_EQ(cache.Bind(Path("a.png")), 0);
    EXPECT_EQ(cache.bytesInUse, 786432);
    // The second 512 x 512 texture pushes the total over 1 MB: the first goes.
    EXPECT_EQ(cache.Bind(Path("b.png")), 0);
    ASSERT_EQ(cache.Count(), 1);
    EXPECT_EQ(cache.Get(0)->GetFileName(), Path("b.png"));
    EXPECT_EQ(cache.Lookup(Path("a.png")), 0);
    // A texture over the budget on its own is refused before it is decoded;
    // its index is valid all the same, and what the cache holds stays.
    glfixture::LogCapture log;
    const int big = cache.Bind(Path("big.png"));
    ASSERT_EQ(big, 1);
    ASSERT_EQ(cache.Count(), 2);
    EXPECT_EQ(cache.Get(big)->GetFileName(), Path("big.png"));
    EXPECT_EQ(cache.Get(big)->GetWidth(), 0);
    EXPECT_TRUE(log.Contains("more than the texture memory limit of 1 MB"));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), cache.Get(big)->GetName());
    EXPECT_EQ(cache.bytesInUse, 786432);
    // Sizes are counted in 64 bits: 40000 x 40000 at 16 bits does not wrap.
    GLTextureBase huge;
    huge.SetImageInfo(40000, 40000, 16);
    EXPECT_EQ(TextureBytes(huge), 9600000000LL);
}

// A PNG file of a few bytes may state any size: 20000 x 20000 took a 47 s
// stall and 2.6 GB to find out that GL cannot take it. The stated size is
// checked against the GL limit and the texture memory limit before anything
// is decoded. A FIFO or folder named as a texture is refused before it is
// opened, instead of blocking the drawing thread for ever.
TEST_F(TextureTest, TexturesBeyondTheLimitsOrNoRegularFilesAreRefusedUpFront) {
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    ASSERT_GT(maxSide, 0);
    pref.mMemoryLimitTexMB.SetValue("16");
    const uint32_t beyondGL = static_cast<uint32_t>(std::max<GLint>(20000, maxSide + 1));
    WriteStatedPng("huge.png", beyondGL, beyondGL, 2);
    WriteStatedPng("heavy.png", 3000, 3000, 6); // 36 MB of RGBA texels
    ASSERT_EQ(::mkfifo(PathS("pipe.png").c_str(), 0600), 0);
    fs::create_directories(dir / "folder.png");
    const struct {
        const char* name;
        wxString record;
    } cases[] = {
        {"huge.png",
         wxString::Format("exceed the GL limit of %d pixels per side", static_cast<int>(maxSide))},
        {"heavy.png", "need 35 MB, more than the texture memory limit of 16 MB"},
        {"pipe.png", "it is a FIFO, not a regular file"},
        {"folder.png", "it is a folder, not a regular file"},
    };
    TextureCache cache;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        glfixture::LogCapture log;
        const int i = cache.Bind(Path(c.name));
        ASSERT_GE(i, 0);
        EXPECT_EQ(cache.Get(i)->GetWidth(), 0);
        EXPECT_TRUE(log.Contains(c.record)) << (log.lines.empty() ? wxString() : log.lines[0]);
        EXPECT_TRUE(log.Contains(wxString(c.name) + "::Load Failed"));
    }
    // A file of an allowed size still loads.
    WriteSolid("fine.png", 64, 64, 9);
    const int fine = cache.Bind(Path("fine.png"));
    EXPECT_EQ(cache.Get(fine)->GetWidth(), 64);
}

TEST_F(TextureTest, SixteenBitAndPaletteFiles) {
    const uint16_t px[2 * 1 * 3] = {0x0001, 0x8000, 0xFFFF, 0x1234, 0x5678, 0x9ABC};
    PNGFile_cls png;
    ASSERT_TRUE(png.WritePNG16File(Path("deep.png"), px, 2, 1, 0));
    GLTexture_cls t;
    ASSERT_TRUE(t.LoadImageW(Path("deep.png")));
    EXPECT_EQ(t.GetBits(), 16);
    glBindTexture(GL_TEXTURE_2D, t.GetName());
    GLint fmt = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &fmt);
    EXPECT_EQ(fmt, GL_RGB16);
    uint16_t back[6] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_SHORT, back);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(back[i], px[i]) << i;

    pngfixture::ImageFormat pal;
    pal.colourType = PNG_COLOR_TYPE_PALETTE;
    pal.width = 2;
    pal.height = 1;
    pal.palette = {{200, 100, 50}, {1, 2, 3}};
    ASSERT_TRUE(pngfixture::Write(PathS("pal.png"), pal, {{1, 0}}));
    GLTexture_cls p;
    ASSERT_TRUE(p.LoadImageW(Path("pal.png")));
    glBindTexture(GL_TEXTURE_2D, p.GetName());
    unsigned char rgb[6] = {};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    const unsigned char expect[6] = {1, 2, 3, 200, 100, 50};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(rgb[i], expect[i]) << i;
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TextureTest, ColourTablesBlanksAndDrawings) {
    ColorTableCache tables;
    const int i = tables.Bind("***255:128:0:64:");
    ASSERT_EQ(i, 0);
    EXPECT_EQ(tables.Bind("***255:128:0:64:"), 0);
    EXPECT_EQ(tables.Bind("***1 2 3 4"), 1);
    EXPECT_EQ(tables.Bind("plain"), -1);
    EXPECT_EQ(tables.bytesInUse, 2 * 8 * 3);
    glBindTexture(GL_TEXTURE_1D, tables.tables[0]->GetName());
    unsigned char texels[32] = {};
    glGetTexImage(GL_TEXTURE_1D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(texels[k * 4], 255);
        EXPECT_EQ(texels[k * 4 + 1], 128);
        EXPECT_EQ(texels[k * 4 + 2], 0);
        EXPECT_EQ(texels[k * 4 + 3], 64);
    }
    glBindTexture(GL_TEXTURE_1D, 0);

    GLTexture_cls blank;
    blank.MakeBlank();
    EXPECT_EQ(blank.GetWidth(), 1);
    unsigned char b[4] = {9, 9, 9, 9};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, b);
    EXPECT_EQ(b[0] + b[1] + b[2] + b[3], 0);

    // White on black becomes white with the drawing as alpha.
    GLTexture_cls drawing;
    wxMemoryDC* dc = drawing.BeginBitmap(16, 8);
    ASSERT_NE(dc, nullptr);
    dc->SetBackground(*wxBLACK_BRUSH);
    dc->Clear();
    dc->SetPen(*wxWHITE_PEN);
    dc->SetBrush(*wxWHITE_BRUSH);
    dc->DrawRectangle(0, 0, 8, 8); // left half
    drawing.EndBitmap();
    EXPECT_EQ(drawing.GetDrawContext(), nullptr);
    glBindTexture(GL_TEXTURE_2D, drawing.GetName());
    std::vector<unsigned char> la(16 * 8 * 2);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, la.data());
    const size_t inside = (4 * 16 + 3) * 2; // (3, 4): well inside the drawn half
    EXPECT_EQ(la[inside], 255);
    EXPECT_EQ(la[inside + 1], 255);
    EXPECT_EQ(la[(8 * 16 - 1) * 2], 255);
    EXPECT_EQ(la[(8 * 16 - 1) * 2 + 1], 0); // far right: not drawn
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
