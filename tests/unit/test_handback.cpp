// Freed memory goes back to the system where it is not taken again at once:
// opening another project gives back what the old one held and what its
// reads kept for reuse, then hands it back; playback under the memory limit
// hands nothing back while its steps stream through, and hands back once
// when it stops.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/clspreference.h"
#include "common/globalsfixture.h"
#include "common/handbacks.h"
#include "common/particlefiles.h"
#include "common/particlereads.h"
#include "common/tempdir.h"
#include "common/usermessages.h"
#include "core/clsmemoryaccount.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "simdata/clsparticlearraypool.h"
#include "simdata/clsparticleformat.h"
#include "simdata/clsparticleformatdesc.h"
#include "simdata/clsparticlesequence.h"

namespace {

constexpr int64_t kMB = 1048576;

class HandBackTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        gSceneObjCtrl->mRoot.DeleteChildren();
        openFailures = testutil::RecordOpenFailures([](const wxString&, const wxString&) {});
        gTimeCtrl->mSubFrameMax.SetValue("1");
        gTimeCtrl->mFrameCurrent.SetValue("0");
    }
    void TearDown() override {
        if (gTimeCtrl->IsPlaying()) gTimeCtrl->StopPlay();
        gSceneObjCtrl->mRoot.DeleteChildren();
        ParticleArrayPool::SetIdleLimit(0);
        openFailures.reset();
        GlobalsFixture::TearDown();
    }
    // A particle object "P" reading a series of steps of 100000 particles
    // (1.7 MB a step in the default layout) with two steps of read-ahead,
    // under a memory limit; null when a file could not be written.
    Particle_cls* AddSeries(int steps, int limitMB) {
        if (!testutil::WriteRandomDefaultSeries(dir.Path("s"), steps, 100000)) return nullptr;
        gTimeCtrl->mFrameMax.SetInt(steps);
        gPreference->mPrefetchLength.SetValue("2");
        gPreference->mMemoryLimitMB.SetInt(limitMB);
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        std::unique_ptr<SceneObj_cls> made = SceneObjFactory::Create("Particle_cls", root, "ANY", "P");
        if (!made) return nullptr;
        auto* p = static_cast<Particle_cls*>(root->AppendChild(std::move(made)));
        p->mPath.SetValue(dir.Path("s_0000.dat"));
        return p;
    }
    // The frame's draw as the view makes it, with the reads it started done.
    static void Draw(Particle_cls& p, int frame) {
        gTimeCtrl->mFrameCurrent.SetInt(frame);
        ParentObj_cls& root = gSceneObjCtrl->mRoot;
        root.ClearDrawnFlags();
        root.ResetDrawFlags();
        root.FlagLinkedTargets();
        p.PrepareDraw(0, 0, 1);
        p.mDrawn = 1;
        testutil::WaitForParticleReads(p.GetSequence());
        p.WaitForPrepareNext();
    }
    // The idle check as the main window runs it.
    static void Idle() {
        int dataMB = 0;
        ParentObj_cls& root = gSceneObjCtrl->mRoot;
        if (!root.KeepDataUnderLimit(MemoryAccount::DataLimitMB(), dataMB)) root.PrefetchData();
    }

    testutil::TempDir dir;
    std::unique_ptr<testutil::UserMessages> openFailures;
};

// Steps read and released leave arrays kept for the next read; opening
// another project gives back the old project's data and those arrays, and
// only then hands memory back to the system, once.
TEST_F(HandBackTest, OpeningAnotherProjectHandsBackWhatTheOldOneHeldOnce) {
    const int64_t before = MemoryAccount::HeldBytes();
    Particle_cls* p = AddSeries(4, 1024);
    ASSERT_NE(p, nullptr);
    for (int frame = 0; frame < 4; ++frame) {
        Draw(*p, frame);
        Idle();
    }
    p->GetSequence().ReleaseAll();
    ASSERT_GT(ParticleArrayPool::IdleBytes(), 0) << "released arrays are kept for the next read";
    ASSERT_GT(MemoryAccount::HeldBytes(), before);
    const std::string other = dir.Path("other.mvx");
    ASSERT_TRUE(testutil::WriteFile(
        other, "ConfItemList::Begin::Preference\nMemoryLimitMB=1024\nConfItemList::End\n"));

    testutil::HandBacks handBacks;
    ASSERT_TRUE(controller->Load(other, true));
    EXPECT_EQ(gSceneObjCtrl->mRoot.FindByName("P"), nullptr);
    ASSERT_EQ(handBacks.Count(), 1);
    EXPECT_EQ(handBacks.HeldAt()[0], before) << "the old data and the kept arrays went first";
    EXPECT_EQ(ParticleArrayPool::IdleBytes(), 0);
    EXPECT_EQ(MemoryAccount::HeldBytes(), before);
}

// Six passes through a series of twelve 1.7 MB steps under a 12 MB limit,
// as playback runs them: the idle check releases steps for the next ones and
// gives back far more than the allocator would hand back at once, and hands
// back nothing, since the next steps take that memory again; stopping does,
// once.
TEST_F(HandBackTest, PlaybackUnderTheLimitHandsBackOnlyWhenItStops) {
    constexpr int kSeriesSteps = 12;
    Particle_cls* p = AddSeries(kSeriesSteps, 12);
    ASSERT_NE(p, nullptr);
    testutil::HandBacks handBacks;
    MemoryAccount::HandBack(); // from a clean start, whatever went before
    const int64_t givenBack = MemoryAccount::GivenBackBytes();
    gTimeCtrl->StartPlay(+1);
    for (int cycle = 0; cycle < 6 * kSeriesSteps; ++cycle) {
        Draw(*p, cycle % kSeriesSteps);
        for (int idle = 0; idle < 3; ++idle)
            Idle();
        testutil::WaitForParticleReads(p->GetSequence());
    }
    EXPECT_GT(MemoryAccount::GivenBackBytes() - givenBack, 64 * kMB) << "steps streamed through the limit";
    EXPECT_EQ(handBacks.Count(), 1) << "handed back while the steps streamed through";
    gTimeCtrl->StopPlay();
    EXPECT_EQ(handBacks.Count(), 2);
}

// Steps of 8 MB streaming through an account held near its limit of
// 1032 MB, a whole limit twice and more, with the idle check as the main window
// runs it after each: while playback or an output run streams them nothing
// is handed back (the run takes the memory again at once), and its end
// hands back once; without a run, the idle check hands back once per limit
// passed through.
TEST_F(HandBackTest, AWholeLimitStreamedThroughInARunIsHandedBackOnlyWhenTheRunEnds) {
    struct Scope {
        ~Scope() { MemoryAccount::SetLimitForTesting(-1); }
    } scope;
    const int64_t before = MemoryAccount::HeldBytes();
    MemoryAccount::SetLimitForTesting(before + 1032 * kMB);
    const struct {
        const char* what;
        std::function<void()> start;
        int whileStreaming; // hand-backs while the steps stream
        int atTheEnd;       // and when the run ends
    } rows[] = {
        {"playback", [] { gTimeCtrl->StartPlay(+1); }, 0, 1},
        {"an output run", [] { gTimeCtrl->StartOutputPlay(false); }, 0, 1},
        {"no run", [] {}, 2, 0},
    };
    MemoryAccount::Charge data;
    ASSERT_TRUE(data.Add(1010 * kMB));
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        testutil::HandBacks handBacks;
        MemoryAccount::HandBack(); // from a clean start
        r.start();
        for (int i = 0; i < 300; ++i) {
            MemoryAccount::Charge step;
            ASSERT_TRUE(step.Add(8 * kMB));
            step.Reset();
            Idle();
        }
        EXPECT_EQ(handBacks.Count(), 1 + r.whileStreaming);
        if (gTimeCtrl->IsPlaying()) gTimeCtrl->StopPlay();
        EXPECT_EQ(handBacks.Count(), 1 + r.whileStreaming + r.atTheEnd);
    }
    data.Reset();
    EXPECT_EQ(MemoryAccount::HeldBytes(), before);
}

} // namespace
