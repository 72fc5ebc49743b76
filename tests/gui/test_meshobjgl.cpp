// Mesh objects drawn through the scene into a render target and read back:
// the object material's colour, the file's own colours, and the buffers the
// information page reports.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>

#include "app/clsmaincontroller.h"
#include "common/glfixture.h"
#include "common/glreadback.h"
#include "common/glscenefixture.h"
#include "common/tempdir.h"
#include "mygl/clspicknametable.h"
#include "misc/clsglobalobjects.h"
#include "mygl/clsglframebuffer.h"
#include "mygl/clsglrelease.h"
#include "mygl/clsmeshbuilders.h"
#include "mygl/clsviewstate.h"
#include "param/clsparamgroup.h"
#include "sceneobj/clsdrawpass.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/object/clsmaterial.h"
#include "sceneobj/object/clsmeshobj.h"
#include "sceneobj/object/clsprimitive.h"

namespace {

constexpr int kSize = 64;

class MeshDrawGLTest : public glfixture::GLSceneTest {
protected:
    void BeforeGlobals() override { controller->mSettingsDir = dir.Root(); }
    void SetUp() override {
        GLSceneTest::SetUp();
        ASSERT_TRUE(target.MakeFBO(true, false));
        // A square of side 4 facing the viewer, in two materials: left half
        // "red" from the library, right half "blue".
        ASSERT_TRUE(testutil::WriteFile(dir.Path("sq.mtl"), "newmtl red\nKd 1 0 0\nnewmtl blue\nKd 0 0 1\n"));
        ASSERT_TRUE(testutil::WriteFile(dir.Path("sq.obj"), "mtllib sq.mtl\n"
                                                            "v -2 -2 0\nv 0 -2 0\nv 0 2 0\nv -2 2 0\n"
                                                            "v 2 -2 0\nv 2 2 0\n"
                                                            "usemtl red\nf 1 2 3 4\n"
                                                            "usemtl blue\nf 2 5 6 3\n"));
    }
    MeshObj_cls* AddMesh(const std::string& file) {
        auto o = std::make_unique<MeshObj_cls>(&gSceneObjCtrl->mRoot, "Mesh");
        o->FindParamGroup("Position", "")->SetInitialValues(0, 0, 0, 0);
        o->mPath.SetValue(dir.Path(file));
        return gSceneObjCtrl->mRoot.AppendChild(std::move(o));
    }
    std::vector<unsigned char> Render() {
        glClearColor(0, 0, 0, 0);
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        std::vector<unsigned char> px = glfixture::RenderAndRead(target, [&] {
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glOrtho(-4, 4, -4, 4, 1, 30);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glTranslated(0, 0, -10);
            glEnable(GL_DEPTH_TEST);
            // A white light from the viewer, no ambient or highlight: colours show as they are.
            SetDefaultLight(0.0f);
            int lightCounter = GL_LIGHT0;
            DrawPass pass;
            pass.lightCounter = &lightCounter;
            ViewState view;
            view.position[2] = 10;
            gSceneObjCtrl->GLDraw(pass, view, view, table);
        });
        glPopAttrib();
        return px;
    }
    // The pixel at world (x, y) of the -4..4 view.
    static std::vector<int> At(const std::vector<unsigned char>& px, double x, double y) {
        const int ix = static_cast<int>((x + 4) / 8 * kSize), iy = static_cast<int>((y + 4) / 8 * kSize);
        const unsigned char* p = &px[(static_cast<size_t>(iy) * kSize + ix) * 4];
        return {p[0], p[1], p[2]};
    }

    testutil::TempDir dir;
    GLFrameBuffer target{kSize, kSize, nullptr, ""};
    PickNameTable table;
};

TEST_F(MeshDrawGLTest, DrawsTheMaterialColourOrTheFilesColours) {
    MeshObj_cls* mesh = AddMesh("sq.obj");
    Material_cls& m = mesh->GetSurfaceMaterial();
    m.FindParamGroup("Diffuse")->SetInitialValues(0, 1, 0, 0);
    m.FindParamGroup("Ambient")->SetInitialValues(0, 0, 0, 0);
    m.FindParamGroup("Specular")->SetInitialValues(0, 0, 0, 0);
    struct Case {
        const char* useMaterial;
        const char* shaderType;
        std::vector<int> left, right; // expected colour, each channel within 8
    } const cases[] = {
        {"0", "2", {0, 255, 0}, {0, 255, 0}}, // the object's material everywhere
        {"0", "0", {0, 255, 0}, {0, 255, 0}}, // the same without a program
        {"1", "2", {255, 0, 0}, {0, 0, 255}}, // "Kd" of each group
        {"1", "0", {255, 0, 0}, {0, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("UseMaterial=") + c.useMaterial + " ShaderType=" + c.shaderType);
        mesh->mUseMaterial.SetValue(c.useMaterial);
        m.mShaderType.SetValue(c.shaderType);
        const auto px = Render();
        const auto left = At(px, -1, 0), right = At(px, 1, 0), outside = At(px, 3, 3);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(left[static_cast<size_t>(k)], c.left[static_cast<size_t>(k)], 8) << "channel " << k;
            EXPECT_NEAR(right[static_cast<size_t>(k)], c.right[static_cast<size_t>(k)], 8) << "channel " << k;
            EXPECT_EQ(outside[static_cast<size_t>(k)], 0);
        }
    }
    // Drawn once, uploaded once: two triangle chunks would show in the info.
    EXPECT_EQ(mesh->GetInfoText(), "Vertex Number:6\nFace Number:4\nMatreial Number:2\nVBO Num:1\n12\n");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The source tree, from this file's own path.
std::string SourceRoot() {
    wxFileName here(wxString::FromUTF8(__FILE__));
    here.RemoveLastDir(); // gui
    here.RemoveLastDir(); // tests
    return here.GetPath().utf8_string();
}

// The example's cube, scaled to the size of a primitive box and turned the
// same way, looks as the box does: opaque, the same faces in front, each
// shaded as one flat side. The cube shows as the project shows it, in the
// colours of its own material file; the box is given that material.
TEST_F(MeshDrawGLTest, TheExampleCubeLooksAsAPrimitiveBoxOfTheSameSize) {
    const std::string command =
        "python3 '" + SourceRoot() + "/examples/make_example.py' '" + dir.Path("example") + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const auto place = [](SceneObj_cls& o, double scale) {
        o.FindParamGroup("Position", "")->SetInitialValues(0, 0, 0, 0);
        o.FindParamGroup("RotationEuler", "")->SetInitialValues(35, 20, 40, 0);
        o.FindParamGroup("Scale", "")->SetInitialValues(scale, scale, scale, 0);
    };
    MeshObj_cls* mesh = AddMesh("example/cube.obj");
    ASSERT_EQ(mesh->mUseMaterial.GetInt(), 1);
    place(*mesh, 4.0); // the file's cube is 1 wide
    const std::vector<unsigned char> meshPx = Render();
    gSceneObjCtrl->mRoot.DeleteChildren();
    auto box = std::make_unique<Primitive_cls>(&gSceneObjCtrl->mRoot, "Box", "Box");
    place(*box, 2.0); // the box spans -1..1
    // "Ka", "Kd" and "Ks" of the example's cube.mtl, which is opaque.
    Material_cls& m = box->GetSurfaceMaterial();
    m.FindParamGroup("Ambient")->SetInitialValues(0.2, 0.2, 0.2, 0);
    m.FindParamGroup("Diffuse")->SetInitialValues(0.9, 0.8, 0.7, 0);
    m.FindParamGroup("Specular")->SetInitialValues(0, 0, 0, 0);
    gSceneObjCtrl->mRoot.AppendChild(std::move(box));
    const std::vector<unsigned char> boxPx = Render();

    int covered = 0, differing = 0;
    for (size_t i = 0; i < boxPx.size(); i += 4) {
        if (boxPx[i] || boxPx[i + 1] || boxPx[i + 2]) ++covered;
        int d = 0;
        for (size_t k = 0; k < 3; ++k)
            d = std::max(d, std::abs(static_cast<int>(boxPx[i + k]) - static_cast<int>(meshPx[i + k])));
        if (d > 12) ++differing;
    }
    EXPECT_GT(covered, kSize * kSize / 8);
    // Edge pixels may fall either way.
    EXPECT_LT(differing, kSize);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(MeshDrawGLTest, NothingIsDrawnForNoneOrAMissingFile) {
    MeshObj_cls* mesh = AddMesh("sq.obj");
    mesh->mPath.SetValue("None");
    auto lit = [](const std::vector<unsigned char>& px) {
        int n = 0;
        for (size_t i = 0; i < px.size(); i += 4)
            n += px[i] > 8 || px[i + 1] > 8 || px[i + 2] > 8;
        return n;
    };
    EXPECT_EQ(lit(Render()), 0);
    mesh->mPath.SetValue(dir.Path("absent.obj"));
    EXPECT_EQ(lit(Render()), 0);
    // The file appears later: the next draw shows it.
    ASSERT_TRUE(testutil::WriteFile(dir.Path("absent.obj"), "v -1 -1 0\nv 1 -1 0\nv 0 1 0\nf 1 2 3\n"));
    EXPECT_GT(lit(Render()), 60); // about 128 pixels
    EXPECT_EQ(mesh->GetInfoText(), "Vertex Number:3\nFace Number:1\nMatreial Number:1\nVBO Num:1\n3\n");
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
