// Frames drawn by the 3D canvas under Xvfb and read back from its eye target:
// background, lighting, shadow maps and volumes, ensemble samples, motion
// blur, picking, overlays, and the settings that must never leave a frame empty.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>

#include "app/clsmaincontroller.h"
#include "core/clsmatrix44d.h"
#include "common/canvasfixture.h"
#include "common/glfixture.h"
#include "common/tempdir.h"
#include "glcanvas/clsglcanvas.h"
#include "glcanvas/clsglnumericalpanel.h"
#include "glcanvas/clsview3d.h"
#include "misc/clsglobalobjects.h"
#include "mygl/clsensemblectrl.h"
#include "mygl/clsglrelease.h"
#include "mygl/clsgltexture.h"
#include "mygl/clsmeshbuilders.h"
#include "param/clsmotionblurctrl.h"
#include "mygl/clsshadowmapctrl.h"
#include "mygl/clsshadowvolumectrl.h"
#include "param/clstimectrl.h"
#include "param/clscolorprovider.h"
#include "panel/clspanelbar.h"
#include "panel/clspanelfactory.h"
#include "panel/clssplittablewindow.h"
#include "param/clsparamgroup.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/object/clslightsource.h"
#include "sceneobj/object/clsmaterial.h"
#include "sceneobj/object/clsprimitive.h"

namespace {

using Image = std::vector<unsigned char>;

class GLCanvasTest : public glfixture::CanvasTest {
protected:
    static long Sum(const Image& px) {
        long s = 0;
        for (size_t i = 0; i < px.size(); i += 4)
            s += px[i] + px[i + 1] + px[i + 2];
        return s;
    }
    static void Set(SceneObj_cls* o, const char* key, const char* value) {
        ConfItem* item = o->FindItem(key);
        ASSERT_NE(item, nullptr) << key;
        item->SetValue(value);
    }
    SceneObj_cls* Find(const char* name) { return gSceneObjCtrl->mRoot.FindByName(name); }
};

TEST_F(GLCanvasTest, EmptySceneIsTheBackgroundColourEverywhere) {
    gSceneObjCtrl->mRoot.DeleteChildren();
    const Image px = Render();
    const std::vector<float> bg = gColorProvider->GetColourRGBA("GLBG", false);
    ASSERT_GT(px.size(), 0u);
    for (size_t i = 0; i < px.size(); i += 4) {
        ASSERT_NEAR(px[i], std::lround(bg[0] * 255), 1) << i;
        ASSERT_NEAR(px[i + 1], std::lround(bg[1] * 255), 1) << i;
        ASSERT_NEAR(px[i + 2], std::lround(bg[2] * 255), 1) << i;
    }
}

TEST_F(GLCanvasTest, InitialLightLightsOneFaceOfTheBoxMoreThanAnother) {
    const Image px = Render();
    const std::vector<float> bg = gColorProvider->GetColourRGBA("GLBG", false);
    int brightest = -1, darkest = 1000, boxPixels = 0;
    for (size_t i = 0; i < px.size(); i += 4) {
        const int r = px[i], g = px[i + 1], b = px[i + 2];
        if (std::abs(r - bg[0] * 255) + std::abs(g - bg[1] * 255) + std::abs(b - bg[2] * 255) < 6) continue;
        ++boxPixels;
        brightest = std::max(brightest, r + g + b);
        darkest = std::min(darkest, r + g + b);
    }
    ASSERT_GT(boxPixels, 100) << "the box is in view";
    EXPECT_GT(brightest - darkest, 120) << "a lit face and an unlit face";
}

// "Image" interpolation renders the frame twice, with the two neighbouring
// images of a texture sequence, and blends them by how far the time lies
// between them: a red and a green image mix by the sub-frame.
TEST_F(GLCanvasTest, ImageInterpolationBlendsTheTwoNeighbouringImages) {
    testutil::TempDir dir;
    for (int i = 0; i < 2; ++i) {
        wxImage image(2, 2);
        image.SetRGB(wxRect(0, 0, 2, 2), i == 0 ? 255 : 0, i == 0 ? 0 : 255, 0);
        ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(dir.Path("mix_000" + std::to_string(i) + ".png")),
                                   wxBITMAP_TYPE_PNG));
    }
    gSceneObjCtrl->mRoot.DeleteChildren();
    auto plane = std::make_unique<Primitive_cls>(&gSceneObjCtrl->mRoot, "Plane", "Plane");
    plane->FindParamGroup("Scale", "")->SetInitialValues(4, 4, 4, 0);
    Material_cls& m = plane->GetSurfaceMaterial();
    for (const char* group : {"Diffuse", "Ambient"})
        m.FindParamGroup(group)->SetInitialValues(1, 1, 1, 0);
    m.FindParamGroup("Specular")->SetInitialValues(0, 0, 0, 0);
    m.mTexture.mTextureSequence.SetValue("1");
    m.mTexture.mTexturePath.SetValue(wxString::FromUTF8(dir.Path("mix_0000.png")));
    gSceneObjCtrl->mRoot.AppendChild(std::move(plane));
    gTimeCtrl->mInterpolateComposite.SetValue("1");
    gTimeCtrl->mFrameCurrent.SetValue("0");
    const struct {
        int subFrames, subFrame;
        double green; // share of the second image
    } cases[] = {{2, 0, 0.0}, {2, 1, 0.5}, {4, 1, 0.25}, {4, 3, 0.75}};
    for (const auto& c : cases) {
        gTimeCtrl->mSubFrameMax.SetValue(wxString::Format("%d", c.subFrames));
        gTimeCtrl->mSubFrameCurrent.SetValue(wxString::Format("%d", c.subFrame));
        const Image px = Render();
        const size_t centre = (static_cast<size_t>(Side() / 2) * Side() + Side() / 2) * 4;
        const double r = px[centre], g = px[centre + 1];
        ASSERT_GT(r + g, 60) << "the plane is in view";
        EXPECT_NEAR(g / (r + g), c.green, 0.06) << c.subFrame << " of " << c.subFrames;
    }
    gTimeCtrl->mInterpolateComposite.SetValue("0");
}

// A wide flat floor under the box and a light above casting down.
class ShadowScene : public GLCanvasTest {
protected:
    void SetUp() override {
        GLCanvasTest::SetUp();
        gSceneObjCtrl->mRoot.DeleteChildren();
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        auto floor = std::make_unique<Primitive_cls>(root, "Box", "Floor");
        floor->FindParamGroup("Position", "")->SetInitialValues(0, 0, -1.2, 0);
        floor->FindParamGroup("Scale", "")->SetInitialValues(6, 6, 0.1, 0);
        root->AppendChild(std::move(floor));
        root->AppendChild(std::make_unique<Primitive_cls>(root, "Box", "Box"));
        auto light = std::make_unique<LightSource_cls>(root, "PointLight", "Lamp");
        light->FindParamGroup("Position", "")->SetInitialValues(-2, 2, 6, 0);
        light->FindParamGroup("RotationEuler", "")->SetInitialValues(0, -90, 0, 0);
        lamp = root->AppendChild(std::move(light));
        // A light shines along its -X axis; turned -90 degrees about Y it
        // points straight down onto the floor.
        const Matrix44d_cls w = lamp->GetWorldMatrix(0.0);
        EXPECT_NEAR(-w.m[0], 0.0, 1e-4);
        EXPECT_NEAR(-w.m[1], 0.0, 1e-4);
        EXPECT_NEAR(-w.m[2], -1.0, 1e-4);
        gShadowMapCtrl->mUseShadowMap.SetValue("1");
        gShadowMapCtrl->mBufferSizeIdx.SetValue("1");
        gShadowMapCtrl->mClipMax.SetValue("30");
    }
    SceneObj_cls* lamp = nullptr;
};

TEST_F(ShadowScene, ACastingLightDarkensTheFloorBehindTheBox) {
    Set(lamp, "CastShadow=", "0");
    const long open = Sum(Render());
    Set(lamp, "CastShadow=", "1");
    const long shadowed = Sum(Render());
    ASSERT_NE(gShadowMapCtrl->slots[0][0], nullptr);
    EXPECT_LT(shadowed, open * 97 / 100) << open << " " << shadowed;
    EXPECT_GT(shadowed, open / 2) << "only a part of the floor is in shadow";
}

// A size index outside the table (a damaged project, a script) gives the
// smallest map, 256 pixels a side: the light keeps its shadow.
TEST_F(ShadowScene, AShadowMapSizeOutsideTheTableGivesTheSmallestMap) {
    Set(lamp, "CastShadow=", "0");
    const long open = Sum(Render());
    Set(lamp, "CastShadow=", "1");
    gShadowMapCtrl->mBufferSizeIdx.SetValue("0");
    const Image smallest = Render();
    ASSERT_LT(Sum(smallest), open * 97 / 100) << "the shadow is seen";
    ASSERT_NE(gShadowMapCtrl->slots[0][0], nullptr);
    const int32_t smallestWidth = gShadowMapCtrl->slots[0][0]->GetWidth();
    for (const char* index : {"99", "-1"}) {
        gShadowMapCtrl->mBufferSizeIdx.SetValue(index);
        glfixture::LogCapture log;
        const Image px = Render();
        ASSERT_NE(gShadowMapCtrl->slots[0][0], nullptr) << index;
        EXPECT_EQ(gShadowMapCtrl->slots[0][0]->GetWidth(), smallestWidth) << index;
        EXPECT_TRUE(px == smallest) << index;
        for (const wxString& l : log.lines)
            EXPECT_FALSE(l.Contains("shadow")) << l;
    }
}

// Pixels at least `by` (sum of red, green and blue) darker than in the reference.
std::vector<bool> DarkerPixels(const Image& ref, const Image& px, int by) {
    std::vector<bool> mask(ref.size() / 4);
    for (size_t i = 0; i < mask.size(); ++i) {
        const int a = ref[4 * i] + ref[4 * i + 1] + ref[4 * i + 2];
        const int b = px[4 * i] + px[4 * i + 1] + px[4 * i + 2];
        mask[i] = a - b >= by;
    }
    return mask;
}

long CountOf(const std::vector<bool>& mask) {
    return std::count(mask.begin(), mask.end(), true);
}

TEST_F(ShadowScene, ShadowVolumesDarkenTheFloorWhereShadowMapsDo) {
    Set(lamp, "CastShadow=", "0");
    const Image open = Render();
    Set(lamp, "CastShadow=", "1");
    const Image maps = Render();
    gShadowMapCtrl->mUseShadowMap.SetValue("0");
    gShadowVolumeCtrl->mUseShadowVolume.SetValue("1");
    const Image volumes = Render();
    EXPECT_EQ(gShadowVolumeCtrl->volumePass, 0);

    const std::vector<bool> byMaps = DarkerPixels(open, maps, 30);
    const std::vector<bool> byVolumes = DarkerPixels(open, volumes, 30);
    long both = 0;
    for (size_t i = 0; i < byMaps.size(); ++i)
        if (byMaps[i] && byVolumes[i]) ++both;
    const long side = Side();
    ASSERT_GT(CountOf(byMaps), side * side / 100) << "the map shadow is seen";
    EXPECT_GT(CountOf(byVolumes), side * side / 100) << "the volume shadow is seen";
    EXPECT_GT(both, CountOf(byVolumes) * 6 / 10) << "the volumes darken where the maps do";
    EXPECT_GT(both, CountOf(byMaps) * 6 / 10) << "the maps darken where the volumes do";
    EXPECT_GT(Sum(volumes), Sum(open) / 2) << "only a part of the floor is in shadow";

    // Both on: the maps win, and the picture is the one of the maps alone.
    gShadowMapCtrl->mUseShadowMap.SetValue("1");
    const Image mapsWin = Render();
    long diff = 0;
    for (size_t i = 0; i < maps.size(); ++i)
        diff += std::abs(int(maps[i]) - int(mapsWin[i]));
    EXPECT_LT(diff, static_cast<long>(maps.size()) / 50);

    // A box that casts no shadow leaves no volume.
    gShadowMapCtrl->mUseShadowMap.SetValue("0");
    Set(Find("Box"), "CastShadow=", "0");
    Set(Find("Floor"), "CastShadow=", "0");
    EXPECT_LT(CountOf(DarkerPixels(open, Render(), 30)), side * side / 1000);
}

// Every kind of shadow map (the point light's six-face atlas, one
// perspective map for a point or spot light, the parallel light's
// orthographic map) darkens the floor where the shadow volumes of the same
// light do, and leaves the rest of the picture as the light without shadow.
TEST_F(ShadowScene, EveryKindOfShadowMapDarkensOnlyWhatLiesBehindTheBox) {
    struct Case {
        const char* type;
        const char* cubic;
        double turn; // about Y; -90 shines straight down
    };
    // The parallel light shines aslant, or its shadow would hide under the box.
    const Case cases[] = {
        {"1", "1", -90}, {"1", "0", -90}, {"2", "0", -90}, {"2", "1", -90}, {"0", "0", -50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Type=" << c.type << " CubicMap=" << c.cubic);
        Set(lamp, "Type=", c.type);
        Set(lamp, "CubicMap=", c.cubic);
        Set(lamp, "SpotAngle=", "80");
        lamp->FindParamGroup("RotationEuler", "")->SetInitialValues(0, c.turn, 0, 0);
        gShadowMapCtrl->mUseShadowMap.SetValue("0");
        gShadowVolumeCtrl->mUseShadowVolume.SetValue("0");
        Set(lamp, "CastShadow=", "0");
        const Image open = Render();
        Set(lamp, "CastShadow=", "1");
        gShadowVolumeCtrl->mUseShadowVolume.SetValue("1");
        const Image volumes = Render();
        gShadowVolumeCtrl->mUseShadowVolume.SetValue("0");
        gShadowMapCtrl->mUseShadowMap.SetValue("1");
        const Image maps = Render();
        EXPECT_EQ(gShadowMapCtrl->cubeMap[0], c.type[0] != '0' && c.cubic[0] == '1' ? 1 : 0);

        // Only what the light brightly lit counts: the faces turned away
        // from it hold just the ambient light in every picture.
        std::vector<bool> byMaps = DarkerPixels(open, maps, 30);
        std::vector<bool> byVolumes = DarkerPixels(open, volumes, 30);
        long both = 0, mapsOnly = 0;
        for (size_t i = 0; i < byMaps.size(); ++i) {
            const bool lit = open[4 * i] + open[4 * i + 1] + open[4 * i + 2] > 600;
            byMaps[i] = byMaps[i] && lit;
            byVolumes[i] = byVolumes[i] && lit;
            if (byMaps[i] && byVolumes[i]) ++both;
            if (byMaps[i] && !byVolumes[i]) ++mapsOnly;
        }
        const long side = Side();
        ASSERT_GT(CountOf(byVolumes), side * side / 200) << "the volume shadow is seen";
        EXPECT_GT(both, CountOf(byVolumes) * 8 / 10) << "the map darkens the whole shadow";
        EXPECT_LT(mapsOnly, CountOf(byVolumes) / 10) << "the map darkens little else";
    }
}

// Largest difference between two images over pixels whose 3 x 3
// neighbourhood in the reference is flat.
int FlatRegionDifference(const Image& ref, const Image& other, int side, int* flatCount) {
    int worst = 0;
    *flatCount = 0;
    for (int y = 1; y < side - 1; ++y)
        for (int x = 1; x < side - 1; ++x) {
            const size_t c = (static_cast<size_t>(y) * side + x) * 4;
            bool flat = true;
            for (int dy = -1; dy <= 1 && flat; ++dy)
                for (int dx = -1; dx <= 1 && flat; ++dx) {
                    const size_t n = (static_cast<size_t>(y + dy) * side + (x + dx)) * 4;
                    for (int k = 0; k < 3; ++k)
                        if (std::abs(int(ref[n + k]) - int(ref[c + k])) > 1) flat = false;
                }
            if (!flat) continue;
            ++*flatCount;
            for (int k = 0; k < 3; ++k)
                worst = std::max(worst, std::abs(int(ref[c + k]) - int(other[c + k])));
        }
    return worst;
}

TEST_F(GLCanvasTest, EnsembleSamplesOfAStillSceneEqualOneSampleOnFlatRegionsAndDifferOnEdges) {
    const Image one = Render();
    gEnsembleCtrl->mUseEnsemble.SetValue("1");
    gEnsembleCtrl->mSampleNum.SetValue("4");
    const Image four = Render();
    int flat = 0;
    EXPECT_LE(FlatRegionDifference(one, four, Side(), &flat), 3);
    EXPECT_GT(flat, Side() * Side() / 2);
    EXPECT_NE(Sum(one), 0);
    // The samples are jittered: edges of the box come out blended.
    int edgesChanged = 0;
    for (size_t i = 0; i < one.size(); i += 4) {
        int d = 0;
        for (int k = 0; k < 3; ++k)
            d += std::abs(int(one[i + k]) - int(four[i + k]));
        if (d > 24) ++edgesChanged;
    }
    EXPECT_GT(edgesChanged, 20);
    EXPECT_LT(edgesChanged, Side() * Side() / 10);
    EXPECT_EQ(gEnsembleCtrl->sampleIndex, 0);
}

TEST_F(GLCanvasTest, MotionBlurOfAMovingBoxSmearsItsEdgeOverTheSubFramePositions) {
    TimeCtrl& time = *gTimeCtrl;
    gMotionBlurCtrl->mBlurQuality.SetValue("4");
    gMotionBlurCtrl->mBlurLength.SetValue("1");
    // The box moves along x from -1.5 at the first sub-frame to 1.5 at the last.
    const double t0 = time.FrameToTime(time.GetFrameCurrent(), time.GetSubFrameCurrent(), 0);
    const double t3 = time.FrameToTime(time.GetFrameCurrent(), time.GetSubFrameCurrent(), 3);
    ASSERT_GT(t3, t0);
    const double rows[2][5] = {{t0, -1.5, 0, 0, 0}, {t3, 1.5, 0, 0, 0}};
    Find("Box")->FindParamGroup("Position", "")->LoadKeyTable(2, &rows[0][0]);
    const std::vector<float> bg = gColorProvider->GetColourRGBA("GLBG", false);
    auto covered = [&bg](const Image& px, size_t i) {
        return std::abs(px[i] - bg[0] * 255) + std::abs(px[i + 1] - bg[1] * 255) +
                   std::abs(px[i + 2] - bg[2] * 255) >
               12;
    };
    const Image sharp = Render();
    gMotionBlurCtrl->mUseMotionBlur.SetValue("1");
    const Image blurred = Render();
    EXPECT_EQ(gMotionBlurCtrl->mSampleIndex, 0);
    long sharpCovered = 0, blurCovered = 0, onlyBlurred = 0;
    for (size_t i = 0; i < sharp.size(); i += 4) {
        const bool a = covered(sharp, i), b = covered(blurred, i);
        sharpCovered += a;
        blurCovered += b;
        onlyBlurred += b && !a;
    }
    ASSERT_GT(sharpCovered, 100) << "the box is in view";
    // The later positions add to the region the box touches ...
    EXPECT_GT(blurCovered, sharpCovered * 13 / 10) << sharpCovered << " " << blurCovered;
    EXPECT_GT(onlyBlurred, sharpCovered / 5);
    // ... each with a part of the weight: the trail is fainter than the box.
    long trail = 0, box = 0;
    int trailPixels = 0, boxPixels = 0;
    for (size_t i = 0; i < sharp.size(); i += 4) {
        const int dBlur = std::abs(blurred[i] - bg[0] * 255) + std::abs(blurred[i + 1] - bg[1] * 255) +
                          std::abs(blurred[i + 2] - bg[2] * 255);
        const int dSharp = std::abs(sharp[i] - bg[0] * 255) + std::abs(sharp[i + 1] - bg[1] * 255) +
                           std::abs(sharp[i + 2] - bg[2] * 255);
        if (covered(blurred, i) && !covered(sharp, i)) {
            trail += dBlur;
            ++trailPixels;
        } else if (covered(sharp, i)) {
            box += dSharp;
            ++boxPixels;
        }
    }
    ASSERT_GT(trailPixels, 0);
    EXPECT_LT(trail / trailPixels, box / boxPixels);
}

// Two overlapping planes: the pick at a pixel where both lie returns the
// nearer, through the table's names, and leaves GL in render mode; beside
// them nothing.
TEST_F(GLCanvasTest, APickReturnsTheNearerObjectUnderThePixel) {
    gSceneObjCtrl->mRoot.DeleteChildren();
    ParentObj_cls* root = &gSceneObjCtrl->mRoot;
    // The draw order puts farther objects first: the upper plane comes later.
    auto lower = std::make_unique<Primitive_cls>(root, "Plane", "Lower");
    lower->FindParamGroup("Scale", "")->SetInitialValues(2, 2, 1, 0);
    root->AppendChild(std::move(lower));
    auto upper = std::make_unique<Primitive_cls>(root, "Plane", "Upper");
    // On the line of sight through the centre, one unit above the lower plane.
    upper->FindParamGroup("Position", "")->SetInitialValues(1.2, -1.6, 1, 0);
    upper->FindParamGroup("Scale", "")->SetInitialValues(2, 2, 1, 0);
    root->AppendChild(std::move(upper));
    Render();
    struct Case {
        const char* what;
        double tx, ty;
        const char* expected; // none for nothing
    } const cases[] = {
        {"centre, both planes", 0.5, 0.5, "Upper"},
        {"a corner of the view, background", 0.02, 0.98, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        canvas->SetGLContext();
        SceneObj_cls* picked = canvas->PickAt(c.tx, c.ty);
        GLint mode = 0;
        glGetIntegerv(GL_RENDER_MODE, &mode);
        EXPECT_EQ(mode, GL_RENDER);
        if (!c.expected) {
            EXPECT_EQ(picked, nullptr);
            continue;
        }
        ASSERT_NE(picked, nullptr);
        EXPECT_EQ(picked->GetName(), c.expected);
    }
}

TEST_F(GLCanvasTest, NavigatorLayerAndSideButtonAreDrawnAndTheButtonTextureGoesWithTheCanvas) {
    canvas->Settings().displayNavigator = true;
    canvas->Settings().showSideButton = true;
    Render();
    GLFrameBuffer* layer = canvas->GetNavigatorLayer();
    ASSERT_NE(layer, nullptr);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, layer->GetFramebuffer());
    const Image px = glfixture::ReadRGBA(0, 0, layer->GetWidth(), layer->GetHeight());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    int red = 0, green = 0, blue = 0;
    for (size_t i = 0; i < px.size(); i += 4) {
        red += px[i] > 200 && px[i + 1] < 80 && px[i + 2] < 80;
        green += px[i + 1] > 200 && px[i] < 80 && px[i + 2] < 80;
        blue += px[i + 2] > 200 && px[i] < 100 && px[i + 1] < 100;
    }
    EXPECT_GT(red, 10);
    EXPECT_GT(green, 10);
    EXPECT_GT(blue, 10);
    Render();
    EXPECT_EQ(canvas->GetNavigatorLayer(), layer) << "kept from frame to frame";

    const GLuint icon = canvas->GetOverlayButton().GetTexture();
    ASSERT_NE(icon, 0u);
    EXPECT_TRUE(glIsTexture(icon));
    canvas->Destroy();
    canvas = nullptr;
    testutil::PumpEvents(20);
    glfixture::MakeCurrent();
    EXPECT_FALSE(glIsTexture(icon));
}

// Settings read from project text that must not leave the frame empty: each
// gives the same picture as the plain frame.
TEST_F(GLCanvasTest, DegenerateSampleSettingsStillDrawTheScene) {
    const Image plain = Render();
    struct Case {
        const char* what;
        const char* ensemble; // UseEnsemble=
        const char* samples;  // EnsembleSampleNum=
        double worldFactor;   // world "Ensemble" value
        const char* blur;     // UseMotionBlur=
        const char* quality;  // BlurQuality=
    };
    const Case cases[] = {
        {"4 samples times a world factor of 0.1 round to 0", "1", "4", 0.1, "0", "4"},
        {"a sample count of 0", "1", "0", 1.0, "0", "4"},
        {"a negative sample count", "1", "-5", 1.0, "0", "4"},
        {"blur quality 0 with motion blur on", "0", "4", 1.0, "1", "0"},
        {"negative blur quality with motion blur on", "0", "4", 1.0, "1", "-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gEnsembleCtrl->mUseEnsemble.SetValue(c.ensemble);
        gEnsembleCtrl->mSampleNum.SetValue(c.samples);
        Find("World")->FindParamGroup("RenderProp::Ensemble", "")->SetInitialValues(c.worldFactor, 0, 0, 0);
        gMotionBlurCtrl->mUseMotionBlur.SetValue(c.blur);
        gMotionBlurCtrl->mBlurQuality.SetValue(c.quality);
        const Image px = Render();
        int flat = 0;
        EXPECT_LE(FlatRegionDifference(plain, px, Side(), &flat), 3);
        EXPECT_NEAR(static_cast<double>(Sum(px)), static_cast<double>(Sum(plain)), Sum(plain) * 0.02);
    }
}

// The "VIEW3D" panel kind: a canvas beside the side panel that paints itself
// and draws again when a refresh of the view is posted.
TEST_F(GLCanvasTest, TheView3DKindHoldsACanvasThatFillsItAndPaints) {
    ASSERT_TRUE(PanelFactory::IsRegistered("VIEW3D"));
    auto* host = new wxFrame(nullptr, wxID_ANY, "view", wxDefaultPosition, wxSize(1000, 400));
    host->SetSizer(new wxBoxSizer(wxVERTICAL));
    auto* root = new SplittableWindow_cls(host, true);
    host->GetSizer()->Add(root, 1, wxEXPAND);
    ASSERT_EQ(CreatePanelByType(root, "VIEW3D", true), root);
    auto* panel = dynamic_cast<View3D_cls*>(root->GetPanel());
    ASSERT_NE(panel, nullptr);
    GLCanvas_cls* view = panel->GetCanvas();
    ASSERT_NE(view, nullptr);
    host->Show();
    host->Layout();
    EXPECT_TRUE(testutil::PumpUntil([&] { return view->TargetsReady() && !view->NeedsRender(); }));
    EXPECT_EQ(view->GetSize().GetWidth() + panel->GetNumericPanel()->GetSize().GetWidth(),
              panel->GetClientSize().GetWidth());
    EXPECT_EQ(view->GetSize().GetHeight() + panel->GetBar()->GetSize().GetHeight(),
              panel->GetClientSize().GetHeight());
    EXPECT_GT(view->GetSize().GetWidth(), 100);

    root->DispatchRefresh("OUTLINER");
    EXPECT_FALSE(view->NeedsRender()) << "a word for another kind";
    root->DispatchRefresh("VIEW3D");
    EXPECT_TRUE(testutil::PumpUntil([&] { return !view->NeedsRender(); }));
    host->Destroy();
    testutil::PumpEvents(20);
}

TEST(FrameSampleCount, IsTheScaledCountButNeverBelowOne) {
    struct Case {
        const char* on;
        const char* count;
        float factor;
        int expected;
    } const cases[] = {
        {"0", "16", 1.0f, 1},               // ensemble off
        {"1", "4", 1.0f, 4},                // plain count
        {"1", "4", 0.1f, 1},                // rounds to 0
        {"1", "4", 0.6f, 2},                // truncated toward zero
        {"1", "0", 1.0f, 1},                // zero setting
        {"1", "-3", 1.0f, 1},               // negative setting
        {"1", "4", NAN, 1},                 // factor not a number
        {"1", "1099511627776", 1.0f, 4096}, // absurd setting
    };
    EnsembleCtrl ensemble;
    float factor = 1.0f;
    EnsembleCtrl::SetFactorSource([&factor] { return factor; });
    for (const Case& c : cases) {
        ensemble.mUseEnsemble.SetValue(c.on);
        ensemble.mSampleNum.SetValue(c.count);
        factor = c.factor;
        EXPECT_EQ(FrameSampleCount(ensemble), c.expected) << c.count << " x " << c.factor;
    }
    EnsembleCtrl::SetFactorSource(nullptr);
}

// The program-wide ensemble reads its factor from the world's "Ensemble" group.
TEST_F(GLCanvasTest, TheWorldsEnsembleGroupScalesTheFrameSampleCount) {
    gEnsembleCtrl->mUseEnsemble.SetValue("1");
    gEnsembleCtrl->mSampleNum.SetValue("4");
    const struct {
        double factor;
        int expected;
    } cases[] = {{1.0, 4}, {2.5, 10}, {0.1, 1}};
    for (const auto& c : cases) {
        Find("World")->FindParamGroup("RenderProp::Ensemble", "")->SetInitialValues(c.factor, 0, 0, 0);
        EXPECT_EQ(FrameSampleCount(*gEnsembleCtrl), c.expected) << c.factor;
    }
}

} // namespace
