// The isosurface object without GL: its link to a volume box, the export of
// one OBJ file per frame (and the stop when a frame cannot be written), its
// builds on a worker (held, superseded, or running while the object goes),
// and its settings through the project text.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filefn.h>

#include "app/clspreference.h"
#include "common/globalsfixture.h"
#include "common/logcapture.h"
#include "common/savefaults.h"
#include "common/tempdir.h"
#include "common/usermessages.h"
#include "common/volumefiles.h"
#include "core/clsmemoryaccount.h"
#include "fileio/clsprojectreader.h"
#include "param/clsmotionblurctrl.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clsparentobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsisosurface.h"
#include "sceneobj/dataviewer/clsvolumebox.h"
#include "sceneobj/object/clsisosurfprop.h"
#include "simdata/clsisosurfmesh.h"
#include "simdata/clsvolumeforrender.h"

namespace {

// Holds every build on its worker until opened; counts the builds that
// reached it.
struct BuildGate {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int arrived = 0;

    static BuildGate& Get() {
        static BuildGate gate;
        return gate;
    }
    static void Hold() {
        BuildGate& g = Get();
        std::unique_lock<std::mutex> lock(g.mutex);
        ++g.arrived;
        g.changed.notify_all();
        g.changed.wait(lock, [&g] { return g.open; });
    }
    void Close() {
        std::lock_guard<std::mutex> lock(mutex);
        open = false;
        arrived = 0;
    }
    void Open() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
    int Arrived() {
        std::lock_guard<std::mutex> lock(mutex);
        return arrived;
    }
    // False when fewer builds than n arrived within ten seconds.
    bool WaitForArrivals(int n) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return arrived >= n; });
    }
};

class IsosurfaceObjectTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        gSceneObjCtrl->mRoot.DeleteChildren();
        openFailures = testutil::RecordOpenFailures([](const wxString&, const wxString&) {});
        gTimeCtrl->mFrameMax.SetValue("5");
        gTimeCtrl->mSubFrameMax.SetValue("1");
        gTimeCtrl->mFrameCurrent.SetValue("0");
        gPreference->mPrefetchLength.SetValue("0");
    }
    void TearDown() override {
        gSceneObjCtrl->mRoot.DeleteChildren();
        openFailures.reset();
        GlobalsFixture::TearDown();
    }
    template <class T> T* AddKind(const char* className, const wxString& name) {
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        std::unique_ptr<SceneObj_cls> made = SceneObjFactory::Create(className, root, "ANY", name);
        EXPECT_NE(made, nullptr) << className;
        return made ? static_cast<T*>(root->AppendChild(std::move(made))) : nullptr;
    }
    // A volume box "V" of a 16^3 sphere blob and an isosurface "Iso" linked to
    // it at the default threshold, half the value range.
    Isosurface_cls* AddLinkedPair() {
        const std::string path = dir.Path("blob.df3");
        EXPECT_TRUE(testutil::WriteFile(path, testutil::SphereBlobDf3(16, 0.4)));
        auto* v = AddKind<VolumeBox_cls>("VolumeBox_cls", "V");
        v->mPath.SetValue(path);
        v->mDataSequence.SetValue("0");
        auto* iso = AddKind<Isosurface_cls>("Isosurface_cls", "Iso");
        iso->mVolumeLink.SetValue("V");
        return iso;
    }
    static wxString Project(SceneObj_cls& o) {
        wxString s;
        o.WriteProject(s);
        return s;
    }
    // Draws the frame as an export run does until its file is written: the
    // mesh is built on a worker, and the frame waits for it. False when it
    // was not written within thirty seconds.
    static bool DrawUntilExported(Isosurface_cls& iso) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        gTimeCtrl->mExportStepDone = false;
        for (;;) {
            iso.Draw(true, false, 0, 0, 0, 0);
            if (gTimeCtrl->mExportStepDone) return true;
            if (std::chrono::steady_clock::now() > until) return false;
            wxAppConsole::GetInstance()->ProcessPendingEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Triangles of the linked volume's current record at a threshold, built
    // here on this thread.
    static int64_t TrianglesAt(float threshold) {
        auto* v = static_cast<VolumeBox_cls*>(gSceneObjCtrl->mRoot.FindByName("V"));
        IsosurfMesh_cls mesh;
        mesh.Build(v->GetCurrentRecord(), threshold, false);
        return mesh.GetTriangleCount();
    }

    static constexpr int64_t kTestMB = 1048576;

    // Surfaces "Iso0" ... "Iso3" (or as many as asked for) at thresholds
    // 0.4, 0.45 ... of an n^3 volume whose every cell is crossed (unwelded,
    // two triangles a cell, the same at any threshold between its values),
    // drawn as an export run draws them (which needs no GL) for two
    // motion-blur samples each (or one), under a limit that leaves room for
    // two of the meshes and not three.
    struct SharedLimitScene {
        int n = 0, blurSamples = 2;
        int64_t heldBefore = 0, limit = 0, meshBytes = 0, stepBytes = 0;
        std::vector<Isosurface_cls*> surfaces;
        testutil::TempDir out;

        void Make(IsosurfaceObjectTest& test, int side, int64_t room, int count = 4, int samples = 2) {
            n = side;
            blurSamples = samples;
            meshBytes = int64_t(n) * n * n * 6 * IsosurfMesh_cls::kBytesPerCorner;
            stepBytes = int64_t(n) * n * n;
            const std::string path = test.dir.Path("stripes.df3");
            const int w = n;
            ASSERT_TRUE(testutil::WriteFile(path, testutil::Df3Bytes(n, n, n, 1, [w](int64_t i) {
                                                return (i % w) % 2 == 0 ? 0.0 : 255.0;
                                            })));
            heldBefore = MemoryAccount::HeldBytes();
            limit = heldBefore + room;
            MemoryAccount::SetLimitForTesting(limit);
            MemoryAccount::ResetPeak();
            ASSERT_GT(3 * meshBytes, room);
            ASSERT_LT(2 * meshBytes + 4 * stepBytes, room);
            auto* v = test.AddKind<VolumeBox_cls>("VolumeBox_cls", "V");
            v->mPath.SetValue(path);
            v->mDataSequence.SetValue("0");
            for (int k = 0; k < count; ++k) {
                auto* iso = test.AddKind<Isosurface_cls>("Isosurface_cls", wxString::Format("Iso%d", k));
                iso->mVolumeLink.SetValue("V");
                iso->GetIsosurfProp().FindParamGroup("Threshold")->SetInitialValues(0.4 + 0.05 * k, 0, 0, 0);
                iso->mPathExporter.SetValue(out.Path(wxString::Format("iso%d_0000.obj", k).utf8_string()));
                ASSERT_TRUE(iso->ToggleExport());
                surfaces.push_back(iso);
            }
            if (blurSamples > 1) gMotionBlurCtrl->mUseMotionBlur.SetValue("1");
        }
        ~SharedLimitScene() { End(); }
        // Draws every surface for both blur samples, then waits until the
        // build whose turn it is has finished (the next pass takes it over),
        // passes times. False when a build did not finish within a minute,
        // which only a hung one does.
        bool DrawPasses(int passes) {
            for (int pass = 0; pass < passes; ++pass) {
                for (int blur = 0; blur < blurSamples; ++blur) {
                    gMotionBlurCtrl->mSampleIndex = blur;
                    for (Isosurface_cls* iso : surfaces) {
                        // As in a scene draw, a hidden one is not drawn.
                        if (!iso || iso->mVisible.GetInt() == 0) continue;
                        iso->Draw(true, false, 0, 0, 0, 0);
                        // Each draw of a ready mesh writes the frame's file anew.
                        if (wxFileExists(iso->ExportFileName(0))) wxRemoveFile(iso->ExportFileName(0));
                    }
                }
                gMotionBlurCtrl->mSampleIndex = 0;
                const auto watchdog = std::chrono::steady_clock::now() + std::chrono::minutes(1);
                while (Isosurface_cls::IsABuildRunning()) {
                    if (std::chrono::steady_clock::now() > watchdog) return false;
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                wxAppConsole::GetInstance()->ProcessPendingEvents();
            }
            return true;
        }
        // Which surfaces hold a whole mesh, per surface and blur sample.
        void ExpectDrawn(const std::vector<std::pair<bool, bool>>& drawn) const {
            const int64_t whole = 2 * int64_t(n) * n * n;
            for (size_t k = 0; k < surfaces.size(); ++k) {
                if (!surfaces[k]) continue;
                SCOPED_TRACE(surfaces[k]->GetName());
                EXPECT_EQ(surfaces[k]->GetMesh(0).GetTriangleCount(), drawn[k].first ? whole : 0);
                EXPECT_EQ(surfaces[k]->GetMesh(1).GetTriangleCount(), drawn[k].second ? whole : 0);
            }
        }
        void End() {
            if (limit == 0) return;
            for (Isosurface_cls* iso : surfaces)
                if (iso && iso->mRunning) iso->ToggleExport();
            gMotionBlurCtrl->mSampleIndex = 0;
            gMotionBlurCtrl->mUseMotionBlur.SetValue("0");
            gSceneObjCtrl->mRoot.DeleteChildren();
            surfaces.clear();
            MemoryAccount::SetLimitForTesting(-1);
            limit = 0;
        }
    };

    testutil::TempDir dir;
    std::unique_ptr<testutil::UserMessages> openFailures;
};

TEST_F(IsosurfaceObjectTest, LinkFindsOnlyAVolumeBoxAndTellsAMissingOneOnce) {
    Isosurface_cls* iso = AddLinkedPair();
    AddKind<SceneObj_cls>("Primitive_cls", "Ball");
    EXPECT_EQ(iso->FindLinkedVolume(), gSceneObjCtrl->mRoot.FindByName("V"));
    const struct {
        const char* what;
        const char* link;
        size_t records; // warnings after three lookups
    } cases[] = {
        {"no link set", "None", 0},
        {"a name no object has", "Nowhere", 1},
        {"an object that is no volume box", "Ball", 1},
        {"the object itself", "Iso", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        iso->mVolumeLink.SetValue(c.link);
        testutil::LogCapture log;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(iso->FindLinkedVolume(), nullptr);
        EXPECT_EQ(log.Count("is no volume box"), static_cast<int>(c.records));
        if (c.records) {
            EXPECT_TRUE(log.Contains(std::string("\"") + c.link + "\""));
        }
        // Pointing at the volume again and away again tells it again.
        iso->mVolumeLink.SetValue("V");
        EXPECT_NE(iso->FindLinkedVolume(), nullptr);
    }
}

TEST_F(IsosurfaceObjectTest, ExportWritesOneObjPerFrameAndAFailedWriteStopsTheRun) {
    std::vector<wxString> shown;
    testutil::UserMessages warnings;
    warnings.takes = [](UserMessage::Kind kind, const wxString&, const wxString&) {
        return kind == UserMessage::Kind::Warning;
    };
    warnings.onTell = [&shown](UserMessage::Kind, const wxString&, const wxString& text) {
        shown.push_back(text);
    };
    const struct {
        const char* what;
        const char* link;
        bool failing; // every write fails
    } cases[] = {
        {"written", "V", false},
        {"writes fail", "V", true},
        {"the link names no volume box", "Gone", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shown.clear();
        gSceneObjCtrl->mRoot.DeleteChildren();
        testutil::TempDir out;
        Isosurface_cls* iso = AddLinkedPair();
        iso->mVolumeLink.SetValue(c.link);
        iso->mPathExporter.SetValue(out.Path("iso_0000.obj"));
        ASSERT_TRUE(iso->ToggleExport());
        std::unique_ptr<testutil::SaveFault> fault;
        if (c.failing) fault = std::make_unique<testutil::SaveFault>(Platform::FileStep::Write, EIO);
        const bool writes = !c.failing && wxString(c.link) == "V";
        for (int frame = 0; frame < 3; ++frame) {
            gTimeCtrl->mFrameCurrent.SetValue(wxString::Format("%d", frame));
            EXPECT_TRUE(DrawUntilExported(*iso)) << "the frame counts as output, written or not";
            if (!writes) break;
        }
        fault.reset();
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        if (!writes) {
            EXPECT_FALSE(iso->mRunning);
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_NE(shown[0].Find("Could not write"), wxNOT_FOUND) << shown[0];
            EXPECT_FALSE(wxFileExists(iso->ExportFileName(0)));
        } else {
            EXPECT_GT(iso->GetMesh().GetTriangleCount(), 0);
            EXPECT_TRUE(iso->mRunning);
            EXPECT_TRUE(shown.empty());
            for (int frame = 0; frame < 3; ++frame) {
                const wxString name = iso->ExportFileName(frame);
                EXPECT_TRUE(name.EndsWith(wxString::Format("iso_%04d.obj", frame))) << name;
                const std::string text = testutil::ReadFile(name.utf8_string());
                EXPECT_EQ(text.compare(0, 2, "v "), 0);
                EXPECT_NE(text.find("\nf "), std::string::npos);
            }
            EXPECT_FALSE(wxFileExists(iso->ExportFileName(3)));
            iso->ToggleExport();
        }
    }
}

// A volume alternating 0 / 255 along x crosses the threshold in every cell:
// its surface (two triangles a cell, 28 bytes a corner) takes 64^3 x 6 x 28
// bytes, 42 MB. Under a smaller memory limit nothing is built, one record
// names the object and the limit, and a limit that fits builds it again.
TEST_F(IsosurfaceObjectTest, ASurfaceBeyondTheMemoryLimitIsNotBuiltAndToldOnce) {
    constexpr int n = 64;
    const std::string path = dir.Path("stripes.df3");
    ASSERT_TRUE(testutil::WriteFile(
        path, testutil::Df3Bytes(n, n, n, 1, [](int64_t i) { return (i % n) % 2 == 0 ? 0.0 : 255.0; })));
    Isosurface_cls* iso = AddLinkedPair();
    auto* v = static_cast<VolumeBox_cls*>(gSceneObjCtrl->mRoot.FindByName("V"));
    ASSERT_NE(v, nullptr);
    v->mPath.SetValue(path);
    const int64_t surfaceMB = int64_t(n) * n * n * 6 * 28 / 1048576;
    const struct {
        const char* limitMB;
        bool built;
        int records; // over-limit records told by this row
    } rows[] = {
        {"16", false, 1},
        {"16", false, 0},  // the same surface drawn again: told once
        {"1024", true, 0}, // a changed limit builds it again
        {"8", false, 1},   // over again after a build that fitted
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.limitMB);
        gPreference->mMemoryLimitMB.SetValue(r.limitMB);
        // Drawn as an export run draws it, which needs no GL.
        testutil::TempDir out;
        iso->mPathExporter.SetValue(out.Path("iso_0000.obj"));
        ASSERT_TRUE(iso->ToggleExport());
        testutil::LogCapture log;
        EXPECT_TRUE(DrawUntilExported(*iso));
        iso->ToggleExport();
        EXPECT_EQ(iso->GetMesh().GetTriangleCount() > 0, r.built);
        if (r.built) {
            EXPECT_EQ(iso->GetMesh().GetTriangleCount(), 2 * int64_t(n) * n * n);
            EXPECT_GE(iso->DataBytes() / 1048576, surfaceMB);
        } else {
            EXPECT_EQ(iso->GetMesh().GetBytes(), 0);
        }
        EXPECT_EQ(log.Count("memory limit"), r.records);
        if (r.records) {
            EXPECT_EQ(log.Count(std::string("Isosurface \"Iso\"")), 1);
            EXPECT_EQ(log.Count(std::string("memory limit of ") + r.limitMB + " MB"), 1);
            EXPECT_EQ(log.Count("MemoryLimitMB="), 1);
        }
    }
    gPreference->mMemoryLimitMB.SetValue("1024");
}

// Four surfaces of one 40^3 volume, each drawn for two motion-blur samples,
// in a room of 24 MB where each mesh takes 10.25 MB: the builds get the room
// in the order they were asked for, one at a time, so the first two (the
// first two surfaces at the first blur sample) are built and the six after
// them are refused, on a quiet machine as on a busy one. Together they never
// hold more than the limit (with the loaded step), the refusals name it,
// every mesh held is charged to the one account, and all of it goes back
// with the objects.
TEST_F(IsosurfaceObjectTest, SurfacesAndBlurSamplesOfOneVolumeShareTheProgramsMemoryLimit) {
    SharedLimitScene scene;
    ASSERT_NO_FATAL_FAILURE(scene.Make(*this, 40, 24 * kTestMB));
    testutil::LogCapture log;
    // One build a pass at the least: eight builds and the pass that takes
    // the last one over, and three passes more.
    ASSERT_TRUE(scene.DrawPasses(12));
    scene.ExpectDrawn({{true, false}, {true, false}, {false, false}, {false, false}});
    for (Isosurface_cls* iso : scene.surfaces) {
        SCOPED_TRACE(iso->GetName());
        EXPECT_FALSE(iso->IsBuilding());
        for (int blur = 0; blur < 2; ++blur)
            EXPECT_EQ(iso->GetBuildCount(blur), 1) << "blur sample " << blur;
    }
    int64_t meshesHeld = 0;
    for (Isosurface_cls* iso : scene.surfaces)
        meshesHeld += iso->GetMeshBytes();
    EXPECT_EQ(meshesHeld, 2 * scene.meshBytes);
    EXPECT_LE(meshesHeld, scene.limit - scene.heldBefore);
    EXPECT_GE(MemoryAccount::HeldBytes() - scene.heldBefore, meshesHeld) << "every mesh held is charged";
    EXPECT_LE(MemoryAccount::PeakBytes(), scene.limit + scene.stepBytes);
    // Each surface has a refused blur sample, told once against the room it had.
    for (const char* name : {"Iso0", "Iso1", "Iso2", "Iso3"}) {
        EXPECT_EQ(log.Count(std::string("Isosurface \"") + name + "\""), 1) << name;
    }
    EXPECT_EQ(log.Count("memory limit of " + std::to_string(scene.limit / kTestMB) + " MB"), 4);
    // Each refused build found the 3.4 MB the first two meshes left.
    for (const std::string& m : log.messages) {
        if (m.find("memory limit") == std::string::npos) continue;
        SCOPED_TRACE(m);
        long needMB = -1, leftMB = -1;
        const size_t at = m.find(" needs ");
        ASSERT_NE(at, std::string::npos);
        ASSERT_EQ(std::sscanf(m.c_str() + at, " needs %ld MB, more than the %ld MB left", &needMB, &leftMB),
                  2);
        EXPECT_EQ(leftMB, 3);
        EXPECT_GT(needMB, leftMB);
    }

    scene.End();
    EXPECT_EQ(MemoryAccount::HeldBytes(), scene.heldBefore) << "the meshes gave back their charges";
}

// While nothing changes, a refused surface is not built again however often
// it is drawn; when room is given back (a surface deleted), the first one
// refused that would now fit is built once more, and then nothing again.
TEST_F(IsosurfaceObjectTest, ARefusedSurfaceIsBuiltAgainOnlyOnceWhatItNeedsIsFree) {
    // 24^3: 2.2 MB a mesh, whose OBJ files each draw writes are small.
    SharedLimitScene scene;
    ASSERT_NO_FATAL_FAILURE(scene.Make(*this, 24, 2 * int64_t(24 * 24 * 24 * 6 * 28) + kTestMB));
    ASSERT_TRUE(scene.DrawPasses(12));
    auto builds = [&scene] {
        std::vector<int64_t> n;
        for (Isosurface_cls* iso : scene.surfaces)
            for (int blur = 0; blur < 2; ++blur)
                n.push_back(iso ? iso->GetBuildCount(blur) : 0);
        return n;
    };
    const std::vector<int64_t> settled = builds();
    EXPECT_EQ(settled, std::vector<int64_t>(8, 1));
    ASSERT_TRUE(scene.DrawPasses(10));
    EXPECT_EQ(builds(), settled) << "nothing changed, nothing was built";

    // Iso0 gives back its mesh: Iso2 at the first blur sample, refused
    // first, fits now; the others refused after it still do not.
    std::unique_ptr<SceneObj_cls> gone = gSceneObjCtrl->mRoot.UnlinkChild(scene.surfaces[0]);
    ASSERT_NE(gone, nullptr);
    gone.reset();
    scene.surfaces[0] = nullptr;
    ASSERT_TRUE(scene.DrawPasses(4));
    const std::vector<int64_t> after = builds();
    EXPECT_EQ(after, (std::vector<int64_t>{0, 0, 1, 1, 2, 1, 1, 1}));
    scene.ExpectDrawn({{false, false}, {true, false}, {true, false}, {false, false}});
    ASSERT_TRUE(scene.DrawPasses(10));
    EXPECT_EQ(builds(), after) << "nothing changed, nothing was built";
    scene.End();
}

// The draw that asks for a mesh returns while its build is held on the
// worker; a threshold changed meanwhile stops that build, whose turn ends
// only with its worker, and only the mesh of the newest request is ever
// taken over and written.
TEST_F(IsosurfaceObjectTest, ABuildHeldOnItsWorkerLeavesTheDrawAndASupersededOneIsNeverTaken) {
    Isosurface_cls* iso = AddLinkedPair();
    ParamGroup* threshold = iso->GetIsosurfProp().FindParamGroup("Threshold");
    threshold->SetInitialValues(0.3, 0, 0, 0);
    testutil::TempDir out;
    iso->mPathExporter.SetValue(out.Path("iso_0000.obj"));
    ASSERT_TRUE(iso->ToggleExport());
    BuildGate& gate = BuildGate::Get();
    gate.Close();
    Isosurface_cls::SetBuildHook(&BuildGate::Hold);

    gTimeCtrl->mExportStepDone = false;
    iso->Draw(true, false, 0, 0, 0, 0);
    ASSERT_TRUE(gate.WaitForArrivals(1)) << "the build runs on a worker";
    // This thread is here while that build cannot go on.
    EXPECT_TRUE(iso->IsBuilding());
    EXPECT_FALSE(gTimeCtrl->mExportStepDone) << "no file without the mesh of its frame";
    EXPECT_EQ(iso->GetMesh().GetTriangleCount(), 0) << "nothing before the first mesh";

    threshold->SetInitialValues(0.7, 0, 0, 0);
    iso->Draw(true, false, 0, 0, 0, 0);
    // The stopped build keeps its turn until its worker ended: the new one
    // waits behind it.
    EXPECT_EQ(gate.Arrived(), 1);
    EXPECT_TRUE(iso->IsBuilding());
    EXPECT_FALSE(gTimeCtrl->mExportStepDone);
    gate.Open();
    ASSERT_TRUE(DrawUntilExported(*iso));
    Isosurface_cls::SetBuildHook(nullptr);
    iso->ToggleExport();

    const int64_t wanted = TrianglesAt(0.7f), superseded = TrianglesAt(0.3f);
    ASSERT_GT(wanted, 0);
    ASSERT_NE(wanted, superseded);
    EXPECT_EQ(iso->GetMesh().GetTriangleCount(), wanted);
    EXPECT_EQ(iso->GetMeshSerial(), 1) << "the stopped build's mesh was never taken over";
    const std::string text = testutil::ReadFile(iso->ExportFileName(0).utf8_string());
    size_t faces = 0;
    for (size_t at = text.find("\nf "); at != std::string::npos; at = text.find("\nf ", at + 1))
        ++faces;
    EXPECT_EQ(static_cast<int64_t>(faces), wanted) << "the file holds the newest request's surface";
    EXPECT_FALSE(iso->IsBuilding());
}

// Deleting the object, as closing or loading a project does, while its
// build is held stops the build and waits for its worker: nothing it
// touches goes before it ended.
TEST_F(IsosurfaceObjectTest, DeletingTheObjectWhileItsBuildIsHeldEndsTheBuildFirst) {
    Isosurface_cls* iso = AddLinkedPair();
    testutil::TempDir out;
    iso->mPathExporter.SetValue(out.Path("iso_0000.obj"));
    ASSERT_TRUE(iso->ToggleExport());
    BuildGate& gate = BuildGate::Get();
    gate.Close();
    Isosurface_cls::SetBuildHook(&BuildGate::Hold);
    iso->Draw(true, false, 0, 0, 0, 0);
    ASSERT_TRUE(gate.WaitForArrivals(1));
    // The gate opens from another thread while this one deletes.
    std::thread opener([&gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gate.Open();
    });
    gSceneObjCtrl->mRoot.DeleteChildren();
    opener.join();
    Isosurface_cls::SetBuildHook(nullptr);
    // The redraw the ended build asked for finds nothing of it.
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    EXPECT_EQ(gSceneObjCtrl->mRoot.FindByName("Iso"), nullptr);
}

TEST_F(IsosurfaceObjectTest, SettingsAndThresholdKeysRoundTripThroughTheProject) {
    Isosurface_cls* iso = AddLinkedPair();
    iso->mCastShadow.SetValue("0");
    iso->mOptimize.SetValue("1");
    iso->mUseVBO.SetValue("1");
    iso->mXRay.SetValue("1");
    iso->mPathExporter.SetValue("/out/iso_0000.obj");
    ParamGroup* threshold = iso->GetIsosurfProp().FindParamGroup("Threshold");
    threshold->SetInitialValues(0.25, 0, 0, 0);
    const wxString text = Project(*iso);
    EXPECT_NE(text.find("VolumeLink=V"), wxString::npos) << text;
    gSceneObjCtrl->mRoot.DeleteChildren();
    ProjectReader_cls::ParseText(text);
    auto* read = dynamic_cast<Isosurface_cls*>(gSceneObjCtrl->mRoot.FindByName("Iso"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->mVolumeLink.GetValue(), "V");
    EXPECT_EQ(read->mOptimize.GetInt(), 1);
    EXPECT_EQ(read->mCastShadow.GetInt(), 0);
    EXPECT_EQ(read->mUseVBO.GetInt(), 1);
    EXPECT_EQ(read->mXRay.GetInt(), 1);
    EXPECT_EQ(read->mPathExporter.GetValue(), "/out/iso_0000.obj");
    EXPECT_DOUBLE_EQ(read->GetIsosurfProp().GetValue(0.0), 0.25);
    EXPECT_EQ(Project(*read), text);
}

} // namespace
