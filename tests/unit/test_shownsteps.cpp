// Steps a frame shows are held to the memory limit like everything else, for
// every kind of data object: of three objects under a limit that holds two,
// the first two the scene draws are shown and the third is refused with one
// record naming it; drawn again, nothing changes and nothing more is told;
// the room of a deleted object goes to the refused one; and the account never
// passes the limit.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/clspreference.h"
#include "common/globalsfixture.h"
#include "common/logcapture.h"
#include "common/particlefiles.h"
#include "common/tempdir.h"
#include "common/volumefiles.h"
#include "core/clsmemoryaccount.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "sceneobj/dataviewer/clsstreamline.h"
#include "sceneobj/dataviewer/clsvolumebox.h"
#include "simdata/clsparticleformat.h"
#include "simdata/clsparticleformatdesc.h"
#include "simdata/clsparticleforrender.h"
#include "simdata/clsstreamlineforrender.h"
#include "simdata/clsvolumeforrender.h"

namespace {

class ShownStepsTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        gSceneObjCtrl->mRoot.DeleteChildren();
        gPreference->mPrefetchLength.SetValue("0");
        gTimeCtrl->mFrameMax.SetValue("10");
        gTimeCtrl->mFrameCurrent.SetValue("0");
    }
    void TearDown() override {
        MemoryAccount::SetLimitForTesting(-1);
        gSceneObjCtrl->mRoot.DeleteChildren();
        GlobalsFixture::TearDown();
    }
};

// One kind of data object: how a file for it is written, how the object is
// made for it, prepared as a draw of the scene prepares it, and whether its
// frame shows anything.
struct Kind {
    const char* name;
    const char* className;
    std::function<std::string(testutil::TempDir&, int)> write;
    std::function<void(SceneObj_cls&)> prepare;
    std::function<bool(SceneObj_cls&)> shows;
};

std::vector<Kind> Kinds() {
    return {
        {"volume box", "VolumeBox_cls",
         [](testutil::TempDir& dir, int k) {
             const std::string path = dir.Path("v" + std::to_string(k) + ".df3");
             EXPECT_TRUE(
                 testutil::WriteFile(path, testutil::Df3Bytes(48, 48, 48, 1, [](int64_t) { return 9; })));
             return path;
         },
         [](SceneObj_cls& o) { static_cast<VolumeBox_cls&>(o).PrepareDraw(0, 0, true); },
         [](SceneObj_cls& o) { return static_cast<VolumeBox_cls&>(o).GetCurrentRecord().HasVoxels(); }},
        {"particle", "Particle_cls",
         [](testutil::TempDir& dir, int k) {
             ParticleFormat_cls format(nullptr, "F");
             ParticleFormatDesc_cls desc;
             desc.Assign(format, false);
             const std::string path = dir.Path("p" + std::to_string(k) + ".dat");
             EXPECT_TRUE(testutil::WriteFile(
                 path, testutil::BinaryParticleFile(desc, testutil::RandomParticles(20000, unsigned(k)))));
             return path;
         },
         [](SceneObj_cls& o) {
             auto& p = static_cast<Particle_cls&>(o);
             p.PrepareDraw(0, 0, 1);
             p.WaitForPrepareNext();
         },
         [](SceneObj_cls& o) { return static_cast<Particle_cls&>(o).GetCurrentFrame().mNum > 0; }},
        {"streamline", "Streamline_cls",
         [](testutil::TempDir& dir, int k) {
             std::string text;
             for (int i = 0; i < 20000; ++i)
                 text += std::to_string(i % 50) + " " + std::to_string(k) + " 0 0 " + std::to_string(i / 50) +
                         "\n";
             const std::string path = dir.Path("s" + std::to_string(k) + ".txt");
             EXPECT_TRUE(testutil::WriteFile(path, text));
             return path;
         },
         [](SceneObj_cls& o) { static_cast<Streamline_cls&>(o).PrepareDraw(0, 0); },
         [](SceneObj_cls& o) { return static_cast<Streamline_cls&>(o).GetRenderSet().vertexCount > 0; }},
    };
}

SceneObj_cls* Add(const Kind& kind, const wxString& name, const std::string& path) {
    ParentObj_cls* root = &gSceneObjCtrl->mRoot;
    auto* o = root->AppendChild(SceneObjFactory::Create(kind.className, root, "ANY", name));
    if (!o) return nullptr;
    o->FindItem("Path=")->SetValue(path);
    o->FindItem("DataSequence=")->SetValue("0");
    return o;
}

// One draw of the scene: the given objects prepared in order.
void DrawScene(const Kind& kind, const std::vector<SceneObj_cls*>& objects) {
    ParentObj_cls& root = gSceneObjCtrl->mRoot;
    root.ClearDrawnFlags();
    root.ResetDrawFlags();
    root.FlagLinkedTargets();
    for (SceneObj_cls* o : objects) {
        kind.prepare(*o);
        o->mDrawn = 1;
    }
}

TEST_F(ShownStepsTest, OfThreeObjectsUnderALimitThatHoldsTwoTheFirstTwoDrawnAreShown) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        testutil::TempDir dir;
        std::vector<std::string> paths;
        for (int k = 0; k < 4; ++k)
            paths.push_back(kind.write(dir, k));
        // What one object holds once it shows its step: its data and what is
        // made of it.
        const int64_t base = MemoryAccount::HeldBytes();
        SceneObj_cls* probe = Add(kind, "Probe", paths[3]);
        ASSERT_NE(probe, nullptr);
        DrawScene(kind, {probe});
        ASSERT_TRUE(kind.shows(*probe));
        const int64_t one = MemoryAccount::HeldBytes() - base;
        ASSERT_GT(one, 0);
        gSceneObjCtrl->DeleteByName("Probe", wxString());
        // Arrays the pool would keep for reuse are not what is measured.
        MemoryAccount::GiveBackKept();
        ASSERT_EQ(MemoryAccount::HeldBytes(), base);

        // Less room for a third than any part of it takes.
        const int64_t limit = base + 2 * one + one / 8;
        MemoryAccount::SetLimitForTesting(limit);
        MemoryAccount::ResetPeak();
        std::vector<SceneObj_cls*> objects;
        for (int k = 0; k < 3; ++k)
            objects.push_back(Add(kind, wxString::Format("O%d", k), paths[static_cast<size_t>(k)]));
        testutil::LogCapture log;
        auto shown = [&] {
            std::string s;
            for (SceneObj_cls* o : objects)
                s += o && kind.shows(*o) ? '1' : '0';
            return s;
        };
        DrawScene(kind, objects);
        EXPECT_EQ(shown(), "110");
        EXPECT_EQ(log.Count("\"O2\""), 1);
        EXPECT_EQ(log.Count("memory limit of"), 1);
        const size_t records = log.messages.size();
        DrawScene(kind, objects);
        DrawScene(kind, {objects[2], objects[1], objects[0]});
        EXPECT_EQ(shown(), "110");
        EXPECT_EQ(log.messages.size(), records) << "nothing more is read or told";
        EXPECT_LE(MemoryAccount::PeakBytes(), limit);

        gSceneObjCtrl->DeleteByName("O0", wxString());
        objects[0] = nullptr;
        DrawScene(kind, {objects[1], objects[2]});
        EXPECT_EQ(shown(), "011");
        EXPECT_LE(MemoryAccount::PeakBytes(), limit);
        MemoryAccount::SetLimitForTesting(-1);
        gSceneObjCtrl->mRoot.DeleteChildren();
        MemoryAccount::GiveBackKept();
        EXPECT_EQ(MemoryAccount::HeldBytes(), base) << "everything goes back with the objects";
    }
}

} // namespace
