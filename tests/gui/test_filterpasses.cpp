// The filter stack over rendered images, judged by the pixels of the result:
// blur width, exposure levels, depth, alpha removal, pass order, switched-off
// filters, kept copies and targets that cannot be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "app/clsmaincontroller.h"
#include "common/glfixture.h"
#include "filter/clsblur.h"
#include "filter/clsfilterctrl.h"
#include "mygl/clsfilterpassrunner.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/object/clscamera.h"
#include "sceneobj/object/clsfocalblurprop.h"
#include "filter/clsfilterdepth.h"
#include "filter/clsremovealpha.h"
#include "filter/clsglare.h"
#include "filter/clsssao.h"
#include "filter/clslegend.h"
#include "filter/clsoverlay.h"
#include "common/tempdir.h"
#include <wx/image.h>
#include "mygl/clslegendimage.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "sceneobj/dataviewer/clsstreamline.h"
#include "sceneobj/object/clscolorcurve.h"
#include "glsl/clsshaderlibrary.h"
#include "glsl/clsshaderparams.h"
#include "misc/clsglobalobjects.h"
#include "mygl/clsglframebuffer.h"
#include "mygl/clsglrelease.h"
#include "mygl/clsviewstate.h"
#include "param/clsparamgroup.h"

namespace {

constexpr int kSide = 128;

void PixelOrtho(int w, int h) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, 0, h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
}

void Rect(float x0, float y0, float x1, float y1, float r, float g, float b, float a) {
    glColor4f(r, g, b, a);
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}

// RGBA of one pixel of a target.
std::vector<int> Pixel(const GLFrameBuffer& t, int x, int y) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.GetFramebuffer());
    const std::vector<unsigned char> px = glfixture::ReadRGBA(x, y, 1, 1);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return {px[0], px[1], px[2], px[3]};
}

class FilterPassTest : public glfixture::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        controller = std::make_unique<MainController>();
        CreateGlobalObjects();
        source = std::make_unique<GLFrameBuffer>(kSide, kSide, &canvas, "mpCFBORenderOut");
        ASSERT_TRUE(source->MakeFBO(true, false));
    }
    void TearDown() override {
        result.reset();
        gFilterCtrl->Clear(); // frees the work targets while the context is current
        source.reset();
        ReleaseGlobalGLObjects();
        DeleteGlobalObjects();
        controller.reset();
    }

    // Opaque black with a white square of side 32 in the middle.
    void DrawWhiteSquare() {
        ASSERT_TRUE(source->Begin(true));
        PixelOrtho(kSide, kSide);
        Rect(0, 0, kSide, kSide, 0, 0, 0, 1);
        Rect(48, 48, 80, 80, 1, 1, 1, 1);
        source->End();
    }

    template <class T> T& Add(const char* className, const char* name) {
        EXPECT_TRUE(gFilterCtrl->NewFilter(className, name));
        return *static_cast<T*>(gFilterCtrl->FindByName(name));
    }

    // A box blur of 8 pixels each way, without gamma.
    Blur_cls& AddBoxBlur(const char* name, int type) {
        Blur_cls& blur = Add<Blur_cls>("Blur_cls", name);
        blur.mType.SetValue(wxString::Format("%d", type));
        blur.mKernel.SetValue("0");
        blur.mUseGamma.SetValue("0");
        blur.FindParamGroup("Width")->SetInitialValues(8.0 / kSide, 0, 0, 0);
        return blur;
    }

    void SetLevels(const char* name, double lo, double hi, double gamma) {
        Attribute_cls* f = gFilterCtrl->FindByName(name);
        f->FindParamGroup("Level")->SetInitialValues(lo, hi, 0, 0);
        f->FindParamGroup("Gamma")->SetInitialValues(gamma, 0, 0, 0);
    }

    // Runs the stack; a pass result is owned here, a work target or the source is not.
    GLFrameBuffer* Run(GLFrameBuffer* depth = nullptr, bool copy = false, int eye = 0) {
        const float frustum[3] = {-1, -1, -1};
        ViewState view;
        GLFrameBuffer* out = FilterPassRunner::RenderFilters(*gFilterCtrl, source.get(), frustum, view,
                                                             nullptr, depth, copy, eye);
        if (out && out != source.get() && !FilterPassRunner::IsReservedTargetName(out->GetTargetName()))
            result.reset(out);
        return out;
    }

    GLTargetSlot canvas;
    std::unique_ptr<MainController> controller;
    std::unique_ptr<GLFrameBuffer> source;
    std::unique_ptr<GLFrameBuffer> result;
};

TEST_F(FilterPassTest, BlurSpreadsASquareByItsWidthInItsDirections) {
    struct Case {
        int type;
        bool spreadsX, spreadsY;
    };
    const Case cases[] = {{0, true, false}, {1, false, true}, {2, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        DrawWhiteSquare();
        AddBoxBlur("Blur", c.type);
        GLFrameBuffer* out = Run();
        ASSERT_NE(out, source.get());
        // Centre stays white; 4.5 px outside an edge a box of +-8 px covers
        // 3.5 of 16 px of white; 12.5 px outside nothing.
        EXPECT_GE(Pixel(*out, 64, 64)[0], 250);
        const int nearX = Pixel(*out, 84, 64)[0], nearY = Pixel(*out, 64, 84)[0];
        EXPECT_EQ(nearX >= 35 && nearX <= 80, c.spreadsX) << nearX;
        EXPECT_EQ(nearY >= 35 && nearY <= 80, c.spreadsY) << nearY;
        if (!c.spreadsX) {
            EXPECT_LE(nearX, 2);
        }
        if (!c.spreadsY) {
            EXPECT_LE(nearY, 2);
        }
        EXPECT_LE(Pixel(*out, 92, 64)[0], 2);
        EXPECT_LE(Pixel(*out, 64, 92)[0], 2);
        gFilterCtrl->Clear();
        result.reset();
    }
}

TEST_F(FilterPassTest, ExposureMapsLevelsThroughGamma) {
    // Four bands of grey 0.2, 0.4, 0.6, 0.8.
    ASSERT_TRUE(source->Begin(true));
    PixelOrtho(kSide, kSide);
    for (int i = 0; i < 4; ++i) {
        const float g = 0.2f * static_cast<float>(i + 1);
        Rect(32.0f * i, 0, 32.0f * (i + 1), kSide, g, g, g, 1);
    }
    source->End();
    struct Case {
        double lo, hi, gamma;
        double expected[4];
    };
    const Case cases[] = {
        {0.0, 1.0, 1.0, {0.2, 0.4, 0.6, 0.8}},  // the defaults change nothing
        {0.2, 0.6, 1.0, {0.0, 0.5, 1.0, 1.0}},  // levels stretch, above the top clips
        {0.2, 0.6, 2.0, {0.0, 0.25, 1.0, 1.0}}, // gamma bends the middle
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gamma);
        Add<FilterBase_cls>("Exposure_cls", "Exposure");
        SetLevels("Exposure", c.lo, c.hi, c.gamma);
        GLFrameBuffer* out = Run();
        for (int i = 0; i < 4; ++i) {
            const std::vector<int> px = Pixel(*out, 32 * i + 16, 64);
            EXPECT_NEAR(px[0], 255.0 * c.expected[i], 3.0) << "band " << i;
            EXPECT_EQ(px[3], 255);
        }
        gFilterCtrl->Clear();
        result.reset();
    }
}

TEST_F(FilterPassTest, FiltersRunInListOrderAndSwitchedOffOnesAreSkipped) {
    // An exposure that darkens everything below 0.45 cuts the faint rim the
    // blur made when it runs after the blur; before the blur it leaves the
    // square as it is, so the rim stays.
    struct Case {
        bool exposureFirst;
        bool blurOn;
        int lo, hi; // expected range of the rim pixel
    };
    const Case cases[] = {
        {true, true, 35, 80}, {false, true, 0, 2}, {true, false, 0, 2}, // no blur: no rim at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.exposureFirst << c.blurOn);
        DrawWhiteSquare();
        if (c.exposureFirst) Add<FilterBase_cls>("Exposure_cls", "Exposure");
        AddBoxBlur("Blur", 0).mValidity.SetValue(c.blurOn ? "1" : "0");
        if (!c.exposureFirst) Add<FilterBase_cls>("Exposure_cls", "Exposure");
        SetLevels("Exposure", 0.45, 1.0, 1.0);
        GLFrameBuffer* out = Run();
        const int rim = Pixel(*out, 84, 64)[0];
        EXPECT_GE(rim, c.lo);
        EXPECT_LE(rim, c.hi);
        gFilterCtrl->Clear();
        result.reset();
    }

    // Every filter off: the stack is empty and hands back the source.
    DrawWhiteSquare();
    AddBoxBlur("Blur", 0).mValidity.SetValue("0");
    EXPECT_EQ(Run(), source.get());
}

TEST_F(FilterPassTest, DepthFilterShowsTheDistanceOfTwoPlanes) {
    GLFrameBuffer scene(kSide, kSide, &canvas, "");
    ASSERT_TRUE(scene.MakeFBO(true, true));
    ASSERT_NE(scene.GetDepthTexture(), nullptr);
    ASSERT_TRUE(scene.Begin(true));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.5, 0.5, -0.5, 0.5, 1.0, 20.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gShaderLibrary->CaptureProjection();
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glColor4f(1, 0, 0, 1);
    // Left half at distance 2, right half at distance 4.
    glBegin(GL_QUADS);
    glVertex3f(-5, -5, -2);
    glVertex3f(0, -5, -2);
    glVertex3f(0, 5, -2);
    glVertex3f(-5, 5, -2);
    glVertex3f(0, -10, -4);
    glVertex3f(10, -10, -4);
    glVertex3f(10, 10, -4);
    glVertex3f(0, 10, -4);
    glEnd();
    scene.End();
    glDisable(GL_DEPTH_TEST);
    ASSERT_TRUE(source->Begin(true));
    PixelOrtho(kSide, kSide);
    Rect(0, 0, kSide, kSide, 0, 0, 1, 1);
    source->End();

    Add<FilterDepth_cls>("FilterDepth_cls", "Depth Buffer")
        .FindParamGroup("DepthMax")
        ->SetInitialValues(5, 0, 0, 0);
    EXPECT_TRUE(gFilterCtrl->HasValidFilter("FilterDepth_cls"));
    GLFrameBuffer* out = Run(&scene);
    EXPECT_NEAR(Pixel(*out, 32, 64)[0], 255.0 * 2 / 5, 4.0);
    EXPECT_NEAR(Pixel(*out, 96, 64)[0], 255.0 * 4 / 5, 4.0);
    EXPECT_EQ(Pixel(*out, 32, 64)[0], Pixel(*out, 32, 64)[2]);

    // Without a depth texture the image goes through the program instead:
    // its red channel (0) is read as the nearest depth, distance 1 of 5.
    out = Run(nullptr);
    const std::vector<int> px = Pixel(*out, 32, 64);
    EXPECT_NEAR(px[0], 255.0 / 5, 4.0);
    EXPECT_EQ(px[0], px[2]);
    EXPECT_EQ(px[3], 255);
}

TEST_F(FilterPassTest, AlphaRemovalMakesTheBackgroundOpaque) {
    struct Case {
        bool convert;
        std::vector<int> square; // RGB of the red square after the pass
    };
    const Case cases[] = {{false, {255, 0, 0}}, {true, {76, 76, 76}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.convert);
        ASSERT_TRUE(source->Begin(true)); // cleared to transparent black
        PixelOrtho(kSide, kSide);
        Rect(48, 48, 80, 80, 1, 0, 0, 1);
        source->End();
        ASSERT_EQ(Pixel(*source, 8, 8)[3], 0);
        Add<RemoveAlpha_cls>("RemoveAlpha_cls", "Remove Alpha").mConvert.SetValue(c.convert ? "1" : "0");
        GLFrameBuffer* out = Run();
        EXPECT_EQ(Pixel(*out, 8, 8), (std::vector<int>{0, 0, 0, 255}));
        const std::vector<int> px = Pixel(*out, 64, 64);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(px[i], c.square[i], 2) << i;
        EXPECT_EQ(px[3], 255);
        gFilterCtrl->Clear();
        result.reset();
    }
}

TEST_F(FilterPassTest, EmptyStackReturnsTheSourceOrAKeptCopyPerEye) {
    DrawWhiteSquare();
    GLFrameBuffer* first = Run(nullptr, true, 0);
    ASSERT_NE(first, source.get());
    EXPECT_EQ(first->GetTargetName(), "mpCFBOforNavigatorLayer");
    EXPECT_EQ(Pixel(*first, 64, 64), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_EQ(Pixel(*first, 8, 8), (std::vector<int>{0, 0, 0, 255}));
    // A copy needs no depth and stencil, whose fresh memory the first frame
    // would otherwise pay for.
    EXPECT_TRUE(first->IsComplete());
    EXPECT_EQ(first->GetRenderbuffer(), 0u);
    EXPECT_EQ(first->GetDepthTexture(), nullptr);
    EXPECT_EQ(Run(nullptr, true, 0), first);
    GLFrameBuffer* second = Run(nullptr, true, 1);
    EXPECT_NE(second, first);
    EXPECT_EQ(FilterPassRunner::GetWorkTarget(*gFilterCtrl, 1), second);

    EXPECT_EQ(Run(nullptr, false, 0), source.get());
    EXPECT_EQ(FilterPassRunner::GetWorkTarget(*gFilterCtrl, 0), nullptr);
    EXPECT_EQ(FilterPassRunner::GetWorkTarget(*gFilterCtrl, 1), nullptr);
}

TEST_F(FilterPassTest, AFilterWithoutATargetIsSkippedWithOneRecord) {
    // A source of no width: no pass target can be made.
    source = std::make_unique<GLFrameBuffer>(0, kSide, &canvas, "mpCFBORenderOut");
    AddBoxBlur("Blur", 2);
    Add<FilterBase_cls>("Exposure_cls", "Exposure");
    glfixture::LogCapture log;
    EXPECT_EQ(Run(), source.get());
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_TRUE(log.lines[0].Contains("\"Blur\""));
    EXPECT_TRUE(log.lines[1].Contains("\"Exposure\""));
}

// The bright pixels of a target inside a rectangle, as a count.
int BrightPixels(const GLFrameBuffer& t, int x0, int y0, int x1, int y1) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.GetFramebuffer());
    const std::vector<unsigned char> px = glfixture::ReadRGBA(x0, y0, x1 - x0, y1 - y0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    int n = 0;
    for (size_t i = 0; i < px.size(); i += 4)
        if (px[i] > 128 && px[i + 1] > 128 && px[i + 2] > 128) ++n;
    return n;
}

TEST_F(FilterPassTest, LegendLaysTheTimeLabelAtItsOffset) {
    struct Case {
        const char* name;
        const char* useTime;
        double offsetX, offsetY;
        bool lowerLeft, upperRight; // where white label pixels are expected
    };
    const Case cases[] = {
        {"default offset: lower left", "1", 0.03, 0.03, true, false},
        {"moved to the upper right", "1", 0.55, 0.6, false, true},
        {"label switched off", "0", 0.03, 0.03, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gFilterCtrl->Clear();
        ASSERT_TRUE(source->Begin(true));
        PixelOrtho(kSide, kSide);
        Rect(0, 0, kSide, kSide, 0, 0, 0, 1);
        source->End();
        Legend_cls& legend = Add<Legend_cls>("Legend_cls", "Legend");
        legend.mFormatTime.SetValue("T=%.0f");
        legend.mTextFontDesc.SetValue("Sans 12");
        legend.mUseTime.SetValue(c.useTime);
        legend.mTimeOffsetX.SetDouble(c.offsetX);
        legend.mTimeOffsetY.SetDouble(c.offsetY);
        result.reset();
        GLFrameBuffer* out = Run();
        ASSERT_NE(out, source.get());
        EXPECT_EQ(BrightPixels(*out, 0, 0, 64, 64) > 0, c.lowerLeft);
        EXPECT_EQ(BrightPixels(*out, 64, 64, kSide, kSide) > 0, c.upperRight);
        // The label starts at its offset: nothing left of or below it.
        const int x = static_cast<int>(kSide * c.offsetX), y = static_cast<int>(kSide * c.offsetY);
        EXPECT_EQ(BrightPixels(*out, 0, 0, x, kSide), 0);
        EXPECT_EQ(BrightPixels(*out, 0, 0, kSide, y), 0);
    }
}

TEST_F(FilterPassTest, LegendRemakesItsLabelsOnlyWhenTheirTextOrSizeChanges) {
    ParentObj_cls* root = &gSceneObjCtrl->mRoot;
    auto* p =
        static_cast<Particle_cls*>(root->AppendChild(SceneObjFactory::Create("Particle_cls", root, "", "P")));
    ASSERT_NE(p->GetColorCurve(0), nullptr);
    ASSERT_TRUE(source->Begin(true));
    PixelOrtho(kSide, kSide);
    Rect(0, 0, kSide, kSide, 0, 0, 0, 1);
    source->End();
    Legend_cls& legend = Add<Legend_cls>("Legend_cls", "Legend");
    legend.mTarget.SetValue("P");
    // The particles hold no steps: their label shows the frame's time.
    Legend_cls::SetLabelTimeSource([](Legend_cls&, double t) { return std::optional<double>(t); });
    gTimeCtrl->SetFrameMax(200);
    struct Case {
        const char* name;
        const char* format;
        const char* font;
        const char* ticFontSize;
        int timeBuilds, ticBuilds; // over 100 frames
    };
    // In order: each row starts from the labels the row before left.
    const Case cases[] = {
        {"fixed label", "Legend", "Sans 24", "2", 1, 1},
        {"label follows the time", "t=%.4f", "Sans 24", "2", 100, 0},
        {"another tic font", "Legend", "Sans 24", "4", 1, 1},
        {"another label font", "Legend", "Serif 20", "4", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        legend.mFormatTime.SetValue(c.format);
        legend.mTextFontDesc.SetValue(c.font);
        legend.mClrCurveTicFontSize.SetValue(c.ticFontSize);
        const int timeBefore = LegendImage::TimeLabelBuilds(legend);
        const int ticBefore = LegendImage::TicLabelBuilds(legend);
        for (int frame = 0; frame < 100; ++frame) {
            gTimeCtrl->SetFrameCurrent(frame + 1);
            result.reset();
            Run();
        }
        EXPECT_EQ(LegendImage::TimeLabelBuilds(legend) - timeBefore, c.timeBuilds);
        EXPECT_EQ(LegendImage::TicLabelBuilds(legend) - ticBefore, c.ticBuilds);
    }
    // A kept tic-label texture is drawn again: the labels stand in the rows
    // above the bar (from y 9), with the time label switched off.
    legend.mUseTime.SetValue("0");
    const int ticBefore = LegendImage::TicLabelBuilds(legend);
    result.reset();
    GLFrameBuffer* out = Run();
    EXPECT_EQ(LegendImage::TicLabelBuilds(legend), ticBefore);
    EXPECT_GT(BrightPixels(*out, 70, 10, 122, 16), 0);
    EXPECT_EQ(BrightPixels(*out, 0, 16, kSide, kSide), 0);
    Legend_cls::SetLabelTimeSource(nullptr);
    gTimeCtrl->SetFrameCurrent(0);
    result.reset();
    gFilterCtrl->Clear();
    root->DeleteChildren();
}

// The time the label source hands the legend; none while the target's time is unknown.
std::optional<double> gSourceTime;

TEST_F(FilterPassTest, LegendKeepsItsTimeLabelWhileTheTargetTimeIsUnknown) {
    Legend_cls& legend = Add<Legend_cls>("Legend_cls", "Legend");
    legend.mFormatTime.SetValue("T=%.0f");
    legend.mTextFontDesc.SetValue("Sans 12");
    Legend_cls::SetLabelTimeSource([](Legend_cls&, double) { return gSourceTime; });
    struct Case {
        const char* name;
        std::optional<double> time;
        int frame;
        int builds; // label remakes on this frame
    };
    const Case cases[] = {
        {"a known time makes the label", 5.0, 1, 1},
        {"an unknown time keeps it", std::nullopt, 2, 0},
        {"and on the next frame too", std::nullopt, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gSourceTime = c.time;
        gTimeCtrl->SetFrameCurrent(c.frame);
        const int before = LegendImage::TimeLabelBuilds(legend);
        result.reset();
        GLFrameBuffer* out = Run();
        EXPECT_EQ(LegendImage::TimeLabelBuilds(legend) - before, c.builds);
        EXPECT_GT(BrightPixels(*out, 0, 0, 64, 64), 0) << "the label is shown";
    }
    Legend_cls::SetLabelTimeSource(nullptr);
    gSourceTime.reset();
    gTimeCtrl->SetFrameCurrent(0);
}

TEST_F(FilterPassTest, LegendStacksAColourBarPerCurveWithLabelsAbove) {
    constexpr int kBig = 400;
    GLFrameBuffer big(kBig, kBig, &canvas, "");
    big.SetRequestedSize(kBig, kBig);
    ASSERT_TRUE(big.MakeFBO(true, false));
    ASSERT_TRUE(big.Begin(true));
    PixelOrtho(kBig, kBig);
    Rect(0, 0, kBig, kBig, 0, 0, 0, 1);
    big.End();
    ParentObj_cls* root = &gSceneObjCtrl->mRoot;
    auto* p =
        static_cast<Particle_cls*>(root->AppendChild(SceneObjFactory::Create("Particle_cls", root, "", "P")));
    ASSERT_TRUE(p->AddColorCurve("Second"));
    // Opaque blue at 0 and red at 1; the second curve green to white.
    const double first[] = {0, 0, 0, 1, 1, 1, 1, 0, 0, 1};
    const double second[] = {0, 0, 1, 0, 1, 1, 1, 1, 1, 1};
    p->GetColorCurve(0)->LoadKeyTable(2, first);
    p->GetColorCurve(1)->LoadKeyTable(2, second);
    Legend_cls& legend = Add<Legend_cls>("Legend_cls", "Legend");
    legend.mTarget.SetValue("P");
    legend.mUseTime.SetValue("0");
    const float frustum[3] = {-1, -1, -1};
    ViewState view;
    result.reset(
        FilterPassRunner::RenderFilters(*gFilterCtrl, &big, frustum, view, nullptr, nullptr, false, 0));
    ASSERT_TRUE(result);
    // Bars 120 long and 20 thick from (240, 12), the second 40 higher.
    struct Case {
        const char* name;
        int x, y;
        std::vector<int> rgb;
    };
    const Case cases[] = {
        {"first bar, low end", 242, 20, {0, 0, 255}},  {"first bar, high end", 358, 20, {255, 0, 0}},
        {"second bar, low end", 242, 60, {0, 255, 0}}, {"second bar, high end", 358, 60, {255, 255, 255}},
        {"left of the bars", 200, 20, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> px = Pixel(*result, c.x, c.y);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(px[static_cast<size_t>(k)], c.rgb[static_cast<size_t>(k)], 8) << k;
    }
    // Tic labels stand in the 20 rows above each bar, nothing below the first.
    EXPECT_GT(BrightPixels(*result, 228, 32, 372, 52), 0);
    EXPECT_GT(BrightPixels(*result, 228, 72, 372, 92), 0);
    EXPECT_EQ(BrightPixels(*result, 0, 0, kBig, 11), 0);

    // Other data shows its first curve only: no second bar above.
    auto* s = static_cast<Streamline_cls*>(
        root->AppendChild(SceneObjFactory::Create("Streamline_cls", root, "", "S")));
    ASSERT_TRUE(s->AddColorCurve("Second"));
    s->GetColorCurve(0)->LoadKeyTable(2, first);
    s->GetColorCurve(1)->LoadKeyTable(2, second);
    legend.mTarget.SetValue("S");
    result.reset(
        FilterPassRunner::RenderFilters(*gFilterCtrl, &big, frustum, view, nullptr, nullptr, false, 0));
    ASSERT_TRUE(result);
    EXPECT_NEAR(Pixel(*result, 358, 20)[0], 255, 8) << "the first bar";
    EXPECT_EQ(BrightPixels(*result, 228, 52, 372, kBig), 0) << "no second bar nor its labels";
    result.reset();
    root->DeleteChildren();
}

// A w x h image file of one colour, written by the toolkit's own PNG writer.
void WriteImage(const std::string& path, int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), r, g, b);
    ASSERT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
}

TEST_F(FilterPassTest, OverlayLaysItsImageOverThePicture) {
    testutil::TempDir dir;
    WriteImage(dir.Path("red.png"), 16, 16, 255, 0, 0);
    WriteImage(dir.Path("wide.png"), 32, 16, 255, 0, 0);
    for (int i = 0; i < 10; ++i)
        WriteImage(dir.Path(wxString::Format("seq_%04d.png", i).ToStdString()), 8, 8, 0, 255, 0);
    gTimeCtrl->SetFrameMax(30);
    struct Case {
        const char* name;
        std::string path;
        const char* sequence;
        const char* fit;
        double alpha;
        int frame;
        std::vector<int> middle, top; // RGB at (64, 64) and at (64, 8)
    };
    const std::string red = dir.Path("red.png"), wide = dir.Path("wide.png"), seq = dir.Path("seq_0000.png");
    const std::vector<int> R{255, 0, 0}, half{128, 0, 0}, G{0, 255, 0}, K{0, 0, 0};
    // In order: each row starts from the state the row before left.
    const Case cases[] = {
        {"opaque image replaces the picture", red, "0", "0", 1.0, 0, R, R},
        {"half opacity mixes half", red, "0", "0", 0.5, 0, half, half},
        {"fitted wide image keeps its aspect", wide, "0", "1", 1.0, 0, R, K},
        {"unfitted wide image fills the picture", wide, "0", "0", 1.0, 0, R, R},
        {"sequence of ten at frame 3", seq, "1", "0", 1.0, 3, G, G},
        {"sequence of ten at frame 12 adds nothing", seq, "1", "0", 1.0, 12, K, K},
        {"single image scanned as a sequence: shown at frame 12", red, "1", "0", 1.0, 12, R, R},
        {"sequence again at frame 12", seq, "1", "0", 1.0, 12, K, K},
        {"back to a single image: shown at frame 12", red, "0", "0", 1.0, 12, R, R},
    };
    Overlay_cls& overlay = Add<Overlay_cls>("Overlay_cls", "Overlay");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(source->Begin(true));
        PixelOrtho(kSide, kSide);
        Rect(0, 0, kSide, kSide, 0, 0, 0, 1);
        source->End();
        overlay.mSequence.SetValue(c.sequence);
        overlay.mPath.SetValue(wxString::FromUTF8(c.path));
        overlay.mFit.SetValue(c.fit);
        overlay.FindParamGroup("Alpha")->SetInitialValues(c.alpha, 0, 0, 0);
        gTimeCtrl->SetFrameCurrent(c.frame);
        result.reset();
        GLFrameBuffer* out = Run();
        ASSERT_NE(out, source.get());
        const std::vector<int> middle = Pixel(*out, 64, 64), top = Pixel(*out, 64, 8);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(middle[k], c.middle[k], 3) << k;
            EXPECT_NEAR(top[k], c.top[k], 3) << k;
        }
    }
    // Through a perspective view the scales come from the view frame (its
    // half extents over the tangent, half the view each way here): a wide
    // image covers the middle half across, a fitted one the middle half
    // both ways, an unfitted one keeps its aspect.
    const float frame[3] = {0.5f, 0.5f, 1.0f};
    struct PerspectiveCase {
        const char* name;
        const char* fit;
        std::vector<int> at40; // RGB at (64, 40), inside the frame's half, outside the wide image's quarter
    };
    const PerspectiveCase perspective[] = {
        {"unfitted wide image keeps its aspect", "0", K},
        {"fitted wide image fills the frame's part", "1", R},
    };
    for (const PerspectiveCase& c : perspective) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(source->Begin(true));
        PixelOrtho(kSide, kSide);
        Rect(0, 0, kSide, kSide, 0, 0, 0, 1);
        source->End();
        overlay.mSequence.SetValue("0");
        overlay.mPath.SetValue(wxString::FromUTF8(wide));
        overlay.mFit.SetValue(c.fit);
        overlay.FindParamGroup("Alpha")->SetInitialValues(1.0, 0, 0, 0);
        gTimeCtrl->SetFrameCurrent(0);
        ViewState view;
        result.reset();
        GLFrameBuffer* out = FilterPassRunner::RenderFilters(*gFilterCtrl, source.get(), frame, view, nullptr,
                                                             nullptr, false, 0);
        ASSERT_NE(out, source.get());
        if (!FilterPassRunner::IsReservedTargetName(out->GetTargetName())) result.reset(out);
        const std::vector<int> middle = Pixel(*out, 64, 64), at40 = Pixel(*out, 64, 40),
                               side = Pixel(*out, 16, 64);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(middle[k], R[k], 3) << k;
            EXPECT_NEAR(at40[k], c.at40[k], 3) << k;
            EXPECT_NEAR(side[k], K[k], 3) << "outside the frame's half across: " << k;
        }
    }
    gTimeCtrl->SetFrameCurrent(0);
}

// The brightest red of a 3 x 3 window around (x, y).
int PeakRed(const GLFrameBuffer& t, int x, int y) {
    int peak = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            peak = std::max(peak, Pixel(t, x + dx, y + dy)[0]);
    return peak;
}

TEST_F(FilterPassTest, GlareStreaksAlongItsRaysOrGlowsAround) {
    struct Case {
        const char* name;
        const char* type;
        const char* number;
        bool at0, at45, at60; // glare 12 pixels from the point at these angles
    };
    const Case cases[] = {
        {"streaks on two lines: 0 and 90 degrees", "0", "2", true, false, false},
        {"streaks on three lines: 0, 60 and 120 degrees", "0", "3", true, false, true},
        {"fog glow: every direction", "1", "2", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gFilterCtrl->Clear();
        // One white pixel on black.
        ASSERT_TRUE(source->Begin(true));
        PixelOrtho(kSide, kSide);
        Rect(0, 0, kSide, kSide, 0, 0, 0, 1);
        Rect(64, 64, 65, 65, 1, 1, 1, 1);
        source->End();
        Glare_cls& glare = Add<Glare_cls>("Glare_cls", "Glare");
        glare.mType.SetValue(c.type);
        glare.mNumber.SetValue(c.number);
        glare.mQuality.SetValue("32");
        glare.FindParamGroup("Width")->SetInitialValues(32.0 / kSide, 0, 0, 0);
        glare.FindParamGroup("Enh./Fade")->SetInitialValues(100.0, 0.97, 0, 0);
        result.reset();
        GLFrameBuffer* out = Run();
        ASSERT_NE(out, source.get());
        const auto at = [&](double degrees) {
            const double r = 12.0, a = degrees * 3.14159265358979 / 180.0;
            return PeakRed(*out, 64 + static_cast<int>(std::lround(r * std::cos(a))),
                           64 + static_cast<int>(std::lround(r * std::sin(a))));
        };
        EXPECT_EQ(at(0) > 20, c.at0) << at(0);
        EXPECT_EQ(at(45) > 20, c.at45) << at(45);
        EXPECT_EQ(at(60) > 20, c.at60) << at(60);
        // Streaks: a pixel on a ray is brighter than one between rays at the same distance.
        if (!c.at45) {
            EXPECT_GT(at(0), at(45) + 20);
        }
        // Far beyond the reach nothing is added.
        EXPECT_LE(Pixel(*out, 120, 120)[0], 2);
    }
}

TEST_F(FilterPassTest, AmbientOcclusionDarkensACreaseAndTintsItWithTheBaseColour) {
    // Two planes meeting in a crease that runs up the middle of the view, the
    // crease farther from the eye than the planes' outer edges.
    GLFrameBuffer scene(kSide, kSide, &canvas, "");
    ASSERT_TRUE(scene.MakeFBO(true, true));
    ASSERT_NE(scene.GetDepthTexture(), nullptr);
    ASSERT_TRUE(scene.Begin(true));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.5, 0.5, -0.5, 0.5, 1.0, 20.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gShaderLibrary->CaptureProjection();
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glBegin(GL_QUADS);
    glVertex3f(-3, -3, -2);
    glVertex3f(0, -3, -3.5f);
    glVertex3f(0, 3, -3.5f);
    glVertex3f(-3, 3, -2);
    glVertex3f(0, -3, -3.5f);
    glVertex3f(3, -3, -2);
    glVertex3f(3, 3, -2);
    glVertex3f(0, 3, -3.5f);
    glEnd();
    scene.End();
    glDisable(GL_DEPTH_TEST);
    struct Case {
        const char* name;
        const char* valid;
        double red, green, blue; // base colour
        bool darker;             // the crease against the flat part
    };
    const Case cases[] = {
        {"on, black base: the crease is darker", "1", 0, 0, 0, true},
        {"on, red base: the crease turns red", "1", 1, 0, 0, true},
        {"off: crease and flat part alike", "0", 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gFilterCtrl->Clear();
        ASSERT_TRUE(source->Begin(true));
        PixelOrtho(kSide, kSide);
        Rect(0, 0, kSide, kSide, 0.8f, 0.8f, 0.8f, 1);
        source->End();
        SSAO_cls& ssao = Add<SSAO_cls>("SSAO_cls", "SSAO");
        ssao.mValidity.SetValue(c.valid);
        ssao.mRadius.SetValue("8");
        ssao.mFactor.SetValue("2");
        ssao.FindParamGroup("BaseColor")->SetInitialValues(c.red, c.green, c.blue, 0);
        EXPECT_EQ(gFilterCtrl->HasValidDepthFilter(), c.darker);
        result.reset();
        GLFrameBuffer* out = Run(&scene);
        const std::vector<int> crease = Pixel(*out, 64, 64), flat = Pixel(*out, 32, 64);
        EXPECT_NEAR(flat[1], 204, 3) << "flat ground sees no crease";
        if (c.darker) {
            EXPECT_LT(crease[1], flat[1] - 40);
        } else {
            EXPECT_EQ(crease, flat);
        }
        // The base colour tints what is occluded: red stays, green and blue go.
        if (c.red > 0) {
            EXPECT_GT(crease[0], crease[1] + 40);
        } else {
            EXPECT_EQ(crease[0], crease[1]);
        }
        EXPECT_EQ(crease[1], crease[2]);
    }
}

TEST_F(FilterPassTest, EveryFilterProgramBuilds) {
    glfixture::LogCapture log;
    const char* names[] = {"Exposure", "Blur",    "RemoveAlpha", "FocalBlur", "FocalBlurB",
                           "Depth",    "Overlay", "Glare",       "SSAO"};
    const FocalBlurParams focal{3, 10.0f, 0.003f, 2.2f};
    gShaderLibrary->UseFocalBlur(&focal);
    gShaderLibrary->UseFocalBlurB(&focal);
    const ExposureParams exposure{0, 1, 1, 0, 0};
    gShaderLibrary->UseExposure(&exposure);
    const BlurParams blur{0, 1, 3, 0.01f, 1.0f};
    gShaderLibrary->UseBlur(&blur);
    const RemoveAlphaParams alpha{0, 0, 0};
    gShaderLibrary->UseRemoveAlpha(&alpha);
    const DepthParams depth{1.0f};
    gShaderLibrary->UseDepth(&depth);
    const OverlayParams overlay{1.0f, 1.0f, 1.0f};
    gShaderLibrary->UseOverlay(&overlay);
    const GlareParams glare{0, 3, 3, 0.01f, 0.0f, 0.7f, 1.0f, 0.9f};
    gShaderLibrary->UseGlare(&glare);
    const SSAOParams ssao{3, 0, 0.5f, 1.0f, {0.0f, 0.0f, 0.0f}};
    gShaderLibrary->UseSSAO(&ssao);
    gShaderLibrary->Unbind();
    for (const char* name : names)
        EXPECT_TRUE(gShaderLibrary->GetProgram(gShaderLibrary->IndexOf(name)).mBuilt) << name;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // A focal blur pass over a flat scene at the focus keeps the picture sharp.
    GLFrameBuffer scene(kSide, kSide, &canvas, "");
    ASSERT_TRUE(scene.MakeFBO(true, true));
    ASSERT_TRUE(scene.Begin(true));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.5, 0.5, -0.5, 0.5, 1.0, 20.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gShaderLibrary->CaptureProjection();
    glEnable(GL_DEPTH_TEST);
    glBegin(GL_QUADS);
    glVertex3f(-20, -20, -10);
    glVertex3f(20, -20, -10);
    glVertex3f(20, 20, -10);
    glVertex3f(-20, 20, -10);
    glEnd();
    scene.End();
    glDisable(GL_DEPTH_TEST);
    DrawWhiteSquare();
    Add<FilterBase_cls>("FocalBlur_cls", "FocalBlur");
    GLFrameBuffer* out = Run(&scene);
    EXPECT_GE(Pixel(*out, 64, 64)[0], 250);
    EXPECT_LE(Pixel(*out, 84, 64)[0], 2);

    // Through a camera the focus is the camera's: focused at 3, the plane at
    // 10 blurs, so light spreads beside the square's edge.
    Camera_cls camera(&gSceneObjCtrl->mRoot, "Cam");
    camera.GetFocalBlurProp().FindParamGroup("Distance")->SetInitialValues(3.0, 0, 0, 0);
    camera.GetFocalBlurProp().FindParamGroup("Size")->SetInitialValues(0.3, 0, 0, 0);
    const float frustum[3] = {-1, -1, -1};
    ViewState view;
    result.reset();
    out =
        FilterPassRunner::RenderFilters(*gFilterCtrl, source.get(), frustum, view, &camera, &scene, false, 0);
    if (out && out != source.get() && !FilterPassRunner::IsReservedTargetName(out->GetTargetName()))
        result.reset(out);
    EXPECT_GT(Pixel(*out, 84, 64)[0], 2) << "blurred through the camera's focus";
}

} // namespace
