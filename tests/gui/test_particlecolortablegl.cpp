// The particle object's material colour table reaches its GL texture: one
// block of four rows of 255 half-float texels per material, uploaded again
// when the table changes, and read back exactly as the frame holds it.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/clsmaincontroller.h"
#include "common/glfixture.h"
#include "common/particlefiles.h"
#include "common/tempdir.h"
#include "misc/clsglobalobjects.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "simdata/clsparticleformat.h"
#include "simdata/clsparticleformatdesc.h"
#include "simdata/clsparticleforrender.h"

namespace {

// Each test runs against its own controller, global objects and scene. SetUp builds the controller
// before the globals, and TearDown undoes this in reverse.
class ParticleColorTableGLTest : public glfixture::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        controller = std::make_unique<MainController>();
        // Set before the globals are created, so that settings are looked up in a temporary
        // directory from the start.
        controller->mSettingsDir = settingsDir.Root();
        CreateGlobalObjects();
        gSceneObjCtrl->mRoot.DeleteChildren();
        // Three frames, one for each file that WriteSeries writes.
        gTimeCtrl->mFrameMax.SetValue("3");
        gTimeCtrl->mSubFrameMax.SetValue("1");
    }
    void TearDown() override {
        // Must come before DeleteGlobalObjects, as the scene root is reached through a global.
        gSceneObjCtrl->mRoot.DeleteChildren();
        DeleteGlobalObjects();
        controller.reset();
    }
    // Writes c_0000.dat to c_0002.dat with 30 particles each and returns the first path, which
    // stands for the series.
    std::string WriteSeries() {
        ParticleFormat_cls format(nullptr, "F");
        ParticleFormatDesc_cls desc;
        desc.Assign(format, false);
        for (int s = 0; s < 3; ++s) {
            char name[32];
            std::snprintf(name, sizeof name, "c_%04d.dat", s);
            EXPECT_TRUE(testutil::WriteFile(
                dir.Path(name), testutil::BinaryParticleFile(desc, testutil::RandomParticles(30, s))));
        }
        return dir.Path("c_0000.dat");
    }
    // The texture's size and texels as GL holds them.
    static std::vector<uint16_t> ReadTexture(uint32_t texture, int& width, int& height) {
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        // Sized from what GL reports, four halves per texel: one material gives 255 x 4 x 4 = 4080
        // values.
        std::vector<uint16_t> texels(static_cast<size_t>(width) * height * 4);
        // No padding between rows, so the read fills the vector exactly at any width.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_HALF_FLOAT, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return texels;
    }

    // Reset in TearDown, while the temporary directories below still exist.
    std::unique_ptr<MainController> controller;
    testutil::TempDir settingsDir;
    testutil::TempDir dir;
};

TEST_F(ParticleColorTableGLTest, TableIsUploadedAndReplacedWhenMaterialsChange) {
    ParentObj_cls* root = &gSceneObjCtrl->mRoot;
    auto* p =
        static_cast<Particle_cls*>(root->AppendChild(SceneObjFactory::Create("Particle_cls", root, "", "P")));
    p->mPath.SetValue(WriteSeries());
    const double diffuse[] = {0.0, 0.25, 0.5, 0.75, 0};
    p->FindParamGroup("Material.0", "Diffuse")->LoadKeyTable(1, diffuse);

    // Four rows per material: one material gives 4, and adding a second in the next frame gives 8.
    const struct {
        int frame;
        bool addMaterial;
        int rows;
    } steps[] = {{0, false, 4}, {1, true, 8}};
    for (const auto& s : steps) {
        if (s.addMaterial) {
            ASSERT_TRUE(p->AddMaterialParticle("Second"));
        }
        gTimeCtrl->mFrameCurrent.SetValue(wxString::Format("%d", s.frame));
        root->ClearDrawnFlags();
        p->PrepareDraw(0, 0, 1);
        const ParticleForRender_cls& frame = p->GetCurrentFrame();
        // Stops here without a texture, as ReadTexture would otherwise query the default texture
        // 0.
        ASSERT_NE(frame.mColorTexture, 0u) << s.frame;
        // Equal versions mean that the latest table is the one sent.
        EXPECT_EQ(frame.mColorTableUploaded, frame.mColorTableVersion);
        int width = 0, height = 0;
        const std::vector<uint16_t> texels = ReadTexture(frame.mColorTexture, width, height);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(width, 255);
        EXPECT_EQ(height, s.rows);
        ASSERT_EQ(texels.size(), frame.mpColorTableHalf.size()) << s.frame;
        // Both sides are half floats, so no conversion rounds and exact equality holds.
        EXPECT_TRUE(texels == frame.mpColorTableHalf) << s.frame;
        // Set by hand because the test only prepares the draw; the next step clears it again
        // through ClearDrawnFlags.
        p->mDrawn = 1;
    }
}

} // namespace
