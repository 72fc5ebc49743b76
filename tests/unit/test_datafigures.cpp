// One figure per object for its loaded data: for every kind of data the
// figure the status bar shows (what the idle check puts there, summed over
// the scene) is what the memory account holds for those data, byte for
// byte, and the largest step the idle release and the read-ahead count with
// is the largest step the account was charged for.
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <wx/app.h>

#include "app/clspreference.h"
#include "common/globalsfixture.h"
#include "common/particlefiles.h"
#include "common/tempdir.h"
#include "common/usermessages.h"
#include "common/volumefiles.h"
#include "core/clsmemoryaccount.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsheightfield.h"
#include "sceneobj/dataviewer/clsisosurface.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "sceneobj/dataviewer/clsstreamline.h"
#include "sceneobj/dataviewer/clsvolumebox.h"
#include "simdata/clsdatasequence.h"
#include "simdata/clsimagesequence.h"
#include "simdata/clsisosurfmesh.h"
#include "simdata/clsparticlearraypool.h"
#include "simdata/clsparticlesequence.h"
#include "simdata/clsstreamlinesnap.h"

namespace {

constexpr int64_t kMB = 1048576;
constexpr int kSteps = 3;

class DataFiguresTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        gSceneObjCtrl->mRoot.DeleteChildren();
        openFailures = testutil::RecordOpenFailures([](const wxString&, const wxString&) {});
        gTimeCtrl->mFrameMax.SetInt(kSteps);
        gTimeCtrl->mSubFrameMax.SetValue("1");
        gTimeCtrl->mFrameCurrent.SetValue("0");
        gPreference->mPrefetchLength.SetInt(kSteps);
        gPreference->mMemoryLimitMB.SetValue("1024");
    }
    void TearDown() override {
        gSceneObjCtrl->mRoot.DeleteChildren();
        ParticleArrayPool::SetIdleLimit(0);
        openFailures.reset();
        GlobalsFixture::TearDown();
    }
    template <class T> T* Add(const char* className, const char* name) {
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        std::unique_ptr<SceneObj_cls> made = SceneObjFactory::Create(className, root, "ANY", name);
        EXPECT_NE(made, nullptr) << className;
        return made ? static_cast<T*>(root->AppendChild(std::move(made))) : nullptr;
    }
    // The series an object reads named as its first draw names it, without
    // the draw (which would make frames).
    static void Scan(SceneObj_cls& object, const std::string& first) {
        DataSequence_cls& seq = *object.GetDataSequence();
        seq.FileSequence_cls::SetFileName(first, 0);
        seq.Rescan(true);
        seq.isSequence = true;
    }
    // A series "<stem>_0000.dat" ... of hollow steps of `count` particles in
    // the default layout, read by a new particle object.
    Particle_cls* AddParticles(const char* stem, int32_t count) {
        for (int s = 0; s < kSteps; ++s) {
            char name[64];
            std::snprintf(name, sizeof name, "%s_%04d.dat", stem, s);
            EXPECT_TRUE(testutil::WriteHollowDefaultStep(dir.Path(name), count, static_cast<float>(s)));
        }
        auto* p = Add<Particle_cls>("Particle_cls", stem);
        if (!p) return nullptr;
        p->mPath.SetValue(dir.Path(std::string(stem) + "_0000.dat"));
        Scan(*p, p->mPath.GetValue().utf8_string());
        return p;
    }
    // A series of n^3 DF3 steps of 1 or 2 bytes a voxel, read by a new
    // volume box.
    VolumeBox_cls* AddVolume(const char* stem, int n, int bytes) {
        const std::string voxels = testutil::Df3Bytes(n, n, n, bytes, [](int64_t i) { return i % 200; });
        for (int s = 0; s < kSteps; ++s) {
            char name[64];
            std::snprintf(name, sizeof name, "%s_%04d.df3", stem, s);
            EXPECT_TRUE(testutil::WriteFile(dir.Path(name), voxels));
        }
        auto* v = Add<VolumeBox_cls>("VolumeBox_cls", stem);
        if (!v) return nullptr;
        v->mPath.SetValue(dir.Path(std::string(stem) + "_0000.df3"));
        Scan(*v, v->mPath.GetValue().utf8_string());
        return v;
    }
    // Steps of one streamline of `vertices` vertices ("x y z u index" a
    // line), read by a new streamline object.
    Streamline_cls* AddStreamlines(const char* stem, int vertices) {
        std::string text;
        for (int k = 0; k < vertices; ++k)
            text += std::to_string(k) + " 0.25 0.125 0.5 0\n";
        for (int s = 0; s < kSteps; ++s) {
            char name[64];
            std::snprintf(name, sizeof name, "%s_%04d.txt", stem, s);
            EXPECT_TRUE(testutil::WriteFile(dir.Path(name), text));
        }
        auto* l = Add<Streamline_cls>("Streamline_cls", stem);
        if (!l) return nullptr;
        l->mPath.SetValue(dir.Path(std::string(stem) + "_0000.txt"));
        Scan(*l, l->mPath.GetValue().utf8_string());
        return l;
    }
    // The idle read-ahead of the scene, run until every step of every
    // sequence is read (a fixed number of passes at most, enough for a text
    // series parsed under a sanitizer on a machine with every core busy).
    static void ReadAhead() {
        ParentObj_cls& root = gSceneObjCtrl->mRoot;
        for (int pass = 0; pass < 60000; ++pass) {
            root.PrefetchData();
            bool reading = false;
            for (int i = 0; i < root.GetChildCount(); ++i) {
                DataSequence_cls* seq = root.GetChild(i)->GetDataSequence();
                // Images are asked for by the draw, from the texture cache.
                if (!seq || seq->kind == DataSequenceKind_Image) continue;
                for (const SnapPtr& snap : seq->snaps)
                    reading = reading || seq->readsInFlight.load() > 0 || !snap ||
                              (snap->readRequested && !snap->IsLoaded());
            }
            if (!reading) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // The isosurface's mesh built as an export run draws it (no GL needed).
    bool BuildSurface(Isosurface_cls& iso) {
        iso.mPathExporter.SetValue(dir.Path("iso_0000.obj"));
        if (!iso.ToggleExport()) return false;
        gTimeCtrl->mExportStepDone = false;
        for (int pass = 0; pass < 120000 && !gTimeCtrl->mExportStepDone; ++pass) {
            iso.Draw(true, false, 0, 0, 0, 0);
            wxAppConsole::GetInstance()->ProcessPendingEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        iso.ToggleExport();
        return gTimeCtrl->mExportStepDone && iso.GetMesh().GetTriangleCount() > 0;
    }

    testutil::TempDir dir;
    std::unique_ptr<testutil::UserMessages> openFailures;
};

TEST_F(DataFiguresTest, TheStatusBarsFigureIsWhatTheAccountHoldsForEveryKindOfData) {
    const int64_t kVertex = StreamlineSnap_cls::kBytesPerVertex;
    // A particle of the default layout: position, type byte, size.
    const int64_t kParticle = 12 + 1 + 4;
    const struct {
        const char* what;
        std::function<bool()> load;
        int64_t largestStep; // what one step of it is charged
        int steps;           // steps read
    } rows[] = {
        {"particles in fresh arrays", [this] { return AddParticles("p", 200000) != nullptr; },
         200000 * kParticle, kSteps},
        {"particles in arrays kept from larger steps (blocks larger than the steps)",
         [this] {
             Particle_cls* big = AddParticles("big", 300000);
             if (!big) return false;
             ReadAhead();
             int dataMB = 0;
             gSceneObjCtrl->mRoot.KeepDataUnderLimit(MemoryAccount::DataLimitMB(), dataMB);
             big->GetSequence().ReleaseAll();
             gSceneObjCtrl->mRoot.DeleteChildren();
             if (ParticleArrayPool::IdleBytes() == 0) return false;
             return AddParticles("small", 200000) != nullptr;
         },
         300000 * kParticle, kSteps},
        {"8-bit volume", [this] { return AddVolume("v", 128, 1) != nullptr; }, 128 * 128 * 128, kSteps},
        {"16-bit volume", [this] { return AddVolume("w", 96, 2) != nullptr; }, 2 * 96 * 96 * 96, kSteps},
        {"streamlines, with a ghost vertex at each end",
         [this] { return AddStreamlines("s", 100000) != nullptr; }, (100000 + 2) * kVertex, kSteps},
        {"height field images, which belong to the texture cache",
         [this] {
             for (int s = 0; s < kSteps; ++s)
                 if (!testutil::WriteGreySlice(dir.Path("h_000" + std::to_string(s) + ".png"), 64, 64, 8,
                                               [](int i, int j) { return i + j; }))
                     return false;
             auto* h = Add<HeightField_cls>("HeightField_cls", "H");
             if (!h) return false;
             h->mPath.SetValue(dir.Path("h_0000.png"));
             // Each step asked for as its draw asks for it.
             Scan(*h, h->mPath.GetValue().utf8_string());
             auto* images = static_cast<ImageSequence_cls*>(h->GetDataSequence());
             for (int s = 0; s < kSteps; ++s)
                 if (!images->GetSnap(s)) return false;
             return true;
         },
         0, 0},
        {"an isosurface's mesh beside its hidden volume (no texture of its own)",
         [this] {
             if (!testutil::WriteFile(dir.Path("blob.df3"), testutil::SphereBlobDf3(96, 0.45))) return false;
             auto* v = Add<VolumeBox_cls>("VolumeBox_cls", "V");
             auto* iso = Add<Isosurface_cls>("Isosurface_cls", "Iso");
             if (!v || !iso) return false;
             v->mPath.SetValue(dir.Path("blob.df3"));
             v->mDataSequence.SetValue("0");
             v->mVisible.SetValue("0");
             iso->mVolumeLink.SetValue("V");
             return BuildSurface(*iso) && iso->DataBytes() > kMB;
         },
         96 * 96 * 96, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        MemoryAccount::GiveBackKept();
        const int64_t before = MemoryAccount::HeldBytes();
        ASSERT_TRUE(r.load());
        ReadAhead();
        // What only waits to be used again is not data: a kept array, a
        // build's scratch.
        MemoryAccount::GiveBackKept();
        ParentObj_cls& root = gSceneObjCtrl->mRoot;
        const int64_t held = MemoryAccount::HeldBytes() - before;
        EXPECT_EQ(root.SumDataBytes(), held);
        int dataMB = -1;
        EXPECT_FALSE(root.KeepDataUnderLimit(MemoryAccount::DataLimitMB(), dataMB));
        EXPECT_EQ(dataMB, held / kMB) << "the status bar's figure";
        EXPECT_EQ(root.MaxDataStepBytes(), r.largestStep);
        EXPECT_GE(held, r.steps * r.largestStep) << "every step was read";
        root.DeleteChildren();
        MemoryAccount::GiveBackKept();
        EXPECT_EQ(MemoryAccount::HeldBytes(), before) << "the data gave their charges back";
    }
}

} // namespace
