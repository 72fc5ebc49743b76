// Height field objects over generated images, drawn by the real scene draw
// and read back: heights by channel, the colour curve, rim and floor, shadow
// volumes, the cap on oversized images and the release of grids of sizes no
// height field shows any more.
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/glfixture.h"
#include "common/glreadback.h"
#include "common/glscenefixture.h"
#include "common/logcapture.h"
#include "common/pngfixtures.h"
#include "common/tempdir.h"
#include "common/usermessages.h"
#include "glsl/clsshaderlibrary.h"
#include "mygl/clsglframebuffer.h"
#include "mygl/clsmeshcache.h"
#include "mygl/clspicknametable.h"
#include "mygl/clsshadowvolumectrl.h"
#include "mygl/clsviewstate.h"
#include "param/clstimectrl.h"
#include "sceneobj/clsdrawpass.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsheightfield.h"

namespace {

constexpr int kSize = 64;
constexpr double kHalf = glfixture::kLookDownHalf;
constexpr int kRamp = 16;

// The ramp image's red value at texel i: the texel centres lie on u, so the
// relief's height along x is u = (x + 1) / 2.
unsigned char RampValue(int i) {
    return static_cast<unsigned char>(std::lround(255.0 * (i + 0.5) / kRamp));
}

class HeightFieldDrawTest : public glfixture::GLSceneTest {
protected:
    void SetUp() override {
        GLSceneTest::SetUp();
        openFailures = testutil::RecordOpenFailures([](const wxString&, const wxString&) {});
        gTimeCtrl->mFrameMax.SetValue("2");
        gTimeCtrl->mSubFrameMax.SetValue("1");
        gTimeCtrl->mFrameCurrent.SetValue("0");
        SetDefaultLight(0);
    }
    void TearDown() override {
        openFailures.reset();
        GLSceneTest::TearDown();
    }

    // A 16 x 4 image: red rises along x, green falls, blue stays at one half.
    std::string WriteRamp() {
        const std::string path = dir.Path("ramp.png");
        EXPECT_TRUE(pngfixture::WriteRGBA8(path, kRamp, 4, [](int x, int) {
            return std::array<unsigned char, 4>{RampValue(x), static_cast<unsigned char>(255 - RampValue(x)),
                                                128, 255};
        }));
        return path;
    }
    std::string WriteFlat(const char* name, int w, int h, unsigned char red) {
        const std::string path = dir.Path(name);
        EXPECT_TRUE(pngfixture::WriteRGBA8(path, w, h, [red](int, int) {
            return std::array<unsigned char, 4>{red, 0, 0, 255};
        }));
        return path;
    }
    HeightField_cls* Add(const wxString& name, const std::string& path) {
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        auto* hf = static_cast<HeightField_cls*>(
            root->AppendChild(SceneObjFactory::Create("HeightField_cls", root, "ANY", name)));
        hf->mPath.SetValue(path);
        hf->mDataSequence.SetValue("0");
        return hf;
    }
    static void DrawScene(bool data = true, int compositePass = 0) {
        int lightCounter = GL_LIGHT0;
        DrawPass pass;
        pass.lightCounter = &lightCounter;
        pass.data = data;
        pass.compositePass = compositePass;
        ViewState state;
        state.position[2] = 10;
        PickNameTable table;
        gSceneObjCtrl->GLDraw(pass, state, state, table);
    }
    struct Frame {
        std::vector<unsigned char> rgba;
        std::vector<float> depth;
    };
    // The scene seen from above (view) or as the view function sets it up.
    static Frame Render(void (*view)() = glfixture::LookDownZ, bool data = true, int compositePass = 0) {
        GLFrameBuffer target(kSize, kSize, nullptr, "");
        EXPECT_TRUE(target.MakeFBO(true, false));
        glClearColor(0, 0, 0, 0);
        Frame f;
        f.depth.resize(kSize * kSize);
        target.Begin(true);
        view();
        glEnable(GL_DEPTH_TEST);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawScene(data, compositePass);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target.GetFramebuffer());
        glReadPixels(0, 0, kSize, kSize, GL_DEPTH_COMPONENT, GL_FLOAT, f.depth.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glDisable(GL_DEPTH_TEST);
        target.End();
        f.rgba = glfixture::ReadTarget(target);
        return f;
    }
    static size_t Index(double x, double y) {
        const int ix = static_cast<int>((x + kHalf) / (2 * kHalf) * kSize);
        const int iy = static_cast<int>((y + kHalf) / (2 * kHalf) * kSize);
        return static_cast<size_t>(iy) * kSize + ix;
    }
    // The height at (x, y) seen from z = 10 through the LookDownZ depth range.
    static double HeightAt(const Frame& f, double x, double y) { return 9.0 - 29.0 * f.depth[Index(x, y)]; }
    static const unsigned char* At(const Frame& f, double x, double y) { return &f.rgba[Index(x, y) * 4]; }

    testutil::TempDir dir;
    std::unique_ptr<testutil::UserMessages> openFailures;
};

TEST_F(HeightFieldDrawTest, HeightsFollowTheChosenChannel) {
    struct Case {
        const char* name;
        double (*height)(double u);
    };
    const Case cases[] = {
        {"R", [](double u) { return u; }},
        {"G", [](double u) { return 1.0 - u; }},
        {"B", [](double) { return 128.0 / 255.0; }},
        {"Luminocity", [](double u) { return 0.299 * u + 0.587 * (1.0 - u) + 0.114 * 128.0 / 255.0; }},
        {"Norm",
         [](double u) {
             const double b = 128.0 / 255.0;
             return std::sqrt(u * u + (1.0 - u) * (1.0 - u) + b * b) / std::sqrt(3.0);
         }},
    };
    HeightField_cls* hf = Add("Relief", WriteRamp());
    for (size_t channel = 0; channel < std::size(cases); ++channel) {
        SCOPED_TRACE(cases[channel].name);
        hf->mChannel.SetValue(wxString::Format("%d", static_cast<int>(channel)));
        const Frame f = Render();
        for (const double x : {-0.7, -0.2, 0.3, 0.7}) {
            const double u = (x + 1.0) / 2.0;
            EXPECT_NEAR(HeightAt(f, x, 0.1), cases[channel].height(u), 0.06) << "x = " << x;
        }
        EXPECT_EQ(At(f, 1.5, 0.0)[3], 0) << "nothing beyond the relief";
    }
    EXPECT_EQ(hf->GetGridWidth(), kRamp);
    EXPECT_EQ(hf->GetGridHeight(), 4);
    EXPECT_EQ(hf->GetInfoText().Right(5), "16x4\n");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(gShaderLibrary->GetCurrentProgram(), 0u) << "the relief program stays bound";
}

TEST_F(HeightFieldDrawTest, ColourCurveColoursTheReliefByHeight) {
    HeightField_cls* hf = Add("Relief", WriteRamp());
    for (const bool curve : {false, true}) {
        SCOPED_TRACE(curve ? "curve" : "material only");
        hf->mUseColorCurve.SetValue(curve ? "1" : "0");
        const Frame f = Render();
        const unsigned char* low = At(f, -0.8, 0.1);
        const unsigned char* high = At(f, 0.8, 0.1);
        ASSERT_GT(low[3], 0);
        ASSERT_GT(high[3], 0);
        if (curve) {
            // Green at height 0, red at height 1.
            EXPECT_GT(low[1], 3 * low[0] + 20);
            EXPECT_GT(high[0], 3 * high[1] + 20);
        } else {
            EXPECT_NEAR(low[0], low[1], 4);
            EXPECT_NEAR(high[0], high[1], 4);
        }
    }
}

// With data hidden the normal draw leaves the relief out; an X-ray relief is
// drawn by the X-ray draw all the same.
TEST_F(HeightFieldDrawTest, XRayReliefIsDrawnEvenWithDataHidden) {
    struct Case {
        bool xray, data, shown;
    };
    const Case cases[] = {
        {false, true, true}, {false, false, false}, {true, false, true}, {true, true, true}};
    HeightField_cls* hf = Add("Relief", WriteRamp());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "xray " << c.xray << ", data " << c.data);
        hf->mXRay.SetValue(c.xray ? "1" : "0");
        const Frame f = Render(glfixture::LookDownZ, c.data);
        EXPECT_EQ(At(f, 0.3, 0.1)[3] > 0, c.shown);
    }
}

// Seen from the front (from y = -10 towards +y, z up), the wall at y = -1
// reaches from the floor to the relief's edge; seen from below, the floor
// closes it while the relief itself turns its back.
TEST_F(HeightFieldDrawTest, RimAndFloorCloseTheRelief) {
    HeightField_cls* hf = Add("Relief", WriteRamp());
    auto front = [] {
        glfixture::LookDownZ();
        glRotated(-90, 1, 0, 0);
    };
    auto below = [] {
        glfixture::LookDownZ();
        glRotated(180, 1, 0, 0);
    };
    for (const bool rim : {false, true}) {
        SCOPED_TRACE(rim ? "rim" : "no rim");
        hf->mUseRim.SetValue(rim ? "1" : "0");
        const Frame side = Render(front);
        // Front view: pixel (x, z); the edge there is at height (x + 1) / 2.
        EXPECT_EQ(At(side, 0.5, 0.3)[3] > 0, rim) << "under the edge at 0.75";
        EXPECT_EQ(At(side, -0.5, 0.5)[3], 0) << "above the edge at 0.25";
        const Frame under = Render(below);
        EXPECT_EQ(At(under, 0.3, 0.3)[3] > 0, rim);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A plate of height 1 over a ground at z = -1, lit along (1, 0, 1): the
// volumes counted by the scene's shadow pass keep the lit pass off the
// ground at x = -2 and leave x = 2 lit; without "CastShadow=" both are lit.
TEST_F(HeightFieldDrawTest, ShadowVolumeDarkensTheGroundBehindIt) {
    HeightField_cls* hf = Add("Plate", WriteFlat("plate.png", 4, 4, 255));
    const float light[4] = {1, 0, 1, 0};
    for (const bool cast : {true, false}) {
        SCOPED_TRACE(cast ? "casting" : "not casting");
        hf->mCastShadow.SetValue(cast ? "1" : "0");
        GLFrameBuffer t(kSize, kSize, nullptr, "");
        ASSERT_TRUE(t.MakeFBO(true, false));
        t.Begin(true);
        glfixture::LookDownZ();
        glPushMatrix();
        glLoadIdentity();
        glLightfv(GL_LIGHT0, GL_POSITION, light);
        glPopMatrix();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        auto ground = [](float grey) {
            glColor4f(grey, grey, grey, 1);
            glBegin(GL_QUADS);
            glVertex3f(-4, -4, -1);
            glVertex3f(4, -4, -1);
            glVertex3f(4, 4, -1);
            glVertex3f(-4, 4, -1);
            glEnd();
        };
        ground(0.2f);
        DrawScene();
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_FALSE);
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 0, 0xFF);
        gShadowVolumeCtrl->volumePass = 1;
        DrawScene();
        gShadowVolumeCtrl->volumePass = 0;
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilFunc(GL_EQUAL, 0, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        glDepthFunc(GL_EQUAL);
        ground(1.0f);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glDisable(GL_STENCIL_TEST);
        t.End();
        Frame f;
        f.rgba = glfixture::ReadTarget(t);
        EXPECT_NEAR(At(f, -2.0, 0.0)[0], cast ? 51 : 255, 2) << "ground behind the plate";
        EXPECT_NEAR(At(f, 2.0, 0.0)[0], 255, 2) << "ground towards the light";
        EXPECT_NEAR(At(f, -2.0, 2.5)[0], 255, 2) << "ground beside the shadow";
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(HeightFieldDrawTest, OversizedImageIsSampledOntoACappedReliefWithOneLogRecord) {
    const int wide = HeightField_cls::kMaxReliefCells + 76;
    const std::string path = dir.Path("wide.png");
    ASSERT_TRUE(pngfixture::WriteRGBA8(path, wide, 2, [&](int x, int) {
        return std::array<unsigned char, 4>{static_cast<unsigned char>(x * 255 / (wide - 1)), 0, 0, 255};
    }));
    HeightField_cls* hf = Add("Wide", path);
    testutil::LogCapture log;
    Frame f = Render();
    f = Render();
    EXPECT_EQ(log.Count("1100 x 2 pixels"), 1) << "told once";
    EXPECT_TRUE(log.Contains("1024 x 2 cells"));
    EXPECT_EQ(hf->GetGridWidth(), HeightField_cls::kMaxReliefCells);
    EXPECT_EQ(hf->GetGridHeight(), 2);
    EXPECT_NEAR(HeightAt(f, -0.5, 0.0), 0.25, 0.06);
    EXPECT_NEAR(HeightAt(f, 0.5, 0.0), 0.75, 0.06);
}

// No image, a missing one and one that is no image: a flat relief of one
// cell on the floor, with the reason in the log where there is one.
TEST_F(HeightFieldDrawTest, WithoutAnImageTheReliefIsOneFlatCell) {
    const std::string broken = dir.Path("broken.png");
    ASSERT_TRUE(testutil::WriteFile(broken, "not an image"));
    // A real picture whose compressed rows are damaged: the header reads.
    std::string damagedBytes = testutil::ReadFile(WriteFlat("damaged.png", 32, 32, 200));
    for (size_t i = 60; i + 16 < damagedBytes.size(); i += 5)
        damagedBytes[i] = static_cast<char>(damagedBytes[i] ^ 0x5a);
    const std::string damaged = dir.Path("damaged.png");
    ASSERT_TRUE(testutil::WriteFile(damaged, damagedBytes));
    struct Case {
        std::string path;
        const char* logged;
        int unreadable; // "cannot be read" records over two draws
    };
    const Case cases[] = {{"None", nullptr, 0},
                          {dir.Path("missing.png"), "missing.png", 0},
                          {broken, "broken.png", 1},
                          {damaged, "damaged.png", 1}};
    HeightField_cls* hf = Add("Relief", "None");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        hf->mPath.SetValue(c.path);
        testutil::LogCapture log;
        Render();
        const Frame f = Render();
        EXPECT_EQ(hf->GetGridWidth(), 1);
        EXPECT_EQ(hf->GetGridHeight(), 1);
        EXPECT_NEAR(HeightAt(f, 0.5, 0.5), 0.0, 0.02);
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged));
        }
        EXPECT_EQ(log.Count("cannot be read; the relief is drawn flat"), c.unreadable);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// With composite interpolation the second picture of the pair shows the
// next image of the sequence.
TEST_F(HeightFieldDrawTest, SecondPictureOfACompositeShowsTheNextImage) {
    WriteFlat("seq_0000.png", 8, 4, 200);
    WriteFlat("seq_0001.png", 4, 2, 200);
    HeightField_cls* seq = Add("Sequence", dir.Path("seq_0000.png"));
    seq->mDataSequence.SetValue("1");
    struct Case {
        const char* interpolate;
        int compositePass, width;
    };
    const Case cases[] = {{"0", 0, 8}, {"0", 1, 8}, {"1", 0, 8}, {"1", 1, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "interpolate " << c.interpolate << ", pass " << c.compositePass);
        gTimeCtrl->mInterpolateComposite.SetValue(c.interpolate);
        Render(glfixture::LookDownZ, true, c.compositePass);
        EXPECT_EQ(seq->GetGridWidth(), c.width);
    }
}

// An image sequence whose sizes change keeps only the grid it shows, unless
// another height field still shows the old size.
TEST_F(HeightFieldDrawTest, GridsOfSizesNoLongerShownAreReleased) {
    WriteFlat("seq_0000.png", 8, 4, 200);
    WriteFlat("seq_0001.png", 4, 2, 200);
    HeightField_cls* seq = Add("Sequence", dir.Path("seq_0000.png"));
    seq->mDataSequence.SetValue("1");
    MeshCache& cache = *gMeshCache;

    Render();
    ASSERT_EQ(cache.Count(), 1);
    gTimeCtrl->mFrameCurrent.SetValue("1");
    Render();
    ASSERT_EQ(seq->GetGridWidth(), 4);
    ASSERT_EQ(cache.Count(), 1) << "the 8 x 4 grid is no longer shown";
    EXPECT_EQ(cache.keys[0], 4u | (2ull << 32));

    HeightField_cls* still = Add("Still", dir.Path("seq_0000.png"));
    Render();
    EXPECT_EQ(cache.Count(), 2);
    gTimeCtrl->mFrameCurrent.SetValue("0");
    Render();
    EXPECT_EQ(cache.Count(), 1) << "both show 8 x 4";
    EXPECT_EQ(still->GetGridWidth(), 8);
    gSceneObjCtrl->mRoot.DeleteChildren();
    EXPECT_EQ(cache.Count(), 0) << "nobody shows a grid";
}

} // namespace
