// Surfaces from a volume box, drawn by the real scene draw and read back:
// the isosurface of a generated sphere field (lit, rebuilt only when its
// input changes, welded, the previous surface drawn while a build is held on
// its worker, without a program left bound, its outline alone without a
// volume, its shadow volume on a floor), and primitives and meshes that show
// the volume as a cross section.
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>

#include <gtest/gtest.h>

#include "app/clspreference.h"
#include "common/heldbuilds.h"
#include "common/canvasfixture.h"
#include "common/glfixture.h"
#include "common/glreadback.h"
#include "common/glscenefixture.h"
#include "common/logcapture.h"
#include "common/tempdir.h"
#include "common/usermessages.h"
#include "common/volumefiles.h"
#include "core/clschoicevalues.h"
#include "mygl/clsglframebuffer.h"
#include "mygl/clspicknametable.h"
#include "mygl/clsshadowmapctrl.h"
#include "mygl/clsshadowvolumectrl.h"
#include "mygl/clsviewstate.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clsdrawpass.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsisosurface.h"
#include "sceneobj/dataviewer/clsvolumebox.h"
#include "sceneobj/object/clscolorcurve.h"
#include "sceneobj/object/clsisosurfprop.h"
#include "sceneobj/object/clslightsource.h"
#include "sceneobj/object/clsmaterial.h"
#include "sceneobj/object/clsmeshobj.h"
#include "sceneobj/object/clsprimitive.h"
#include "simdata/clsisosurfmesh.h"

namespace {

constexpr int kIsoSide = 64;

// Lets the main thread take over what the builds on workers made: their
// redraw requests, and a short wait for a build that has not ended yet.
void LetBuildsEnd() {
    if (wxAppConsole* app = wxAppConsole::GetInstance()) app->ProcessPendingEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

using testutil::HeldBuilds;
constexpr double kIsoHalf = glfixture::kLookDownHalf;

// Adds a kind by its class name to the scene root.
template <class T> T* AddKind(const char* className, const wxString& name, const wxString& type = "ANY") {
    ParentObj_cls* root = &gSceneObjCtrl->mRoot;
    std::unique_ptr<SceneObj_cls> made = SceneObjFactory::Create(className, root, type, name);
    EXPECT_NE(made, nullptr) << className;
    return made ? static_cast<T*>(root->AppendChild(std::move(made))) : nullptr;
}

// A hidden volume box "V" of a sphere blob, 6 units wide, whose curve is
// opaque red from a tenth of the range on.
VolumeBox_cls* AddBlobVolume(const testutil::TempDir& dir, double scale) {
    const std::string path = dir.Path("blob.df3");
    EXPECT_TRUE(testutil::WriteFile(path, testutil::SphereBlobDf3(32, 0.4)));
    auto* v = AddKind<VolumeBox_cls>("VolumeBox_cls", "V");
    v->mPath.SetValue(path);
    v->mDataSequence.SetValue("0");
    v->mVisible.SetValue("0");
    const double keys[15] = {0, 1, 0, 0, 0, 0.1, 1, 0, 0, 1, 1, 1, 0, 0, 1};
    v->GetColorCurve(0)->LoadKeyTable(3, keys);
    v->FindParamGroup("Scale", "")->SetInitialValues(scale, scale, scale, 0);
    return v;
}

class IsosurfaceDrawTest : public glfixture::GLSceneTest {
protected:
    void SetUp() override {
        GLSceneTest::SetUp();
        openFailures = testutil::RecordOpenFailures([](const wxString&, const wxString&) {});
        gTimeCtrl->mFrameMax.SetValue("2");
        gTimeCtrl->mSubFrameMax.SetValue("1");
        gTimeCtrl->mFrameCurrent.SetValue("0");
        gPreference->mPrefetchLength.SetValue("0");
    }
    void TearDown() override {
        openFailures.reset();
        GLSceneTest::TearDown();
    }

    // The blob volume and an isosurface "Iso" of the same size linked to it
    // at the default threshold: a sphere of radius 0.28 box units, 1.7 units.
    Isosurface_cls* AddLinkedPair() {
        AddBlobVolume(dir, 3);
        auto* iso = AddKind<Isosurface_cls>("Isosurface_cls", "Iso");
        iso->mVolumeLink.SetValue("V");
        iso->FindParamGroup("Scale", "")->SetInitialValues(3, 3, 3, 0);
        return iso;
    }
    static void DrawScene(bool guide) {
        glfixture::DrawSceneLookingDown([guide](DrawPass& pass) { pass.guide = guide; });
    }
    // The scene from (0, 0, 10) looking down -z over -4..4, lit by GL_LIGHT0
    // from +x; the program bound after the draw is kept.
    std::vector<unsigned char> Render(bool guide = false) {
        GLFrameBuffer target(kIsoSide, kIsoSide, nullptr, "");
        EXPECT_TRUE(target.MakeFBO(true, false));
        glClearColor(0, 0, 0, 0);
        return glfixture::RenderAndRead(target, [&] {
            glfixture::LookDownZ();
            const GLfloat fromRight[4] = {1, 0, 0, 0}, white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
            glPushMatrix();
            glLoadIdentity();
            glEnable(GL_LIGHT0);
            glLightfv(GL_LIGHT0, GL_POSITION, fromRight);
            glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
            glLightfv(GL_LIGHT0, GL_SPECULAR, black);
            glPopMatrix();
            glEnable(GL_DEPTH_TEST);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            DrawScene(guide);
            glGetIntegerv(GL_CURRENT_PROGRAM, &programAfterDraw);
            glDisable(GL_DEPTH_TEST);
        });
    }
    // Renders until no build of the isosurface is left to take over.
    std::vector<unsigned char> RenderSettled(const Isosurface_cls& iso) {
        std::vector<unsigned char> px = Render();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (iso.IsBuilding() && std::chrono::steady_clock::now() < until) {
            LetBuildsEnd();
            px = Render();
        }
        EXPECT_FALSE(iso.IsBuilding()) << "a build did not end";
        return px;
    }
    static const unsigned char* At(const std::vector<unsigned char>& px, double x, double y) {
        const int ix = static_cast<int>((x + kIsoHalf) / (2 * kIsoHalf) * kIsoSide);
        const int iy = static_cast<int>((y + kIsoHalf) / (2 * kIsoHalf) * kIsoSide);
        return &px[(static_cast<size_t>(iy) * kIsoSide + ix) * 4];
    }
    static int Sum(const unsigned char* p) { return p[0] + p[1] + p[2]; }
    // Pixels that are not the black background.
    static int Covered(const std::vector<unsigned char>& px) {
        int n = 0;
        for (size_t i = 0; i < px.size(); i += 4)
            n += px[i] + px[i + 1] + px[i + 2] > 0 ? 1 : 0;
        return n;
    }

    testutil::TempDir dir;
    std::unique_ptr<testutil::UserMessages> openFailures;
    GLint programAfterDraw = -1;
};

TEST_F(IsosurfaceDrawTest, LinkedToASphereFieldItDrawsALitDisc) {
    const std::vector<unsigned char> px = RenderSettled(*AddLinkedPair());
    EXPECT_GT(Sum(At(px, 0.05, 0.05)), 60) << "the disc covers the centre";
    EXPECT_GT(Sum(At(px, 1.2, 0.05)), Sum(At(px, -1.2, 0.05)) + 60) << "lit from +x";
    for (double x : {-2.4, 2.4})
        for (double y : {-2.4, 2.4})
            EXPECT_EQ(Sum(At(px, x, y)), 0) << "outside the disc " << x << " " << y;
    EXPECT_EQ(Sum(At(px, 2.2, 0.05)), 0) << "the disc's radius is 1.7";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The mesh is built again exactly when the linked volume's data, the
// threshold or "Optimize=" changed; "Optimize=" welds the block vertices.
TEST_F(IsosurfaceDrawTest, OnlyChangedInputRebuildsAndOptimizeWelds) {
    Isosurface_cls* iso = AddLinkedPair();
    auto* volume = static_cast<VolumeBox_cls*>(gSceneObjCtrl->mRoot.FindByName("V"));
    RenderSettled(*iso);
    const int64_t unwelded = iso->GetMesh().GetVertexCount();
    const int64_t triangles = iso->GetMesh().GetTriangleCount();
    ASSERT_GT(triangles, 100);
    EXPECT_EQ(unwelded, 3 * triangles) << "each triangle has its own corners";
    const std::vector<unsigned char> immediate = Render();
    const struct {
        const char* what;
        std::function<void()> change;
        bool rebuilds;
    } cases[] = {
        {"an unchanged frame", [] {}, false},
        {"only \"UseVBO=\"", [iso] { iso->mUseVBO.SetValue("1"); }, false},
        {"the threshold",
         [iso] { iso->GetIsosurfProp().FindParamGroup("Threshold")->SetInitialValues(0.8, 0, 0, 0); }, true},
        {"\"Optimize=\"", [iso] { iso->mOptimize.SetValue("1"); }, true},
        {"the volume's data", [volume] { volume->ReloadSequence(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t before = iso->GetMeshSerial();
        c.change();
        const std::vector<unsigned char> px = RenderSettled(*iso);
        EXPECT_EQ(iso->GetMeshSerial(), before + (c.rebuilds ? 1 : 0));
        EXPECT_GT(Sum(At(px, 0.05, 0.05)), 60);
        if (!c.rebuilds) {
            EXPECT_EQ(px, immediate) << "both drawing paths give the same picture";
        }
    }
    EXPECT_LT(iso->GetMesh().GetTriangleCount(), triangles) << "a higher threshold, a smaller sphere";
    EXPECT_LT(iso->GetMesh().GetVertexCount(), iso->GetMesh().GetTriangleCount()) << "welded";
}

// A new threshold is built on a worker: the draw returns while that build is
// held, and the view keeps drawing the previous surface until the new one is
// there. At 0.5 the blob's surface has a radius of 1.7 units, at 0.8 of 1.07.
TEST_F(IsosurfaceDrawTest, ThePreviousSurfaceIsDrawnWhileTheNewOneIsHeldOnItsWorker) {
    Isosurface_cls* iso = AddLinkedPair();
    const std::vector<unsigned char> first = RenderSettled(*iso);
    ASSERT_GT(Sum(At(first, 1.4, 0.05)), 0) << "inside the first surface";
    HeldBuilds& gate = HeldBuilds::Get();
    gate.Set(false);
    Isosurface_cls::SetBuildHook(&HeldBuilds::Hold);
    iso->GetIsosurfProp().FindParamGroup("Threshold")->SetInitialValues(0.8, 0, 0, 0);
    std::vector<unsigned char> held = Render();
    ASSERT_TRUE(gate.WaitForArrival()) << "the build runs on a worker";
    for (int i = 0; i < 3; ++i) {
        // The build cannot end; each draw still returns, with the old surface.
        LetBuildsEnd();
        held = Render();
        EXPECT_TRUE(iso->IsBuilding());
        EXPECT_EQ(held, first) << "the previous surface, as it was";
    }
    gate.Set(true);
    const std::vector<unsigned char> after = RenderSettled(*iso);
    Isosurface_cls::SetBuildHook(nullptr);
    EXPECT_EQ(Sum(At(after, 1.4, 0.05)), 0) << "the new, smaller surface";
    EXPECT_GT(Sum(At(after, 0.05, 0.05)), 60);
    EXPECT_GT(Sum(At(after, 0.9, 0.05)), 0) << "its radius is 1.07";
}

// The linked material decides which program is bound; none stays bound
// after the draw, whichever material binds one.
TEST_F(IsosurfaceDrawTest, NoProgramStaysBoundAfterTheDraw) {
    const struct {
        const char* what;
        int own, linked; // "ShaderType=" of the own material and of the linked one
    } cases[] = {
        {"own Phong", ObjectShader_Phong, ObjectShader_Classic},
        {"Classic linked to Phong", ObjectShader_Classic, ObjectShader_Phong},
        {"Classic linked to Gouraud", ObjectShader_Classic, ObjectShader_Gouraud},
    };
    for (const bool vbo : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (vbo ? " from buffers" : ""));
            gSceneObjCtrl->mRoot.DeleteChildren();
            Isosurface_cls* iso = AddLinkedPair();
            iso->mUseVBO.SetValue(vbo ? "1" : "0");
            auto* source = AddKind<Primitive_cls>("Primitive_cls", "Source", "Box");
            source->mVisible.SetValue("0");
            source->GetSurfaceMaterial().mShaderType.SetInt(c.linked);
            Material_cls& own = iso->GetSurfaceMaterial();
            own.mShaderType.SetInt(c.own);
            own.mLink.SetValue("Source");
            const std::vector<unsigned char> px = RenderSettled(*iso);
            ASSERT_GT(Sum(At(px, 0.05, 0.05)), 0) << "the surface is drawn";
            EXPECT_EQ(programAfterDraw, 0);
        }
}

// A link that names no volume box draws the box outline alone and is told
// once, however many frames are drawn.
TEST_F(IsosurfaceDrawTest, WithoutAVolumeBoxOnlyTheOutlineIsDrawn) {
    const struct {
        const char* what;
        const char* link;
        int records;
    } cases[] = {{"no link", "None", 0}, {"a missing object", "Gone", 1}, {"a primitive", "Ball", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gSceneObjCtrl->mRoot.DeleteChildren();
        Isosurface_cls* iso = AddLinkedPair();
        AddKind<Primitive_cls>("Primitive_cls", "Ball", "Sphere")->mVisible.SetValue("0");
        iso->mVolumeLink.SetValue(c.link);
        testutil::LogCapture log;
        std::vector<unsigned char> px;
        for (int i = 0; i < 3; ++i)
            px = Render(true);
        EXPECT_EQ(log.Count("is no volume box"), c.records);
        EXPECT_EQ(Sum(At(px, 0.05, 0.05)), 0) << "no surface";
        EXPECT_GT(Covered(px), 2 * kIsoSide) << "the outline";
        const unsigned char* edge = At(px, 2.99, 0.05);
        EXPECT_GT(edge[1], edge[0]) << "green box edge";
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

// A plane or a mesh square through the blob with the cross-section shader
// shows the curve's red inside the blob and the background outside it; a
// link naming no volume box draws its outline alone, told once.
TEST_F(IsosurfaceDrawTest, CrossSectionsShowTheVolumeWhereTheyCutIt) {
    const std::string square = dir.Path("square.obj");
    ASSERT_TRUE(testutil::WriteFile(square, "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nf 1 2 3\nf 1 3 4\n"));
    for (const char* kind : {"plane", "mesh"}) {
        for (const bool linked : {true, false}) {
            SCOPED_TRACE(testing::Message() << kind << (linked ? "" : " without its volume"));
            gSceneObjCtrl->mRoot.DeleteChildren();
            AddBlobVolume(dir, 3);
            SceneObj_cls* cut = nullptr;
            if (std::string(kind) == "plane") {
                cut = AddKind<Primitive_cls>("Primitive_cls", "Cut", "Plane");
            } else {
                auto* mesh = AddKind<MeshObj_cls>("MeshObj_cls", "Cut");
                mesh->mPath.SetValue(wxString::FromUTF8(square));
                cut = mesh;
            }
            cut->FindParamGroup("Scale", "")->SetInitialValues(3, 3, 3, 0);
            auto* m = static_cast<Material_cls*>(cut->GetMaterial());
            m->mShaderType.SetInt(ObjectShader_CrossSection);
            m->mLinkedVolume.SetValue(linked ? "V" : "Nothing");
            testutil::LogCapture log;
            std::vector<unsigned char> px;
            for (int i = 0; i < 2; ++i)
                px = Render();
            EXPECT_EQ(log.Count("is no volume box"), linked ? 0 : 1);
            const unsigned char* centre = At(px, 0.05, 0.05);
            if (linked) {
                EXPECT_GT(centre[0], 150);
                EXPECT_LT(centre[1], 40);
                EXPECT_LT(centre[2], 40);
                EXPECT_EQ(Sum(At(px, 2.6, 2.6)), 0) << "outside the blob";
                EXPECT_EQ(Sum(At(px, 3.6, 0.05)), 0) << "outside the plane";
            } else {
                EXPECT_EQ(Sum(At(px, 1.5, 0.05)), 0) << "no surface beside the outline's diagonal";
                EXPECT_GT(Covered(px), 2 * kIsoSide) << "the outline";
            }
            EXPECT_EQ(programAfterDraw, 0);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        }
    }
}

// The full canvas frame with stencil shadow volumes: the isosurface over a
// floor darkens the floor below it only while it casts.
class IsosurfaceShadowTest : public glfixture::CanvasTest {
protected:
    void SetUp() override {
        CanvasTest::SetUp();
        openFailures = testutil::RecordOpenFailures([](const wxString&, const wxString&) {});
        gPreference->mPrefetchLength.SetValue("0");
        gSceneObjCtrl->mRoot.DeleteChildren();
        auto* floor = AddKind<Primitive_cls>("Primitive_cls", "Floor", "Box");
        floor->FindParamGroup("Position", "")->SetInitialValues(0, 0, -1.2, 0);
        floor->FindParamGroup("Scale", "")->SetInitialValues(6, 6, 0.1, 0);
        floor->mCastShadow.SetValue("0");
        AddBlobVolume(dir, 1.5);
        iso = AddKind<Isosurface_cls>("Isosurface_cls", "Iso");
        iso->mVolumeLink.SetValue("V");
        iso->mUseVBO.SetValue("1");
        iso->FindParamGroup("Scale", "")->SetInitialValues(1.5, 1.5, 1.5, 0);
        lamp = AddKind<LightSource_cls>("LightSource_cls", "Lamp", "PointLight");
        lamp->FindParamGroup("Position", "")->SetInitialValues(-2, 2, 6, 0);
        lamp->FindParamGroup("RotationEuler", "")->SetInitialValues(0, -90, 0, 0);
        lamp->FindItem("CastShadow=")->SetValue("1");
        gShadowMapCtrl->mUseShadowMap.SetValue("0");
        gShadowVolumeCtrl->mUseShadowVolume.SetValue("1");
    }
    void TearDown() override {
        gSceneObjCtrl->mRoot.DeleteChildren();
        openFailures.reset();
        CanvasTest::TearDown();
    }
    static long Sum(const std::vector<unsigned char>& px) {
        long s = 0;
        for (size_t i = 0; i < px.size(); i += 4)
            s += px[i] + px[i + 1] + px[i + 2];
        return s;
    }

    testutil::TempDir dir;
    std::unique_ptr<testutil::UserMessages> openFailures;
    Isosurface_cls* iso = nullptr;
    SceneObj_cls* lamp = nullptr;
};

TEST_F(IsosurfaceShadowTest, ItsShadowVolumeDarkensTheFloorBehindIt) {
    iso->mCastShadow.SetValue("0");
    Render();
    for (int i = 0; i < 15000 && iso->IsBuilding(); ++i) {
        LetBuildsEnd();
        Render();
    }
    ASSERT_FALSE(iso->IsBuilding());
    const std::vector<unsigned char> open = Render();
    iso->mCastShadow.SetValue("1");
    const std::vector<unsigned char> shadowed = Render();
    EXPECT_EQ(gShadowVolumeCtrl->volumePass, 0);
    auto darker = [&open](const std::vector<unsigned char>& px) {
        long n = 0;
        for (size_t i = 0; i < open.size(); i += 4)
            if (open[i] + open[i + 1] + open[i + 2] - (px[i] + px[i + 1] + px[i + 2]) >= 30) ++n;
        return n;
    };
    const long side = Side();
    EXPECT_GT(darker(shadowed), side * side / 200) << "the shadow is seen";
    EXPECT_GT(Sum(shadowed), Sum(open) / 2) << "only a part of the floor is in shadow";
    // Without buffers the surface draws itself in the volume pass: no shadow.
    iso->mUseVBO.SetValue("0");
    EXPECT_LT(darker(Render()), side * side / 1000);
}

} // namespace
