// Solid objects drawn through the scene into a render target and read back:
// primitives in place and size, material colours, culling, wireframe and
// textures, the three light types, text labels facing the camera, and grid
// lines with their labels.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/image.h>

#include "app/clsmaincontroller.h"
#include "common/glfixture.h"
#include "common/glreadback.h"
#include "common/glscenefixture.h"
#include "glsl/clsshaderlibrary.h"
#include "common/tempdir.h"
#include "mygl/clspicknametable.h"
#include "misc/clsglobalobjects.h"
#include "mygl/clsglframebuffer.h"
#include "mygl/clsglrelease.h"
#include "mygl/clsmeshbuilders.h"
#include "mygl/clsviewstate.h"
#include "param/clsparam.h"
#include "param/clsparamgroup.h"
#include "sceneobj/clsdrawpass.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/object/clscustomgrid.h"
#include "sceneobj/object/clslightsource.h"
#include "sceneobj/object/clsmaterial.h"
#include "sceneobj/object/clsmaterialcustomgrid.h"
#include "sceneobj/object/clsmateriallight.h"
#include "sceneobj/object/clsprimitive.h"
#include "sceneobj/object/clstextobj.h"
#include "sceneobj/object/clstextprop.h"
#include "simdata/clsimagesequence.h"

namespace {

constexpr int kSize = 64;
constexpr double kHalf = glfixture::kLookDownHalf; // what the view shows in x and y

struct Box2 {
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    bool Empty() const { return x0 > x1; }
};

class SolidDrawGLTest : public glfixture::GLSceneTest {
protected:
    void SetUp() override {
        GLSceneTest::SetUp();
        ASSERT_TRUE(target.MakeFBO(true, false));
    }

    template <class T> T* Add(std::unique_ptr<T> o, double x, double y, double z = 0) {
        o->FindParamGroup("Position", "")->SetInitialValues(x, y, z, 0);
        o->FindParamGroup("RotationEuler", "")->SetInitialValues(0, 0, 0, 0);
        return gSceneObjCtrl->mRoot.AppendChild(std::move(o));
    }
    Primitive_cls* AddPrimitive(const wxString& type, double x, double y) {
        return Add(std::make_unique<Primitive_cls>(&gSceneObjCtrl->mRoot, type, type), x, y);
    }
    static void SetGroup(Attribute_cls& a, const wxString& group, double v0, double v1 = 0, double v2 = 0) {
        a.FindParamGroup(group)->SetInitialValues(v0, v1, v2, 0);
    }
    // A material that shows its diffuse colour as it is under a light
    // straight from the viewer.
    static void PlainDiffuse(Material_cls& m, double r, double g, double b) {
        SetGroup(m, "Diffuse", r, g, b);
        SetGroup(m, "Ambient", 0, 0, 0);
        SetGroup(m, "Specular", 0, 0, 0);
    }

    // Looks down the z axis from (0, 0, 10); with `side` from +x along -x.
    void SetView(bool side) {
        glfixture::LookDownZ();
        if (side) glRotated(-90, 0, 1, 0);
        glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glColor4f(1, 1, 1, 1);
    }
    std::vector<unsigned char> Render(bool guide = false, bool side = false, bool sceneLights = false) {
        glClearColor(0, 0, 0, 0);
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        std::vector<unsigned char> px = glfixture::RenderAndRead(target, [&] {
            SetView(side);
            SetDefaultLight(1.0f);
            if (sceneLights) {
                // The pass's default light made dark: only the scene's lights show.
                const GLfloat black[4] = {0, 0, 0, 1};
                glLightfv(GL_LIGHT0, GL_DIFFUSE, black);
                glLightfv(GL_LIGHT0, GL_SPECULAR, black);
            }
            lightCounter = GL_LIGHT0;
            DrawPass pass;
            pass.lightCounter = &lightCounter;
            pass.guide = guide;
            ViewState view;
            view.position[2] = 10;
            gSceneObjCtrl->GLDraw(pass, view, view, table);
        });
        glPopAttrib();
        return px;
    }
    static const unsigned char* At(const std::vector<unsigned char>& px, double x, double y) {
        const int ix = std::clamp(static_cast<int>((x + kHalf) / (2 * kHalf) * kSize), 0, kSize - 1);
        const int iy = std::clamp(static_cast<int>((y + kHalf) / (2 * kHalf) * kSize), 0, kSize - 1);
        return &px[(static_cast<size_t>(iy) * kSize + ix) * 4];
    }
    static bool IsLit(const unsigned char* p) { return p[0] > 8 || p[1] > 8 || p[2] > 8; }
    static int Lit(const std::vector<unsigned char>& px, double x0, double x1, double y0, double y1) {
        int n = 0;
        for (int iy = 0; iy < kSize; ++iy)
            for (int ix = 0; ix < kSize; ++ix) {
                const double x = (ix + 0.5) / kSize * 2 * kHalf - kHalf;
                const double y = (iy + 0.5) / kSize * 2 * kHalf - kHalf;
                if (x >= x0 && x < x1 && y >= y0 && y < y1 &&
                    IsLit(&px[(static_cast<size_t>(iy) * kSize + ix) * 4]))
                    ++n;
            }
        return n;
    }
    // World rectangle of the lit pixels' centres.
    static Box2 LitBounds(const std::vector<unsigned char>& px) {
        Box2 b;
        for (int iy = 0; iy < kSize; ++iy)
            for (int ix = 0; ix < kSize; ++ix) {
                if (!IsLit(&px[(static_cast<size_t>(iy) * kSize + ix) * 4])) continue;
                const double x = (ix + 0.5) / kSize * 2 * kHalf - kHalf;
                const double y = (iy + 0.5) / kSize * 2 * kHalf - kHalf;
                b.x0 = std::min(b.x0, x);
                b.x1 = std::max(b.x1, x);
                b.y0 = std::min(b.y0, y);
                b.y1 = std::max(b.y1, y);
            }
        return b;
    }

    GLFrameBuffer target{kSize, kSize, nullptr, ""};
    PickNameTable table;
    int lightCounter = GL_LIGHT0;
};

TEST_F(SolidDrawGLTest, EachPrimitiveDrawsWhereAndAsLargeAsItsTransformSays) {
    const double pixel = 2 * kHalf / kSize;
    for (const char* type : {"Box", "Sphere", "Plane", "Cone", "Cylinder", "Empty"}) {
        gSceneObjCtrl->mRoot.DeleteChildren();
        Primitive_cls* p = AddPrimitive(type, 1, -1);
        p->FindParamGroup("Scale", "")->SetInitialValues(1.5, 1.5, 1.5, 0);
        // Seen from above every shape spans its unit square, scaled and moved.
        const Box2 b = LitBounds(Render(true));
        ASSERT_FALSE(b.Empty()) << type;
        EXPECT_NEAR(b.x0, -0.5, pixel) << type;
        EXPECT_NEAR(b.x1, 2.5, pixel) << type;
        EXPECT_NEAR(b.y0, -2.5, pixel) << type;
        EXPECT_NEAR(b.y1, 0.5, pixel) << type;
    }
    // An empty shows its axes only as a guide.
    EXPECT_TRUE(LitBounds(Render(false)).Empty());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SolidDrawGLTest, MaterialColourCullingAndWireframeChangeThePixels) {
    Primitive_cls* plane = AddPrimitive("Plane", 0, 0);
    Material_cls& m = plane->GetSurfaceMaterial();
    PlainDiffuse(m, 1, 0, 0);
    auto px = Render();
    EXPECT_GT(At(px, 0, 0)[0], 240);
    EXPECT_LT(At(px, 0, 0)[1], 8);
    PlainDiffuse(m, 0, 0.5, 1);
    px = Render();
    EXPECT_LT(At(px, 0, 0)[0], 8);
    EXPECT_NEAR(At(px, 0, 0)[1], 128, 3);
    EXPECT_GT(At(px, 0, 0)[2], 240);
    // The fixed-function path shows the same colour.
    m.mShaderType.SetValue("0");
    px = Render();
    EXPECT_NEAR(At(px, 0, 0)[1], 128, 3);
    m.mShaderType.SetValue("2");
    // Alpha blends the surface over what lies behind it.
    PlainDiffuse(m, 1, 0, 0);
    SetGroup(m, "Alpha", 0.5);
    px = Render();
    EXPECT_NEAR(At(px, 0, 0)[0], 128, 4);
    SetGroup(m, "Alpha", 1);
    SetGroup(m, "Diffuse", 1, 1, 1);
    const int filled = Lit(Render(), -2, 2, -2, 2);
    EXPECT_NEAR(filled, 16 * 16, 20);

    // Turned away from the viewer: culled, unless culling is off.
    plane->FindParamGroup("RotationEuler", "")->SetInitialValues(180, 0, 0, 0);
    EXPECT_EQ(Lit(Render(), -2, 2, -2, 2), 0);
    m.mOption.mCullBack.SetValue("0");
    EXPECT_GT(Lit(Render(), -2, 2, -2, 2), 0);

    // Wireframe: the outline and diagonals only.
    plane->FindParamGroup("RotationEuler", "")->SetInitialValues(0, 0, 0, 0);
    m.mOption.mWireframe.SetValue("1");
    const int wire = Lit(Render(), -2, 2, -2, 2);
    EXPECT_GT(wire, 20);
    EXPECT_LT(wire, filled / 2);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Each shading type draws through its own program: a red plane facing the
// viewer and the light is red in the lit shadings and shows its normal
// (0.5, 0.5, 1) in the normal shading.
TEST_F(SolidDrawGLTest, EveryShadingTypeDrawsThroughItsOwnProgram) {
    Primitive_cls* plane = AddPrimitive("Plane", 0, 0);
    Material_cls& m = plane->GetSurfaceMaterial();
    PlainDiffuse(m, 1, 0, 0);
    const struct {
        const char* type;
        const char* program;
        int r, g, b;
    } cases[] = {
        {"1", "ObjectGouraud", 255, 0, 0},
        {"2", "ObjectPhong", 255, 0, 0},
        {"3", "ObjectToon", 255, 0, 0},
        {"4", "ObjectProjectNormal", 128, 128, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        m.mShaderType.SetValue(c.type);
        const auto px = Render();
        EXPECT_TRUE(gShaderLibrary->GetProgram(gShaderLibrary->IndexOf(c.program)).mBuilt);
        EXPECT_NEAR(At(px, 0, 0)[0], c.r, 16);
        EXPECT_NEAR(At(px, 0, 0)[1], c.g, 16);
        EXPECT_NEAR(At(px, 0, 0)[2], c.b, 16);
    }
    // The toon outline: a plane turned 80 degrees away (cosine 0.17 towards
    // the viewer) shows its colour below the edge threshold and is all
    // outline once the boldness widens the edge past it.
    m.mShaderType.SetValue("3");
    m.mOption.mCullBack.SetValue("0");
    m.mToonThreshold.SetValue("0.1");
    plane->FindParamGroup("RotationEuler", "")->SetInitialValues(80, 0, 0, 0);
    auto redPixels = [](const std::vector<unsigned char>& px) {
        int n = 0;
        for (size_t i = 0; i < px.size(); i += 4)
            if (px[i] > 40) ++n;
        return n;
    };
    m.mToonBoldness.SetValue("0");
    EXPECT_GT(redPixels(Render()), 0);
    m.mToonBoldness.SetValue("1");
    EXPECT_EQ(redPixels(Render()), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SolidDrawGLTest, TexturedPlaneShowsTheImageCornersAndMissingFilesLogOnce) {
    testutil::TempDir dir;
    // 2 x 2 texels: top row red, green; bottom row blue, white.
    wxImage image(2, 2);
    image.SetRGB(0, 0, 255, 0, 0);
    image.SetRGB(1, 0, 0, 255, 0);
    image.SetRGB(0, 1, 0, 0, 255);
    image.SetRGB(1, 1, 255, 255, 255);
    const wxString path = wxString::FromUTF8(dir.Path("corners.png"));
    ASSERT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));

    Primitive_cls* plane = AddPrimitive("Plane", 0, 0);
    plane->FindParamGroup("Scale", "")->SetInitialValues(2, 2, 2, 0);
    Material_cls& m = plane->GetSurfaceMaterial();
    PlainDiffuse(m, 1, 1, 1);
    m.mTexture.mTexturePath.SetValue(path);
    m.mTexture.mTextureSequence.SetValue("0");
    m.mTexture.mTexFilter.SetValue("0");
    auto px = Render();
    struct Corner {
        double x, y;
        unsigned char rgb[3];
    } const corners[] = {{-1.5, 1.5, {255, 0, 0}},
                         {1.5, 1.5, {0, 255, 0}},
                         {-1.5, -1.5, {0, 0, 255}},
                         {1.5, -1.5, {255, 255, 255}}};
    for (const Corner& c : corners)
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(At(px, c.x, c.y)[i], c.rgb[i], 4) << c.x << " " << c.y << " channel " << i;

    // Switched off: the white texture, so the lit colour shows.
    m.mTexture.mTextureUse.SetValue("0");
    px = Render();
    EXPECT_GT(At(px, -1.5, -1.5)[0], 240);

    // A file that cannot be read: untextured, reported once for the path.
    m.mTexture.mTextureUse.SetValue("1");
    m.mTexture.mTexturePath.SetValue(wxString::FromUTF8(dir.Path("missing.png")));
    glfixture::LogCapture log;
    for (int frame = 0; frame < 3; ++frame) {
        px = Render();
        EXPECT_GT(At(px, 0, 0)[0], 240);
        EXPECT_GT(At(px, 0, 0)[1], 240);
    }
    int failures = 0;
    for (const wxString& line : log.lines)
        if (line.Contains("missing.png")) ++failures;
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A plane textured with a numbered sequence of one-colour images (red,
// green, blue) takes the image its sequence remap modifier picks, and is not
// drawn when the remapped image lies outside the sequence.
TEST_F(SolidDrawGLTest, ImageSequenceTextureFollowsTheSequenceRemap) {
    testutil::TempDir dir;
    const unsigned char colours[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    for (int i = 0; i < 3; ++i) {
        wxImage image(2, 2);
        image.SetRGB(wxRect(0, 0, 2, 2), colours[i][0], colours[i][1], colours[i][2]);
        ASSERT_TRUE(image.SaveFile(wxString::FromUTF8(dir.Path("seq_000" + std::to_string(i) + ".png")),
                                   wxBITMAP_TYPE_PNG));
    }
    Primitive_cls* plane = AddPrimitive("Plane", 0, 0);
    plane->FindParamGroup("Scale", "")->SetInitialValues(2, 2, 2, 0);
    Material_cls& m = plane->GetSurfaceMaterial();
    PlainDiffuse(m, 1, 1, 1);
    m.mTexture.mTextureSequence.SetValue("1");
    m.mTexture.mTexturePath.SetValue(wxString::FromUTF8(dir.Path("seq_0000.png")));
    m.mTexture.mTexFilter.SetValue("0");
    gTimeCtrl->mFrameCurrent.SetValue("0");
    auto px = Render();
    ASSERT_GT(At(px, 0, 0)[0], 240) << "frame 0 shows the first image";
    ASSERT_EQ(m.mTexture.GetSequence().GetStepCount(), 3);

    plane->AddModifier("SequenceRemap_cls", "SequenceRemap");
    Attribute_cls* remap = plane->FindAttributeByName("SequenceRemap", 0);
    ASSERT_NE(remap, nullptr);
    remap->FindItem("Clamp=")->SetValue("0");
    remap->FindItem("Repeat=")->SetValue("0");
    const struct {
        const char* what;
        double value;
        bool drawn;
        int channel; // the one lit when drawn
    } cases[] = {
        {"remapped to the third image", 2.0, true, 2},
        {"remapped to the second image", 1.4, true, 1},
        {"past the last image", 3.0, false, 0},
        {"before the first image", -1.0, false, 0},
    };
    for (const auto& c : cases) {
        remap->FindParamGroup("Remap")->SetInitialValues(c.value, 0, 0, 0);
        px = Render();
        const unsigned char* p = At(px, 0, 0);
        if (!c.drawn) {
            EXPECT_FALSE(IsLit(p)) << c.what;
            continue;
        }
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(p[k], k == c.channel ? 255 : 0, 4) << c.what << " channel " << k;
    }
}

TEST_F(SolidDrawGLTest, ParallelPointAndSpotLightsLightAPlane) {
    Primitive_cls* plane = AddPrimitive("Plane", 0, 0);
    plane->FindParamGroup("Scale", "")->SetInitialValues(4, 4, 4, 0);
    PlainDiffuse(plane->GetSurfaceMaterial(), 1, 1, 1);
    auto* light =
        Add(std::make_unique<LightSource_cls>(&gSceneObjCtrl->mRoot, "ParallelLight", "Light"), 0, 0, 3);
    // The light's +X axis turned to +z: it shines down on the plane.
    light->FindParamGroup("RotationEuler", "")->SetInitialValues(0, -90, 0, 0);
    SetGroup(*light->mMaterial, "Ambient", 0, 0, 0);

    auto px = Render(false, false, true);
    const int centre = At(px, 0, 0)[0];
    EXPECT_GT(centre, 240);
    EXPECT_NEAR(At(px, 3, 3)[0], centre, 2); // parallel: even everywhere

    light->mType.SetValue("1"); // a point light 3 above the centre
    px = Render(false, false, true);
    EXPECT_GT(At(px, 0, 0)[0], 240);
    const int farOff = At(px, 3.5, 0)[0];
    EXPECT_LT(farOff, 185); // the slant of the light at 3.5 off the centre
    light->mFadeType.SetValue("2");
    light->mFadeDistance.SetValue("3");
    px = Render(false, false, true);
    EXPECT_LT(At(px, 0, 0)[0], 150); // 1 / (1 + 9 / 9) at the centre
    EXPECT_LT(At(px, 3.5, 0)[0], farOff / 2);
    light->mFadeType.SetValue("0");

    light->mType.SetValue("2"); // a spot of 20 degrees: a disc of radius 3 tan 20 = 1.09
    SetGroup(*light->mMaterial, "SpotParam", 20, 0);
    px = Render(false, false, true);
    EXPECT_GT(At(px, 0, 0)[0], 240);
    EXPECT_GT(At(px, 0.8, 0)[0], 200);
    EXPECT_EQ(At(px, 1.5, 0)[0], 0);
    EXPECT_EQ(At(px, 0, -1.5)[0], 0);
    const int disc = Lit(px, -4, 4, -4, 4);
    EXPECT_NEAR(disc, 3.14159 * 1.09 * 1.09 * 64, 20);

    light->mValid.SetValue("0");
    EXPECT_EQ(Lit(Render(false, false, true), -4, 4, -4, 4), 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SolidDrawGLTest, TwoLineTextGivesTwoLabelsFacingTheCamera) {
    auto* text = Add(std::make_unique<TextObj_cls>(&gSceneObjCtrl->mRoot, "Title"), 0, 0);
    TextProp_cls& prop = text->GetTextProp();
    prop.mText.SetValue("WWW\nMMM");
    SetGroup(prop, "Scale", 1);
    PlainDiffuse(text->GetSurfaceMaterial(), 1, 1, 1);
    const int front = Lit(Render(), -4, 4, -4, 4);
    EXPECT_EQ(text->GetItemCount(), 2);
    EXPECT_GT(front, 30);
    // From the side the labels stand edge-on, unless they track the camera.
    EXPECT_LT(Lit(Render(false, true), -4, 4, -4, 4), front / 4);
    prop.mTracking.SetValue("1");
    const int side = Lit(Render(false, true), -4, 4, -4, 4);
    EXPECT_NEAR(side, front, front / 5);
    // Both labels are centred on the origin, 2 high.
    const Box2 b = LitBounds(Render(false, true));
    EXPECT_GT(b.y0, -1.2);
    EXPECT_LT(b.y1, 1.2);
    EXPECT_LT(std::abs(b.x0 + b.x1), 0.5);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SolidDrawGLTest, CustomGridDrawsItsLinesInItsColourAndItsLabels) {
    // Half a pixel off the origin, so that lines run through pixel centres.
    const double c = kHalf / kSize;
    auto* grid = Add(std::make_unique<CustomGrid_cls>(&gSceneObjCtrl->mRoot, "Grid"), c, c);
    grid->mGridMin.SetValue("-3");
    grid->mGridMax.SetValue("3");
    grid->mGridNum.SetValue("2"); // lines at -3, 0 and 3
    SetGroup(grid->GetGridMaterial(), "Emission", 0, 1, 0);
    auto px = Render();
    for (double f : {-3.0, 0.0, 3.0}) {
        EXPECT_GT(At(px, f + c, 1.7)[1], 240) << f;
        EXPECT_LT(At(px, f + c, 1.7)[0], 8) << f;
        EXPECT_GT(At(px, 1.7, f + c)[1], 240) << f;
    }
    EXPECT_FALSE(IsLit(At(px, 1.5, 1.5)));
    EXPECT_FALSE(IsLit(At(px, -3.6, 0.2)));

    // Axis labels of half a unit at the line ends, beside the lines.
    grid->mGridAxis.SetValue("1");
    grid->mScale3D.SetValue("1");
    grid->mGridTextScale.SetValue("0.5");
    px = Render();
    EXPECT_EQ(grid->GetItemCount(), 4);
    EXPECT_GT(Lit(px, 3.1, 3.9, -0.45, 0.45), 0);   // "+X"
    EXPECT_GT(Lit(px, -3.9, -3.1, -0.45, 0.45), 0); // "-X"
    EXPECT_GT(Lit(px, 0.1, 0.9, 3.1, 3.45), 0);     // "+Y"
    EXPECT_EQ(Lit(px, 1.0, 2.5, 1.0, 2.5), 0);      // nothing between lines
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
