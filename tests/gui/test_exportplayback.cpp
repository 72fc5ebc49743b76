// The export playback as the program runs it: the real scene draw writes the
// exporting object's files and the playback step moves on once the frame is
// written. A volume shown through another still writes its own data; an
// exporting object that is not drawn ends the run with a message instead of
// keeping it waiting; and a file name without a number writes the frame on
// show once and leaves the time there.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/stopwatch.h>

#include "common/blobscene.h"
#include "common/df3bytes.h"
#include "common/glfixture.h"
#include "common/glreadback.h"
#include "common/glscenefixture.h"
#include "common/heldbuilds.h"
#include "common/particlefiles.h"
#include "common/tempdir.h"
#include "common/usermessages.h"
#include "core/clscommandids.h"
#include "mygl/clsglframebuffer.h"
#include "mygl/clspicknametable.h"
#include "mygl/clsviewstate.h"
#include "panel/clsisosurfacepanel.h"
#include "panel/clsparticlepanel.h"
#include "panel/clsvolumeboxpanel.h"
#include "param/clsattribute.h"
#include "param/clstimectrl.h"
#include "sceneobj/clsdrawpass.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsisosurface.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "sceneobj/dataviewer/clsvolumebox.h"
#include "simdata/clsparticleformatdesc.h"

namespace {

// Enough idle passes for a run of a few frames; a run still playing after
// them waits for a frame that never comes.
constexpr int kPasses = 40;

class ExportPlaybackTest : public glfixture::GLSceneTest {
protected:
    void SetUp() override {
        GLSceneTest::SetUp();
        openFailures = testutil::RecordOpenFailures([](const wxString&, const wxString&) {});
        warnings = std::make_unique<testutil::UserMessages>();
        warnings->takes = [](UserMessage::Kind kind, const wxString&, const wxString&) {
            return kind == UserMessage::Kind::Warning;
        };
        gTimeCtrl->mFrameMax.SetValue("20");
        gTimeCtrl->mSubFrameMax.SetValue("1");
        gTimeCtrl->mWAMin.SetValue("0");
        gTimeCtrl->mWAMax.SetValue("3");
        gTimeCtrl->mFrameCurrent.SetValue("0");
    }
    void TearDown() override {
        testutil::HeldBuilds::Get().Set(true);
        Isosurface_cls::SetBuildHook(nullptr);
        if (gTimeCtrl->IsPlaying()) gTimeCtrl->StopPlay();
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        warnings.reset();
        openFailures.reset();
        GLSceneTest::TearDown();
    }

    // An 8^3 volume box of one value throughout.
    VolumeBox_cls* AddVolume(const wxString& name) {
        const std::string path = dir.Path(std::string(name.utf8_str()) + ".df3");
        EXPECT_TRUE(testutil::WriteFile(path, testutil::Df3Bytes(8, 8, 8, 1, [](int64_t) { return 100; })));
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        auto* v = static_cast<VolumeBox_cls*>(
            root->AppendChild(SceneObjFactory::Create("VolumeBox_cls", root, "ANY", name)));
        v->mPath.SetValue(path);
        v->mDataSequence.SetValue("0");
        return v;
    }
    // A particle object over two steps of a few particles.
    Particle_cls* AddParticles(const wxString& name) {
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        auto* p = static_cast<Particle_cls*>(
            root->AppendChild(SceneObjFactory::Create("Particle_cls", root, "ANY", name)));
        ParticleFormatDesc_cls desc;
        desc.Assign(p->GetFormat(), false);
        const testutil::ParticleData d = testutil::RandomParticles(16, 3);
        for (int s = 0; s < 2; ++s) {
            char file[64];
            std::snprintf(file, sizeof file, "dots_%04d.dat", s);
            EXPECT_TRUE(testutil::WriteFile(dir.Path(file), testutil::BinaryParticleFile(desc, d)));
        }
        p->mPath.SetValue(dir.Path("dots_0000.dat"));
        return p;
    }
    // One drawing of the scene by a view that shows data.
    static void DrawScene() {
        GLFrameBuffer target(32, 32, nullptr, "");
        ASSERT_TRUE(target.MakeFBO(true, false));
        glfixture::RenderAndRead(target, [] {
            glfixture::LookDownZ();
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glfixture::DrawSceneLookingDown();
        });
    }
    // The idle loop of an export run: each pass draws the frame on show and
    // takes one playback step. True when the run ended within the passes.
    static bool RunPlayback() {
        for (int pass = 0; pass < kPasses && gTimeCtrl->IsPlaying(); ++pass) {
            DrawScene();
            gTimeCtrl->PlayStep();
        }
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        return !gTimeCtrl->IsPlaying();
    }
    int Frame() const { return static_cast<int>(gTimeCtrl->mFrameCurrent.GetInt()); }
    std::vector<wxString> Told() const {
        std::vector<wxString> texts;
        for (const auto& t : warnings->told)
            texts.push_back(t.text);
        return texts;
    }

    testutil::TempDir dir;
    std::unique_ptr<testutil::UserMessages> openFailures;
    std::unique_ptr<testutil::UserMessages> warnings;
};

// A volume nested in another is drawn through its host, not by its own
// draw, yet its export writes its own data for every frame and the run ends
// at the end of the work area.
TEST_F(ExportPlaybackTest, AVolumeShownThroughAnotherExportsEveryFrame) {
    VolumeBox_cls* host = AddVolume("Host");
    VolumeBox_cls* target = AddVolume("T");
    host->AddModifier("NestedVolume_cls", "NestedVolume");
    Attribute_cls* link = host->FindAttributeByName("NestedVolume", 0);
    ASSERT_NE(link, nullptr);
    link->FindItem("Target=")->SetValue("T");
    target->mPathExporter.SetValue(dir.Path("t_0000.df3"));
    VolumeBoxPage page(*target);
    ASSERT_TRUE(page.RunPageCommand(CommandId::kExport));
    ASSERT_TRUE(gTimeCtrl->IsPlaying());
    EXPECT_TRUE(RunPlayback()) << "the run waits at frame " << Frame();
    EXPECT_EQ(Frame(), 3);
    for (const char* file : {"t_0000.df3", "t_0001.df3", "t_0002.df3"})
        EXPECT_TRUE(wxFileName::FileExists(dir.Path(file))) << file;
    EXPECT_TRUE(Told().empty()) << Told().front();
}

// An exporting object that no view draws (hidden in the outliner) writes
// nothing: the run ends at once with a message that names it, instead of
// waiting for ever, and the time stays on the frame it reached.
TEST_F(ExportPlaybackTest, AnExportingObjectThatIsNotDrawnEndsTheRunAndIsNamed) {
    struct Case {
        const char* what;
        bool particle;
    };
    for (const Case& c : {Case{"a hidden volume box", false}, Case{"a hidden particle object", true}}) {
        SCOPED_TRACE(c.what);
        gSceneObjCtrl->mRoot.DeleteChildren();
        warnings->told.clear();
        gTimeCtrl->mFrameCurrent.SetValue("0");
        SceneObj_cls* object = nullptr;
        std::unique_ptr<ParticlePage> particlePage;
        std::unique_ptr<VolumeBoxPage> volumePage;
        if (c.particle) {
            Particle_cls* p = AddParticles("Hidden");
            p->mPathExporter.SetValue(dir.Path("p_0000.raw"));
            particlePage = std::make_unique<ParticlePage>(*p);
            object = p;
        } else {
            VolumeBox_cls* v = AddVolume("Hidden");
            v->mPathExporter.SetValue(dir.Path("v_0000.df3"));
            volumePage = std::make_unique<VolumeBoxPage>(*v);
            object = v;
        }
        object->mVisible.SetValue("0");
        if (particlePage)
            particlePage->PressExport();
        else
            volumePage->PressExport();
        ASSERT_TRUE(gTimeCtrl->IsPlaying());
        EXPECT_TRUE(RunPlayback()) << "the run waits at frame " << Frame();
        EXPECT_EQ(Frame(), 0);
        EXPECT_FALSE(gTimeCtrl->mExportMode);
        EXPECT_FALSE(object->GetExporter()->mRunning);
        ASSERT_EQ(Told().size(), 1u);
        EXPECT_EQ(Told()[0],
                  "\"Hidden\" is not drawn (it is hidden, or merged into another object), so it writes "
                  "no file.\nThe export is stopped.");
        EXPECT_FALSE(wxFileName::FileExists(dir.Path(c.particle ? "p_0000.raw" : "v_0000.df3")));
    }
}

// An isosurface whose surface is still being built on its worker has met
// its frame: the run waits for the surface, neither stopped nor moved on,
// and writes it once it is there.
TEST_F(ExportPlaybackTest, AnIsosurfaceStillBeingBuiltKeepsTheRunWaiting) {
    const testutil::BlobScene scene = testutil::AddBlobAndIsosurface(dir.Path("blob.df3"));
    ASSERT_NE(scene.iso, nullptr);
    scene.iso->mVolumeLink.SetValue("Blob");
    scene.iso->mPathExporter.SetValue(dir.Path("iso_0000.obj"));
    gTimeCtrl->mWAMax.SetValue("1");
    testutil::HeldBuilds& gate = testutil::HeldBuilds::Get();
    gate.Set(false);
    Isosurface_cls::SetBuildHook(&testutil::HeldBuilds::Hold);
    IsosurfacePage page(*scene.iso);
    page.PressExport();
    ASSERT_TRUE(gTimeCtrl->IsPlaying());
    DrawScene();
    ASSERT_TRUE(gate.WaitForArrival()) << "no build started";
    for (int pass = 0; pass < 5; ++pass) {
        DrawScene();
        gTimeCtrl->PlayStep();
    }
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    EXPECT_TRUE(gTimeCtrl->IsPlaying()) << "the run was stopped while its surface was being built";
    EXPECT_EQ(Frame(), 0);
    EXPECT_TRUE(Told().empty()) << Told().front();

    gate.Set(true);
    // A generous watchdog only ends a hung run; the loop ends when the run does.
    wxStopWatch watchdog;
    while (gTimeCtrl->IsPlaying() && watchdog.Time() < 60000) {
        DrawScene();
        gTimeCtrl->PlayStep();
    }
    EXPECT_FALSE(gTimeCtrl->IsPlaying());
    EXPECT_EQ(Frame(), 1);
    EXPECT_TRUE(wxFileName::FileExists(dir.Path("iso_0000.obj")));
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    EXPECT_TRUE(Told().empty()) << Told().front();
}

// "Export" with a file name without a number writes the frame on show into
// that one file and stops there: the time stays where it was, also outside
// the work area, and nothing else is said. A second press finds the file and
// keeps it. A numbered name plays the work area from its start.
TEST_F(ExportPlaybackTest, AFileNameWithoutANumberWritesTheFrameOnShowAndKeepsTheTime) {
    gTimeCtrl->mWAMin.SetValue("5");
    gTimeCtrl->mWAMax.SetValue("5");
    Particle_cls* p = AddParticles("Dots");
    ParticlePage page(*p);
    struct Case {
        const char* what;
        const char* pattern;
        int frameBefore, frameAfter;
        const char* written;
    };
    const Case cases[] = {
        {"a name without digits", "snap.raw", 12, 12, "snap.raw"},
        {"a name without digits, inside the work area", "inside.raw", 5, 5, "inside.raw"},
        {"a numbered name", "x_0000.raw", 12, 5, "x_0005.raw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        warnings->told.clear();
        gTimeCtrl->mFrameCurrent.SetValue(wxString::Format("%d", c.frameBefore));
        p->mPathExporter.SetValue(dir.Path(c.pattern));
        page.PressExport();
        EXPECT_TRUE(RunPlayback()) << "the run waits at frame " << Frame();
        EXPECT_EQ(Frame(), c.frameAfter);
        EXPECT_TRUE(wxFileName::FileExists(dir.Path(c.written))) << c.written;
        EXPECT_TRUE(Told().empty()) << Told().front();
        p->mRunning = false; // as the page's refresh after the run
    }

    // Again onto the file written: it is kept, and the time stays.
    const std::string kept = dir.Path("snap.raw");
    const std::string before = testutil::ReadFile(kept);
    ASSERT_FALSE(before.empty());
    p->mPathExporter.SetValue(kept);
    gTimeCtrl->mFrameCurrent.SetValue("12");
    page.PressExport();
    EXPECT_TRUE(RunPlayback());
    EXPECT_EQ(Frame(), 12);
    ASSERT_EQ(Told().size(), 1u);
    EXPECT_EQ(Told()[0], "A file with same name exists.\nOverwrite is forbidden for safety.");
    EXPECT_EQ(testutil::ReadFile(kept), before);
}

} // namespace
