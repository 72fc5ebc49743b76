// A colour curve seen by the user: the bitmap button's swatch look, and the
// one-dimensional texture the curve is baked into for drawing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "common/glfixture.h"
#include "common/globalsfixture.h"
#include "common/guitestutil.h"
#include "sceneobj/object/clscolorcurve.h"
#include "widgetctrl/clsbitmappanel.h"

namespace {

// ---------------------------------------------------------------- swatch

class ColourSwatchTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, "swatch", wxDefaultPosition, wxSize(240, 120));
        parent = new wxPanel(frame);
        frame->Show();
        // Red rises, green falls, blue stays at a half, alpha rises to 1.
        const double stops[] = {0, 0, 1, 0.5, 0, 1, 1, 0, 0.5, 1};
        curve.LoadKeyTable(2, stops);
    }
    void TearDown() override {
        frame->Destroy();
        testutil::PumpEvents(10);
        GlobalsFixture::TearDown();
    }
    BitmapPanel_cls* MakeSwatch(const wxSize& size, int mode) {
        auto* b = new BitmapPanel_cls(parent, wxID_ANY, wxDefaultPosition, size);
        b->SetBackgroundColour(*wxWHITE);
        b->SetColorCurve(&curve);
        b->mStripMode = mode;
        return b;
    }
    // The button drawn on a white background.
    static wxImage Render(BitmapPanel_cls* b) {
        const wxSize cs = b->GetClientSize();
        wxBitmap bmp(cs);
        {
            wxMemoryDC dc(bmp);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            b->Draw(dc);
        }
        return bmp.ConvertToImage();
    }
    static void ExpectPixel(const wxImage& img, int x, int y, int r, int g, int b, int tol = 2) {
        EXPECT_LE(std::abs(img.GetRed(x, y) - r), tol) << "red at " << x << "," << y;
        EXPECT_LE(std::abs(img.GetGreen(x, y) - g), tol) << "green at " << x << "," << y;
        EXPECT_LE(std::abs(img.GetBlue(x, y) - b), tol) << "blue at " << x << "," << y;
    }

    wxFrame* frame = nullptr;
    wxPanel* parent = nullptr;
    ColorCurve_cls curve{"Heat", RGBAChannelNames()};
};

TEST_F(ColourSwatchTest, OpaqueStripFollowsTheCurveInTheTop24Rows) {
    BitmapPanel_cls* b = MakeSwatch(wxSize(100, 40), 0);
    const wxImage img = Render(b);
    for (int x : {0, 10, 25, 50, 75, 99}) {
        const double t = x / 100.0;
        // A column may land one pixel early (the position is truncated); the
        // outline rows 0 and 23 are left out, where the pen may be smoothed.
        for (int y : {1, 12, 22})
            ExpectPixel(img, x, y, static_cast<int>(t * 255), static_cast<int>((1 - t) * 255), 127, 4);
        ExpectPixel(img, x, 24, 255, 255, 255, 0);
        ExpectPixel(img, x, 39, 255, 255, 255, 0);
    }
    // The real paint path draws the same without complaint.
    b->Refresh();
    b->Update();
    testutil::PumpEvents(20);
    for (const Param& dim : curve.mDims)
        EXPECT_FALSE(dim.HasTangentCache());
}

TEST_F(ColourSwatchTest, TransparentCurveShowsOnlyTheCheckerBoard) {
    const double stops[] = {0, 0.9, 0.1, 0.4, 0, 1, 0.2, 0.8, 0.3, 0};
    curve.LoadKeyTable(2, stops);
    BitmapPanel_cls* b = MakeSwatch(wxSize(60, 30), 1);
    const wxImage img = Render(b);
    // 14-pixel cells, the halves in opposite order. A column may land one
    // pixel early, so the first pixel of a cell is left out.
    for (int x = 0; x < 60; ++x) {
        if (x % 14 == 0) continue;
        const int cell = x / 14;
        const int upper = cell % 2 ? 162 : 98;
        const int lower = cell % 2 ? 98 : 162;
        ExpectPixel(img, x, 2, upper, upper, upper, 0);
        ExpectPixel(img, x, 20, lower, lower, lower, 0);
    }
}

TEST_F(ColourSwatchTest, AlphaStripBlendsOverTheCheckerAndBrightensAboveOne) {
    BitmapPanel_cls* b = MakeSwatch(wxSize(100, 40), 1);
    b->mMargin = wxSize(5, 4);
    const wxImage img = Render(b);
    // Strip of 90 columns from x = 5; halves at rows 4..19 and 20..35.
    for (int e : {0, 30, 60, 89}) {
        const double t = e / 90.0;
        const int x = e + 5;
        const int cell = x / 14;
        const double q = (cell % 2 ? 162 : 98) * (1 - t);
        ExpectPixel(img, x, 6, static_cast<int>(t * t * 255 + q), static_cast<int>(t * (1 - t) * 255 + q),
                    static_cast<int>(t * 0.5 * 255 + q), 6);
    }
    ExpectPixel(img, 2, 10, 255, 255, 255, 0);  // left margin
    ExpectPixel(img, 50, 1, 255, 255, 255, 0);  // top margin
    ExpectPixel(img, 50, 37, 255, 255, 255, 0); // below the lower half

    // Alpha 2 doubles the colour (capped at 1) and hides the checker.
    const double bright[] = {0, 0.3, 0.7, 0.1, 2, 1, 0.3, 0.7, 0.1, 2};
    curve.LoadKeyTable(2, bright);
    const wxImage lit = Render(b);
    ExpectPixel(lit, 40, 10, 153, 255, 51);
    ExpectPixel(lit, 40, 30, 153, 255, 51);
}

// ---------------------------------------------------------------- texture

class ColourTextureTest : public glfixture::GLTest {
protected:
    static std::vector<uint16_t> ReadBack(ColorCurve_cls& c) {
        std::vector<uint16_t> px(1025 * 4, 0xBEEF);
        ::glBindTexture(GL_TEXTURE_1D, c.GetTextureId());
        ::glPixelStorei(GL_PACK_ALIGNMENT, 1);
        ::glGetTexImage(GL_TEXTURE_1D, 0, GL_RGBA, GL_UNSIGNED_SHORT, px.data());
        return px;
    }
    static int Sample(double v) { return static_cast<int>(v * 65535.0); }
    // A curve is evaluated at the program's current time.
    void SetUp() override {
        GLTest::SetUp();
        controller = std::make_unique<MainController>();
        CreateGlobalObjects();
    }
    void TearDown() override {
        ::glDisable(GL_TEXTURE_1D);
        ::glBindTexture(GL_TEXTURE_1D, 0);
        EXPECT_EQ(::glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        DeleteGlobalObjects();
        controller.reset();
    }
    std::unique_ptr<MainController> controller;
};

TEST_F(ColourTextureTest, BakesTheCurveOnceAndAgainOnlyWhenItChanges) {
    ColorCurve_cls curve("Grey", RGBAChannelNames());
    const double stops[] = {0, 0, 0, 0, 0, 1, 1, 0.5, 0.25, 0.8};
    curve.LoadKeyTable(2, stops);
    curve.UpdateTexture(false, 1.0f, false);
    ASSERT_NE(curve.GetTextureId(), 0u);
    std::vector<uint16_t> px = ReadBack(curve);
    for (int i : {0, 1, 512, 1024}) {
        const double x = i / 1025.0;
        EXPECT_NEAR(px[i * 4 + 0], Sample(x), 1) << i;
        EXPECT_NEAR(px[i * 4 + 1], Sample(x * 0.5), 1) << i;
        EXPECT_NEAR(px[i * 4 + 2], Sample(x * 0.25), 1) << i;
        EXPECT_NEAR(px[i * 4 + 3], Sample(x * 0.8), 1) << i;
    }

    // Same options, same keys: the texture is left alone.
    const uint32_t id = curve.GetTextureId();
    std::vector<uint16_t> zeros(1025 * 4, 0);
    ::glBindTexture(GL_TEXTURE_1D, id);
    ::glTexSubImage1D(GL_TEXTURE_1D, 0, 0, 1025, GL_RGBA, GL_UNSIGNED_SHORT, zeros.data());
    curve.UpdateTexture(false, 1.0f, false);
    EXPECT_EQ(curve.GetTextureId(), id);
    EXPECT_EQ(ReadBack(curve)[512 * 4], 0);

    // An edited key bakes again.
    curve.mDims[2].MarkEdited();
    curve.UpdateTexture(false, 1.0f, false);
    EXPECT_NEAR(ReadBack(curve)[512 * 4], Sample(512 / 1025.0), 1);

    // The alpha factor scales alpha and caps it at 1.
    curve.UpdateTexture(false, 2.0f, false);
    px = ReadBack(curve);
    EXPECT_EQ(px[1024 * 4 + 3], 65535);
    EXPECT_NEAR(px[256 * 4 + 3], Sample(static_cast<float>(2.0 * 0.8 * 256 / 1025.0)), 1);
    curve.UpdateTexture(false, 0.5f, false);
    EXPECT_NEAR(ReadBack(curve)[1024 * 4 + 3], Sample(static_cast<float>(0.5 * 0.8 * 1024 / 1025.0)), 1);

    // Deleting the curve frees its texture.
    const GLuint last = curve.GetTextureId();
    {
        ColorCurve_cls* gone = new ColorCurve_cls("Gone", RGBAChannelNames());
        gone->UpdateTexture(false, 1.0f, false);
        const GLuint goneId = gone->GetTextureId();
        EXPECT_TRUE(::glIsTexture(goneId));
        delete gone;
        EXPECT_FALSE(::glIsTexture(goneId));
    }
    EXPECT_TRUE(::glIsTexture(last));
}

TEST_F(ColourTextureTest, RangeAndRepeatMapTheSamples) {
    ColorCurve_cls curve("Ramp", RGBAChannelNames());
    const double stops[] = {0, 0, 0, 0, 1, 1, 1, 0, 0, 1};
    curve.LoadKeyTable(2, stops);
    ParamGroup* range = curve.GetRangeGroup();

    // min = max: every sample is the curve at 1.
    const double flat[] = {0, 0.3, 0.3, 0, 0};
    range->LoadKeyTable(1, flat);
    curve.UpdateTexture(false, 1.0f, true);
    std::vector<uint16_t> px = ReadBack(curve);
    for (int i : {0, 300, 1024})
        EXPECT_EQ(px[i * 4], 65535) << i;

    // Range 0.25..0.75 without repeat clamps outside; with repeat it wraps.
    const double half[] = {0, 0.25, 0.75, 0, 0};
    range->LoadKeyTable(1, half);
    curve.UpdateTexture(false, 1.0f, true);
    px = ReadBack(curve);
    EXPECT_EQ(px[100 * 4], 0);
    EXPECT_EQ(px[1000 * 4], 65535);
    EXPECT_NEAR(px[512 * 4], Sample((512 / 1025.0 - 0.25) / 0.5), 1);
    curve.UpdateTexture(true, 1.0f, true);
    px = ReadBack(curve);
    const double x = (1000 / 1025.0 - 0.25) / 0.5; // about 1.45
    EXPECT_NEAR(px[1000 * 4], Sample(x - 1.0), 1);
    const double y = (100 / 1025.0 - 0.25) / 0.5; // about -0.30
    EXPECT_NEAR(px[100 * 4], Sample(y + 1.0), 1);
}

} // namespace
