// The mesh object without GL: when it reads its file, what it tells the
// application, and its settings and material through the project text.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <wx/filefn.h>

#include "common/wxstringprint.h"
#include "common/globalsfixture.h"
#include "common/logcapture.h"
#include "common/objfixtures.h"
#include "common/tempdir.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"
#include "fileio/clsprojectwriter.h"
#include "param/clsparamgroup.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/object/clsmaterial.h"
#include "sceneobj/object/clsmeshobj.h"

namespace {

// Builds mesh objects under the global scene root and checks them without a GL context. The
// fixture writes a one-triangle file and a cube with its material into a temporary directory. The
// tests then set a path and call UpdateMesh, which is the step that reads the file, and compare
// the loaded path, the mesh data, the log and the remembered last file. The last test sends the
// settings through project text and back. The scene and the undo history are global, so SetUp
// empties both before each test.
class MeshObjTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        gSceneObjCtrl->Clear();
        gUndoHistory->Clear();
        // The first vertex has three different coordinates, so a changed axis order shows in
        // positions[0] to positions[2].
        ASSERT_TRUE(testutil::WriteFile(dir.Path("tri.obj"), "v 1 2 3\nv 0 0 0\nv 0 0 1\nf 1 2 3\n"));
        ASSERT_TRUE(testutil::WriteFile(dir.Path("cube.obj"), testutil::CubeObj("cube.mtl")));
        ASSERT_TRUE(testutil::WriteFile(dir.Path("cube.mtl"), testutil::CubeMtl()));
    }
    // The root owns the new object; the returned pointer is good until the scene is cleared.
    MeshObj_cls* AddMesh(const wxString& name) {
        return gSceneObjCtrl->mRoot.AppendChild(std::make_unique<MeshObj_cls>(&gSceneObjCtrl->mRoot, name));
    }
    testutil::TempDir dir;
};

TEST_F(MeshObjTest, ReadsItsFileOnlyWhenThePathChangesOrOnReload) {
    ASSERT_TRUE(SceneObjFactory::IsRegistered("MeshObj_cls"));
    MeshObj_cls* mesh = AddMesh("Tri");
    EXPECT_EQ(mesh->mPath.GetValue(), "None");
    mesh->UpdateMesh();
    EXPECT_TRUE(mesh->GetLoadedPath().empty());

    // A path that names nothing yet is tried again later.
    mesh->mPath.SetValue(dir.Path("later.obj"));
    mesh->UpdateMesh();
    EXPECT_TRUE(mesh->GetLoadedPath().empty());

    mesh->mPath.SetValue(dir.Path("tri.obj"));
    mesh->UpdateMesh();
    EXPECT_EQ(mesh->GetLoadedPath(), wxString(dir.Path("tri.obj")));
    EXPECT_EQ(controller->FindItemByKey("LastFileMESH=")->GetValue(), wxString(dir.Path("tri.obj")));
    EXPECT_EQ(mesh->GetMesh().positions[0], 1);

    // The axis order alone keeps the mesh; Reload reads it with the new one.
    mesh->mWavefrontCoord.SetValue("1");
    // 42 stands nowhere in tri.obj, so finding it after UpdateMesh proves that the file was not
    // read again.
    mesh->GetMesh().positions[0] = 42;
    mesh->UpdateMesh();
    EXPECT_EQ(mesh->GetMesh().positions[0], 42);
    mesh->Reload();
    mesh->UpdateMesh();
    // With order "1" the file's vertex (1, 2, 3) starts with its y, 2, and ends with its x, 1.
    EXPECT_EQ(mesh->GetMesh().positions[0], 2);
    EXPECT_EQ(mesh->GetMesh().positions[2], 1);

    // Inside tests through the object, as the boolean operations use it.
    mesh->mPath.SetValue(dir.Path("cube.obj"));
    mesh->mWavefrontCoord.SetValue("0");
    mesh->UpdateMesh();
    WavefrontMesh& m = mesh->GetMesh();
    m.BuildQuadtree();
    // Contains gets a scratch array with one entry per welded vertex, together with its length.
    std::vector<int32_t> flags(static_cast<size_t>(m.GetWeldedCount()));
    EXPECT_TRUE(m.Contains(0.3f, 0.6f, 0.2f, static_cast<int>(flags.size()), flags.data()));
    EXPECT_FALSE(m.Contains(0.3f, 0.6f, 1.2f, static_cast<int>(flags.size()), flags.data()));
    // The information page before any upload: no index buffers yet.
    EXPECT_EQ(mesh->GetInfoText(), "Vertex Number:24\nFace Number:12\nMatreial Number:2\nVBO Num:0\n");
}

TEST_F(MeshObjTest, APathThatIsNoRegularFileIsReportedOnceAndNotRetried) {
    ASSERT_TRUE(wxMkdir(dir.Path("folder.obj")));
    // Opening a FIFO for reading normally blocks until a writer comes, and here none does, so a
    // plain open would hang the test.
    ASSERT_EQ(::mkfifo(dir.Path("fifo.obj").c_str(), 0600), 0);
    struct Case {
        const char* name;
        const char* why;
        bool triedAgain;
    };
    const Case cases[] = {
        {"folder.obj", "it is a folder, not a regular file", false},
        {"fifo.obj", "it is a FIFO, not a regular file", false},
        {"missing.obj", "not found; it is looked for again at each draw", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round first loads the triangle, so that a kept mesh (1 triangle) can be told from a
        // dropped one (0) and from the cube (12).
        MeshObj_cls* mesh = AddMesh("Tri");
        mesh->mPath.SetValue(dir.Path("tri.obj"));
        mesh->UpdateMesh();
        ASSERT_EQ(mesh->GetMesh().GetTriangleCount(), 1);
        // The capture starts after the good load, so messages from that load are not counted.
        testutil::LogCapture log;
        const std::string path = dir.Path(c.name);
        mesh->mPath.SetValue(path);
        // Three draws with the same bad path must give one message, not three.
        for (int draw = 0; draw < 3; ++draw)
            mesh->UpdateMesh();
        EXPECT_EQ(log.Count(path), 1);
        EXPECT_TRUE(log.Contains(c.why)) << (log.messages.empty() ? "" : log.messages[0]);
        if (c.triedAgain) {
            // The mesh of the last file stays until the named one appears.
            EXPECT_EQ(mesh->GetLoadedPath(), wxString(dir.Path("tri.obj")));
            // The path setting is not touched again: the file appearing under the same name is
            // enough for the next UpdateMesh to load it.
            ASSERT_TRUE(testutil::WriteFile(path, testutil::CubeObj("cube.mtl")));
            mesh->UpdateMesh();
            EXPECT_EQ(mesh->GetMesh().GetTriangleCount(), 12);
        } else {
            // A rejected path still counts as the loaded one, and the old triangle is gone.
            EXPECT_EQ(mesh->GetLoadedPath(), wxString(path));
            EXPECT_EQ(mesh->GetMesh().GetTriangleCount(), 0);
            // Never the last used mesh file.
            EXPECT_EQ(controller->FindItemByKey("LastFileMESH=")->GetValue(), wxString(dir.Path("tri.obj")));
        }
        EXPECT_EQ(log.Count(path), 1);
    }
}

// Crate carries changed settings and Plain keeps its defaults, which shows that reading one object
// does not spill into the other.
TEST_F(MeshObjTest, SettingsAndMaterialSurviveProjectWriteAndRead) {
    MeshObj_cls* mesh = AddMesh("Crate");
    mesh->mPath.SetValue(dir.Path("cube.obj"));
    mesh->mUseMaterial.SetValue("0");
    mesh->mCastShadow.SetValue("0");
    mesh->mXRay.SetValue("1");
    mesh->mWavefrontCoord.SetValue("4");
    mesh->mWavefrontUseEmit.SetValue("0");
    Material_cls& m = mesh->GetSurfaceMaterial();
    m.FindParamGroup("Diffuse")->SetInitialValues(0.25, 0.5, 0.75, 0);
    m.mOption.mWireframe.SetValue("1");
    AddMesh("Plain");

    const wxString first = BuildProjectText();
    for (const char* line : {"Path=", "UseMaterial=0\n", "CastShadow=0\n", "XRay=1\n", "WavefrontCoord=4\n",
                             "WavefrontUseEmit=0\n", "ConfItemList::Begin::SceneObj::Crate::Material\n",
                             "ReadMaterial::Begin\n", "Wireframe=1\n", "MeshObj_cls"})
        EXPECT_NE(first.Find(line), wxNOT_FOUND) << line;

    // Clearing the scene destroys both objects, so mesh and m must not be used from here on.
    gSceneObjCtrl->Clear();
    ProjectReader_cls::ParseText(first);
    // Writing the scene again and comparing the whole text also covers settings that are not
    // looked up one by one below.
    EXPECT_TRUE(BuildProjectText() == first);
    auto* read = static_cast<MeshObj_cls*>(gSceneObjCtrl->mRoot.FindByName("Crate"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->mPath.GetValue(), wxString(dir.Path("cube.obj")));
    EXPECT_EQ(read->mWavefrontCoord.GetValue(), "4");
    EXPECT_DOUBLE_EQ(read->GetSurfaceMaterial().GetColour("Diffuse")[2], 0.75);
    auto* plain = static_cast<MeshObj_cls*>(gSceneObjCtrl->mRoot.FindByName("Plain"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->mPath.GetValue(), "None");
    EXPECT_EQ(plain->mUseMaterial.GetValue(), "1");
}

} // namespace
