// A particle object over a small generated series, drawn by the real scene
// draw: routine choice by material kinds, the chunked path against the whole
// frame, export in place of drawing, and the shadow-map pass.
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/log.h>

#include "app/clsmaincontroller.h"
#include "app/clspreference.h"
#include "common/glfixture.h"
#include "common/glreadback.h"
#include "common/glscenefixture.h"
#include "common/particlefiles.h"
#include "common/tempdir.h"
#include "common/usermessages.h"
#include "core/clsfsbase.h"
#include "mygl/clspicknametable.h"
#include "misc/clsglobalobjects.h"
#include "mygl/clsglframebuffer.h"
#include "mygl/clsglrelease.h"
#include "mygl/clsgltexture.h"
#include "mygl/clsmeshbuilders.h"
#include "mygl/clsshadowmapctrl.h"
#include "mygl/clsviewstate.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clsdrawpass.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "sceneobj/object/clsmaterialparticle.h"
#include "simdata/clsparticleformat.h"
#include "simdata/clsparticleformatdesc.h"

namespace {

constexpr int kSize = 64;
constexpr double kHalf = glfixture::kLookDownHalf; // what the view shows in x and y

// Collects the message records of the log while it lives.
class LogCapture : public wxLog {
public:
    LogCapture() { previous = wxLog::SetActiveTarget(this); }
    ~LogCapture() override { wxLog::SetActiveTarget(previous); }
    std::vector<std::string> lines;

protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override { lines.push_back(msg.ToStdString()); }

private:
    wxLog* previous = nullptr;
};

class ParticleObjectDrawTest : public glfixture::GLSceneTest {
protected:
    void SetUp() override {
        GLSceneTest::SetUp();
        openFailures = testutil::RecordOpenFailures([](const wxString&, const wxString&) {});
        gTimeCtrl->mFrameMax.SetValue("2");
        gTimeCtrl->mSubFrameMax.SetValue("1");
        gTimeCtrl->mFrameCurrent.SetValue("0");
    }
    void TearDown() override {
        openFailures.reset();
        GLSceneTest::TearDown();
    }

    // Two identical steps of the given particles in the object's format.
    Particle_cls* AddObject(const testutil::ParticleData& d, const std::string& stem) {
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        std::unique_ptr<SceneObj_cls> made = SceneObjFactory::Create("Particle_cls", root, "ANY", "P");
        auto* p = static_cast<Particle_cls*>(root->AppendChild(std::move(made)));
        ParticleFormatDesc_cls desc;
        desc.Assign(p->GetFormat(), false);
        for (int s = 0; s < 2; ++s) {
            char name[64];
            std::snprintf(name, sizeof name, "%s%04d.dat", stem.c_str(), s);
            EXPECT_TRUE(testutil::WriteFile(dir.Path(name), testutil::BinaryParticleFile(desc, d)));
        }
        p->mPath.SetValue(dir.Path(stem + "0000.dat"));
        // Spheres and billboards take sizes as radii in scene units, point
        // sprites as pixels: the point size makes a point as wide as the
        // others (twice the pixels per unit).
        p->mPointSizeFactor.SetValue(wxString::Format("%g", kSize / kHalf));
        p->mDependDistance.SetValue("0");
        return p;
    }
    // Particles of radius 0.3 at z = 0 with their material slots.
    static testutil::ParticleData Particles(const std::vector<std::array<float, 3>>& xyType) {
        testutil::ParticleData d = testutil::RandomParticles(xyType.size(), 7);
        for (size_t i = 0; i < xyType.size(); ++i) {
            d.xyz[3 * i] = xyType[i][0];
            d.xyz[3 * i + 1] = xyType[i][1];
            d.xyz[3 * i + 2] = 0.0f;
            d.size[i] = 0.3f;
            d.type[i] = static_cast<int32_t>(xyType[i][2]);
        }
        return d;
    }
    // Material n of kind "BaseType=" that shows a single colour.
    static void SetMaterial(Particle_cls& p, int n, int kind, double r, double g, double b) {
        while (p.CountMaterials() <= n)
            ASSERT_TRUE(p.AddMaterialParticle(wxString::Format("Material.%d", p.CountMaterials())));
        MaterialParticle_cls* m = p.GetMaterial(n);
        m->mBaseType.SetValue(wxString::Format("%d", kind));
        m->mColorCurveType.SetValue("0");
        // Every shading row in the colour: lit or not, the particle shows it.
        for (const char* group : {"Emission", "Diffuse", "Ambient"})
            m->FindParamGroup(group)->SetInitialValues(r, g, b, 0);
        m->FindParamGroup("Specular")->SetInitialValues(0, 0, 0, 0);
        // Point and sphere/billboard radii both at the file's size.
        m->FindParamGroup("SizeFactor")->SetInitialValues(1, 1, 0, 0);
    }

    // The scene from (0, 0, 10) looking down -z, orthographic over -4..4.
    static void TopView() {
        glfixture::LookDownZ();
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
    }
    void DrawScene(int sample) {
        glfixture::DrawSceneLookingDown([sample](DrawPass& pass) { pass.sampleIndex = sample; });
    }
    // Draws into a fresh target and reads it back; keeps the target on request.
    std::vector<unsigned char> Render(const std::function<void()>& draw, bool depthTexture = false,
                                      std::unique_ptr<GLFrameBuffer>* keep = nullptr) {
        auto target = std::make_unique<GLFrameBuffer>(kSize, kSize, nullptr, "");
        EXPECT_TRUE(target->MakeFBO(true, depthTexture));
        glClearColor(0, 0, 0, 0);
        std::vector<unsigned char> px = glfixture::RenderAndRead(*target, [&] {
            TopView();
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            draw();
            glDisable(GL_DEPTH_TEST);
        });
        if (keep) *keep = std::move(target);
        return px;
    }
    std::vector<unsigned char> RenderScene() {
        return Render([&] { DrawScene(0); });
    }
    static const unsigned char* At(const std::vector<unsigned char>& px, double x, double y) {
        const int ix = static_cast<int>((x + kHalf) / (2 * kHalf) * kSize);
        const int iy = static_cast<int>((y + kHalf) / (2 * kHalf) * kSize);
        return &px[(static_cast<size_t>(iy) * kSize + ix) * 4];
    }
    static int Lit(const std::vector<unsigned char>& px) {
        int n = 0;
        for (size_t i = 0; i < px.size(); i += 4)
            if (px[i] || px[i + 1] || px[i + 2]) ++n;
        return n;
    }

    testutil::TempDir dir;
    std::unique_ptr<testutil::UserMessages> openFailures;
};

// Each kind of material draws its particles at their projected places in
// their colours; materials of different kinds go through the mixed routine.
TEST_F(ParticleObjectDrawTest, MaterialKindsDrawAtProjectedPlacesInTheirColours) {
    struct Case {
        const char* name;
        int kind0, kind1;
    };
    const Case cases[] = {
        {"points", 0, 0},           {"billboards", 1, 1},          {"spheres", 2, 2},
        {"point and sphere", 0, 2}, {"billboard and point", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gSceneObjCtrl->mRoot.DeleteChildren();
        Particle_cls* p = AddObject(Particles({{-2, -2, 0}, {2, -2, 0}, {-2, 2, 1}, {2, 2, 1}}), c.name);
        SetMaterial(*p, 0, c.kind0, 1, 0, 0);
        SetMaterial(*p, 1, c.kind1, 0, 1, 0);
        const std::vector<unsigned char> px = RenderScene();
        for (double x : {-2.0, 2.0}) {
            const unsigned char* red = At(px, x, -2);
            EXPECT_GT(red[0], 200) << x;
            EXPECT_LT(red[1], 40) << x;
            const unsigned char* green = At(px, x, 2);
            EXPECT_LT(green[0], 40) << x;
            EXPECT_GT(green[1], 200) << x;
        }
        const unsigned char* empty = At(px, 0, 0);
        EXPECT_EQ(empty[0] + empty[1] + empty[2], 0);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The README's colour-by-type recipe on the default shader, under the start
// scene's light: three types, the material page's "+" pressed twice, and
// each material's "Emit Script" row set to its type's colour, the other rows
// as they are. Every type shows its colour as chosen: the "Diffuse" row,
// which the page hides for the "Point" and "Circle" shaders, adds nothing.
// The lit "PseudoSphere" shader, whose page shows that row, adds it.
TEST_F(ParticleObjectDrawTest, ReadmeColourByTypeShowsTheChosenColoursOnTheDefaultShader) {
    ParentObj_cls* root = &gSceneObjCtrl->mRoot;
    std::unique_ptr<SceneObj_cls> light =
        SceneObjFactory::Create("LightSource_cls", root, "PointLight", "Light");
    ASSERT_NE(light, nullptr);
    light->FindParamGroup("Position", "")->SetInitialValues(5, 5, 5, 0);
    root->InsertChild(std::move(light), 0);
    Particle_cls* p = AddObject(Particles({{-2, -2, 0}, {2, -2, 1}, {0, 2, 2}}), "types_");
    p->CommandNewMaterial();
    p->CommandNewMaterial();
    ASSERT_EQ(p->CountMaterials(), 3);
    const struct {
        const char* emit;
        double x, y;
        int rgb[3];
    } types[] = {
        {"0.9 0.15 0.15", -2, -2, {230, 38, 38}},
        {"0.15 0.6 0.9", 2, -2, {38, 153, 230}},
        {"0.95 0.85 0.2", 0, 2, {242, 217, 51}},
    };
    for (int n = 0; n < 3; ++n) {
        MaterialParticle_cls* m = p->GetMaterial(n);
        m->UpdateParamTexts();
        m->mEmit.SetValue(types[n].emit);
        m->LinkParamFields(p->GetName());
        ASSERT_EQ(m->mBaseType.GetInt(), 0);
        ASSERT_EQ(m->mShaderTypePoint.GetInt(), 0);
    }
    for (const char* shader : {"0", "1"}) {
        SCOPED_TRACE(shader[0] == '0' ? "Point" : "Circle");
        for (int n = 0; n < 3; ++n)
            p->GetMaterial(n)->mShaderTypePoint.SetValue(shader);
        const std::vector<unsigned char> px = RenderScene();
        for (const auto& type : types) {
            SCOPED_TRACE(type.emit);
            const unsigned char* c = At(px, type.x, type.y);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(c[k], type.rgb[k], 3) << "channel " << k;
        }
    }
    p->GetMaterial(0)->mShaderTypePoint.SetValue("2");
    const std::vector<unsigned char> litPx = RenderScene();
    EXPECT_GT(At(litPx, -2, -2)[1], 38 + 40) << "the lit shader adds the diffuse colour";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A frame longer than one chunk draws the image of the same frame drawn
// whole, for points and billboards; the billboard driver logs the sum.
TEST_F(ParticleObjectDrawTest, ChunkedFrameDrawsTheImageOfTheWholeFrame) {
    std::vector<std::array<float, 3>> grid;
    for (int i = 0; i < 2500; ++i)
        grid.push_back(
            {-3.5f + 0.14f * static_cast<float>(i % 50), -3.5f + 0.14f * static_cast<float>(i / 50), 0});
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        gSceneObjCtrl->mRoot.DeleteChildren();
        Particle_cls* p = AddObject(Particles(grid), kind ? "b_" : "p_");
        SetMaterial(*p, 0, kind, 1, 0.5, 0);
        gPreference->mParticleVBOMax.SetValue("2000");
        const std::vector<unsigned char> whole = RenderScene();
        // 1000 particles a chunk: three chunks.
        gPreference->mParticleVBOMax.SetValue("1");
        LogCapture log;
        const std::vector<unsigned char> chunked = RenderScene();
        EXPECT_GT(Lit(whole), kSize * kSize / 2);
        EXPECT_TRUE(whole == chunked);
        if (kind == 1) {
            bool sum = false;
            for (const std::string& line : log.lines)
                sum = sum || line.find("mNumValidSum = 2500") != std::string::npos;
            EXPECT_TRUE(sum);
        }
    }
    gPreference->mParticleVBOMax.SetValue("2000");
}

// While the export runs the draw writes the frame's file instead of drawing
// and tells the time controller the step is done.
TEST_F(ParticleObjectDrawTest, ExportWritesTheFrameInsteadOfDrawing) {
    Particle_cls* p = AddObject(Particles({{-2, -2, 0}, {2, 2, 0}}), "e_");
    SetMaterial(*p, 0, 0, 1, 0, 0);
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        p->mExportType.SetValue(wxString::Format("%d", type));
        p->mPathExporter.SetValue(dir.Path(type ? "frame_t1_0000.dat" : "snap_t0_0000.dat"));
        ASSERT_TRUE(p->ToggleExport());
        gTimeCtrl->mExportStepDone = false;
        const std::vector<unsigned char> px = RenderScene();
        EXPECT_EQ(Lit(px), 0);
        EXPECT_TRUE(gTimeCtrl->mExportStepDone);
        const wxString file = p->ExportFileName(gTimeCtrl->GetCurrentSubFrameIndex());
        EXPECT_TRUE(wxFileName::FileExists(file)) << file;
        p->ToggleExport();
    }
    // Drawn again once the export is off.
    EXPECT_GT(Lit(RenderScene()), 0);
}

// Drawn from the light in the shadow-map pass, the particle cloud leaves its
// depth in the map, and the plane under it is in shadow; "DepthMask=" 0 does
// not keep it out of the map.
TEST_F(ParticleObjectDrawTest, ParticleCloudDarkensThePlaneInTheShadowMapPass) {
    std::vector<std::array<float, 3>> cloud;
    for (int gy = 0; gy < 4; ++gy)
        for (int gx = 0; gx < 4; ++gx)
            cloud.push_back({-0.75f + 0.5f * gx, -0.75f + 0.5f * gy, 0});
    testutil::ParticleData d = Particles(cloud);
    for (size_t i = 0; i < cloud.size(); ++i)
        d.xyz[3 * i + 2] = 3.0f;
    Particle_cls* p = AddObject(d, "s_");
    SetMaterial(*p, 0, 0, 1, 0, 0);
    p->mDepthMask.SetValue("0");
    const GLuint program = MakeShadowGroundProgram();
    // The first sample of the drawing prepares the frame the map pass draws.
    RenderScene();
    std::unique_ptr<GLFrameBuffer> light;
    gShadowMapCtrl->rendering = 1;
    Render([&] { DrawScene(1); }, true, &light);
    gShadowMapCtrl->rendering = 0;
    GLTexture_cls slot;
    CopyDepthToShadowSlot(slot, *light, false, 0);
    ASSERT_NE(slot.GetName(), 0u);
    const std::vector<unsigned char> plane = Render([&] { DrawShadowGround(program, slot.GetName()); });
    EXPECT_NEAR(At(plane, -0.75, -0.75)[0], 51, 4);
    EXPECT_NEAR(At(plane, 0.25, 0.75)[0], 51, 4);
    EXPECT_NEAR(At(plane, -3.0, 3.0)[0], 255, 4);
    EXPECT_NEAR(At(plane, 3.0, 0.0)[0], 255, 4);
    glDeleteProgram(program);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
