// Isosurfaces that compete for the memory limit, drawn by the real scene
// draw and read back after every step. Whatever the history (a surface moved
// ahead of drawn ones, thresholds changed, a hidden one shown, a drawn one
// deleted and the deletion undone, the limit lowered and raised, the volume's
// step changed or refused, keyed playback, motion-blur samples), each paint
// draws the surfaces that hold a mesh and nothing of one that gave its room
// or was refused, and once nothing changes the view shows the surfaces that a
// fresh open of the same scene shows.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <wx/app.h>
#include <wx/log.h>
#include <wx/statusbr.h>

#include <gtest/gtest.h>

#include "app/clspreference.h"
#include "common/glreadback.h"
#include "common/heldbuilds.h"
#include "common/glscenefixture.h"
#include "common/logcapture.h"
#include "common/mainwindowfixture.h"
#include "common/tempdir.h"
#include "common/usermessages.h"
#include "common/volumefiles.h"
#include "core/clsmemoryaccount.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"
#include "glcanvas/clsglcanvas.h"
#include "glcanvas/clsview3d.h"
#include "mygl/clsglframebuffer.h"
#include "param/clsmotionblurctrl.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "script/clsluaconsole.h"
#include "sceneobj/clsdrawpass.h"
#include "sceneobj/clsluasceneapi.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsisosurface.h"
#include "sceneobj/dataviewer/clsvolumebox.h"
#include "sceneobj/object/clsisosurfprop.h"
#include "sceneobj/object/clsmaterial.h"
#include "simdata/clsisosurfmesh.h"
#include "simdata/clsvolumeforrender.h"
#include "widgetctrl/clswxlogguiex.h"

// Named within: a unity build puts this file beside the other isosurface tests.
namespace {
namespace room {

constexpr int kSide = 96; // pixels of the read-back, 12 a unit
constexpr int64_t kMB = 1048576;

// The high value of voxel (x, y, z) of an n^3 checkerboard, or 0: voxels
// whose x + y + z is odd are high. Every cell has four high corners, none
// beside another, so every cell holds four small triangles at any threshold
// below the high value: the surface covers its whole box seen from any side.
// With `lowerHalf`, the high voxels of the upper half in y are 128 instead of
// 255, so a threshold above one half crosses about half the cells.
double CheckerValue(int n, int64_t i, bool lowerHalf) {
    const int64_t x = i % n, y = (i / n) % n, z = i / (int64_t(n) * n);
    if ((x + y + z) % 2 == 0) return 0.0;
    return lowerHalf && y >= n / 2 ? 128.0 : 255.0;
}

std::string CheckerboardDf3(int n, bool lowerHalf) {
    return testutil::Df3Bytes(n, n, n, 1,
                              [n, lowerHalf](int64_t i) { return CheckerValue(n, i, lowerHalf); });
}

// What the surface of that checkerboard at a threshold holds, built here.
int64_t MeshBytesAt(int n, bool lowerHalf, float threshold) {
    VolumeForRender_cls record;
    record.nx = record.ny = record.nz = n;
    const int64_t count = int64_t(n) * n * n;
    record.data8 = std::shared_ptr<uint8_t[]>(new uint8_t[static_cast<size_t>(count)]);
    for (int64_t i = 0; i < count; ++i)
        record.data8[static_cast<size_t>(i)] = static_cast<uint8_t>(CheckerValue(n, i, lowerHalf));
    IsosurfMesh_cls mesh;
    mesh.Build(record, threshold, false);
    return mesh.ChargedBytes();
}

Isosurface_cls* FindSurface(const char* name) {
    return dynamic_cast<Isosurface_cls*>(gSceneObjCtrl->mRoot.FindByName(name));
}

template <class T> T* AddKind(const char* className, const wxString& name) {
    ParentObj_cls* root = &gSceneObjCtrl->mRoot;
    std::unique_ptr<SceneObj_cls> made = SceneObjFactory::Create(className, root, "ANY", name);
    EXPECT_NE(made, nullptr) << className;
    return made ? static_cast<T*>(root->AppendChild(std::move(made))) : nullptr;
}

// Up to eight surfaces "Iso0" ... each in its own cell of a 4 x 2 grid over
// the view (Iso0 to Iso3 in the upper row), all linked to the hidden volume
// box "V", drawn by the scene draw looking down and read back.
class IsosurfaceRoomTest : public glfixture::GLSceneTest {
protected:
    void SetUp() override {
        GLSceneTest::SetUp();
        openFailures = testutil::RecordOpenFailures([](const wxString&, const wxString&) {});
        gTimeCtrl->mFrameMax.SetValue("4");
        gTimeCtrl->mSubFrameMax.SetValue("1");
        gTimeCtrl->mFrameCurrent.SetValue("0");
        gPreference->mPrefetchLength.SetValue("0");
    }
    void TearDown() override {
        target.reset();
        gMotionBlurCtrl->mSampleIndex = 0;
        gMotionBlurCtrl->mUseMotionBlur.SetValue("0");
        gSceneObjCtrl->mRoot.DeleteChildren();
        MemoryAccount::SetLimitForTesting(-1);
        openFailures.reset();
        GLSceneTest::TearDown();
    }

    // The volume from a checkerboard file (or the numbered files of a
    // series, one a step) and `thresholds.size()` surfaces at those
    // thresholds, under a limit that leaves `room` bytes beside what the
    // program held before.
    void MakeScene(int n, bool lowerHalf, const std::vector<double>& thresholds, int64_t room,
                   int steps = 1) {
        side = n;
        for (int s = 0; s < steps; ++s) {
            const std::string path =
                dir.Path(steps == 1 ? "checker.df3" : "checker_" + std::to_string(s) + ".df3");
            ASSERT_TRUE(testutil::WriteFile(path, CheckerboardDf3(n, lowerHalf)));
        }
        MemoryAccount::SetLimitForTesting(MemoryAccount::HeldBytes() + room);
        auto* v = AddKind<VolumeBox_cls>("VolumeBox_cls", "V");
        ASSERT_NE(v, nullptr);
        v->mPath.SetValue(dir.Path(steps == 1 ? "checker.df3" : "checker_0.df3"));
        v->mDataSequence.SetValue(steps == 1 ? "0" : "1");
        v->mVisible.SetValue("0");
        for (size_t k = 0; k < thresholds.size(); ++k) {
            auto* iso = AddKind<Isosurface_cls>("Isosurface_cls", wxString::Format("Iso%zu", k));
            ASSERT_NE(iso, nullptr);
            iso->mVolumeLink.SetValue("V");
            SetThreshold(iso, thresholds[k]);
            const int col = static_cast<int>(k % 4), row = static_cast<int>(k / 4);
            iso->FindParamGroup("Position", "")->SetInitialValues(-3 + 2 * col, 2 - 4 * row, 0, 0);
            iso->FindParamGroup("Scale", "")->SetInitialValues(0.8, 0.8, 0.8, 0);
            // Lit or not, every face drawn shows.
            Material_cls& m = iso->GetSurfaceMaterial();
            m.FindParamGroup("Ambient")->SetInitialValues(1, 1, 1, 0);
            m.FindParamGroup("Diffuse")->SetInitialValues(1, 1, 1, 0);
        }
    }
    static void SetThreshold(Isosurface_cls* iso, double value) {
        iso->GetIsosurfProp().FindParamGroup("Threshold")->SetInitialValues(value, 0, 0, 0);
    }
    static void SetUseVBO(bool on) {
        for (Isosurface_cls* iso : Surfaces())
            iso->mUseVBO.SetValue(on ? "1" : "0");
    }
    // Every isosurface of the scene, in scene order.
    static std::vector<Isosurface_cls*> Surfaces() {
        std::vector<Isosurface_cls*> all;
        ParentObj_cls& root = gSceneObjCtrl->mRoot;
        for (int i = 0; i < root.GetChildCount(); ++i)
            if (auto* iso = dynamic_cast<Isosurface_cls*>(root.GetChild(i))) all.push_back(iso);
        return all;
    }

    // One paint of the scene (each motion-blur sample when blur is on),
    // read back; the last sample's picture is kept in `shown`.
    void Paint() {
        const int samples = gMotionBlurCtrl->UseMotionBlur() ? blurSamples : 1;
        for (int s = 0; s < samples; ++s) {
            gMotionBlurCtrl->mSampleIndex = s;
            // One target for every paint of the test.
            if (!target) {
                target = std::make_unique<GLFrameBuffer>(kSide, kSide, nullptr, "");
                ASSERT_TRUE(target->MakeFBO(true, false));
            }
            glClearColor(0, 0, 0, 0);
            shown = glfixture::RenderAndRead(*target, [] {
                glfixture::LookDownZ();
                glEnable(GL_DEPTH_TEST);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                glfixture::DrawSceneLookingDown();
                glDisable(GL_DEPTH_TEST);
            });
            shownPerSample[static_cast<size_t>(s)] = SurfacesInView(shown);
        }
        gMotionBlurCtrl->mSampleIndex = 0;
    }
    // Paints, then lets the build whose turn it is end and its redraw
    // request arrive, until no surface builds, waits or is to be taken over.
    // False when it did not settle within `most` paints, or a build hung.
    bool PaintUntilSettled(int most = 100) {
        for (int pass = 0; pass < most; ++pass) {
            Paint();
            if (HasFatalFailure()) return false;
            const auto watchdog = std::chrono::steady_clock::now() + std::chrono::minutes(3);
            while (Isosurface_cls::IsABuildRunning()) {
                if (std::chrono::steady_clock::now() > watchdog) return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            wxAppConsole::GetInstance()->ProcessPendingEvents();
            const std::vector<Isosurface_cls*> all = Surfaces();
            if (std::none_of(all.begin(), all.end(), [](Isosurface_cls* iso) { return iso->IsBuilding(); })) {
                Paint();
                return !HasFatalFailure();
            }
        }
        return false;
    }
    // The grid cell of a surface: where its position puts it.
    static wxRect CellOf(const Isosurface_cls& iso) {
        const int k = std::stoi(iso.GetName().Mid(3).utf8_string());
        const int cell = kSide / 4;
        return wxRect((k % 4) * cell + 2, (1 - k / 4) * (kSide / 2) + kSide / 8 + 2, cell - 4, cell - 4);
    }
    // Names of the surfaces whose cell shows anything, sorted.
    static std::vector<std::string> SurfacesInView(const std::vector<unsigned char>& px) {
        std::vector<std::string> names;
        for (Isosurface_cls* iso : Surfaces()) {
            const wxRect r = CellOf(*iso);
            int lit = 0;
            for (int y = r.y; y < r.GetBottom(); ++y)
                for (int x = r.x; x < r.GetRight(); ++x) {
                    const unsigned char* p = &px[(static_cast<size_t>(y) * kSide + x) * 4];
                    lit += p[0] + p[1] + p[2] > 0 ? 1 : 0;
                }
            if (lit > 0) names.push_back(iso->GetName().utf8_string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // Names of the surfaces that hold a mesh for the blur sample, sorted.
    static std::vector<std::string> SurfacesHolding(int blur = 0) {
        std::vector<std::string> names;
        for (Isosurface_cls* iso : Surfaces())
            if (iso->GetMesh(blur).GetTriangleCount() > 0) names.push_back(iso->GetName().utf8_string());
        std::sort(names.begin(), names.end());
        return names;
    }
    const std::vector<std::string>& Shown(int blur = 0) const {
        return shownPerSample[static_cast<size_t>(blur)];
    }
    // The view after the last paint agrees with what the surfaces hold
    // (once the builds settled).
    void ExpectViewAgrees() const {
        const int samples = gMotionBlurCtrl->UseMotionBlur() ? blurSamples : 1;
        for (int s = 0; s < samples; ++s)
            EXPECT_EQ(Shown(s), SurfacesHolding(s)) << "blur sample " << s;
    }
    // While builds end and are taken over during a paint (a surface drawn
    // before another's draw took its mesh over, or one that took a mesh over
    // and then gave its room to a surface before it), the view shows only
    // surfaces that held a mesh before the paint, after it, or took one over
    // during it: never one that held none throughout.
    void PaintAndExpectNothingWithoutAMesh() {
        const int samples = gMotionBlurCtrl->UseMotionBlur() ? blurSamples : 1;
        std::vector<std::string> before[2];
        for (int s = 0; s < samples; ++s)
            before[s] = SurfacesHolding(s);
        std::vector<std::pair<std::string, int64_t>> serials;
        for (Isosurface_cls* iso : Surfaces())
            serials.emplace_back(iso->GetName().utf8_string(), iso->GetMeshSerial());
        Paint();
        for (int s = 0; s < samples; ++s) {
            const std::vector<std::string> after = SurfacesHolding(s);
            for (const std::string& name : Shown(s)) {
                const Isosurface_cls* iso = FindSurface(name.c_str());
                const auto was = std::find_if(serials.begin(), serials.end(),
                                              [&name](const auto& e) { return e.first == name; });
                const bool tookOne = iso && (was == serials.end() || was->second != iso->GetMeshSerial());
                EXPECT_TRUE(std::count(before[s].begin(), before[s].end(), name) ||
                            std::count(after.begin(), after.end(), name) || tookOne)
                    << name << " is drawn without a mesh, blur sample " << s;
            }
        }
    }
    // Paints, checking each paint, while builds run or wait, at most `most`
    // times; the builds' turns end between paints.
    void PaintThroughBuilds(int most = 40) {
        for (int pass = 0; pass < most && !HasFailure(); ++pass) {
            PaintAndExpectNothingWithoutAMesh();
            while (Isosurface_cls::IsABuildRunning())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            wxAppConsole::GetInstance()->ProcessPendingEvents();
            const std::vector<Isosurface_cls*> all = Surfaces();
            if (std::none_of(all.begin(), all.end(), [](Isosurface_cls* iso) { return iso->IsBuilding(); }))
                return;
        }
    }
    // Opens the scene afresh: its text as it stands read into an empty
    // scene, then painted until it settles.
    std::vector<std::string> ShownAfterAFreshOpen() {
        wxString text;
        ParentObj_cls& root = gSceneObjCtrl->mRoot;
        for (int i = 0; i < root.GetChildCount(); ++i)
            root.GetChild(i)->WriteProject(text);
        root.DeleteChildren();
        Paint();
        ProjectReader_cls::ParseText(text);
        EXPECT_TRUE(PaintUntilSettled());
        ExpectViewAgrees();
        return Shown();
    }

    testutil::TempDir dir;
    std::unique_ptr<testutil::UserMessages> openFailures;
    int side = 0;
    int blurSamples = 2;
    int64_t heldBefore = 0, stepBytes = 0;
    std::unique_ptr<GLFrameBuffer> target;
    std::vector<unsigned char> shown;
    std::vector<std::string> shownPerSample[2];
};

// The small case of the crash: eight surfaces of a 64^3 checkerboard (each
// about 84 MB) at thresholds 0.2 ... 0.9 under a limit that holds two. Once
// the first two are drawn, the eighth is moved to the head of the scene, as
// the console's "Ops.SelectedObject.MoveTo" does: the second one gives its
// room to it and is not drawn, and every paint on the way draws only
// surfaces that hold a mesh.
TEST_F(IsosurfaceRoomTest, ASurfaceMovedAheadOfTheDrawnOnesTakesTheRoomOfTheLastAndEveryPaintDraws) {
    constexpr int n = 64;
    const int64_t mesh = MeshBytesAt(n, false, 0.5f);
    ASSERT_GT(mesh, 80 * kMB);
    ASSERT_NO_FATAL_FAILURE(
        MakeScene(n, false, {0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9}, 2 * mesh + mesh / 4 + 2 * kMB));
    MemoryAccount::ResetPeak();
    ASSERT_TRUE(PaintUntilSettled());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Iso0", "Iso1"}));
    ExpectViewAgrees();

    testutil::LogCapture log;
    gSceneObjCtrl->SelectObject("Iso7", false, true, false);
    gSceneObjCtrl->MoveActiveTo("Iso0", false);
    ASSERT_EQ(Surfaces().front()->GetName(), "Iso7");
    PaintThroughBuilds();
    ASSERT_TRUE(PaintUntilSettled());
    ExpectViewAgrees();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Iso0", "Iso7"}));
    EXPECT_LE(MemoryAccount::PeakBytes(), MemoryAccount::LimitBytes()) << "no surface past the limit";
    EXPECT_EQ(log.Count("gives its"), 1);
    EXPECT_EQ(log.Count("Isosurface \"Iso1\": the surface at threshold"), 1);
    const std::vector<std::string> afterTheMove = Shown();
    EXPECT_EQ(afterTheMove, ShownAfterAFreshOpen()) << "a fresh open of the same scene";
}

// Eight equal surfaces under a limit that holds two, their thresholds
// changed many times in different orders to the same final values, painted
// after every change: once nothing changes, the surfaces drawn are those a
// fresh open of the project draws, the first two in the order a frame draws
// them (the motion-blur sample, then the place in the scene, hidden ones
// last), whichever got room first on the way. Moving a surface up the scene
// or hiding one settles the same way. The limit is never passed, and a
// settled scene builds nothing more.
TEST_F(IsosurfaceRoomTest, AnyHistoryOfThresholdChangesSettlesToTheSurfacesAFreshOpenDraws) {
    enum class History { InSceneOrder, Reversed };
    // Done to the scene as opened, before the threshold changes.
    enum class Edit { None, LastToTheHead, FirstHidden };
    const struct {
        const char* what;
        int surfaces;
        bool blur;
        History history;
        Edit edit;
        std::vector<std::string> drawn; // once settled
    } rows[] = {
        {"every threshold changed in scene order, a paint after each round",
         8,
         false,
         History::InSceneOrder,
         Edit::None,
         {"Iso0", "Iso1"}},
        {"in reverse order, a paint after each change",
         8,
         false,
         History::Reversed,
         Edit::None,
         {"Iso0", "Iso1"}},
        {"the last surface moved to the head of the scene",
         8,
         false,
         History::Reversed,
         Edit::LastToTheHead,
         {"Iso0", "Iso7"}},
        {"the first surface hidden gives its room to the next",
         8,
         false,
         History::InSceneOrder,
         Edit::FirstHidden,
         {"Iso1", "Iso2"}},
        {"two blur samples each, in reverse order", 4, true, History::Reversed, Edit::None, {"Iso0", "Iso1"}},
    };
    constexpr int n = 16;
    const int64_t mesh = MeshBytesAt(n, false, 0.5f);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        gSceneObjCtrl->mRoot.DeleteChildren();
        std::vector<double> thresholds;
        for (int k = 0; k < r.surfaces; ++k)
            thresholds.push_back(0.4 + 0.05 * k);
        ASSERT_NO_FATAL_FAILURE(MakeScene(n, false, thresholds, 2 * mesh + mesh / 2));
        gMotionBlurCtrl->mUseMotionBlur.SetValue(r.blur ? "1" : "0");
        const int64_t limit = MemoryAccount::LimitBytes();
        MemoryAccount::ResetPeak();
        ASSERT_TRUE(PaintUntilSettled());
        EXPECT_EQ(Shown(), (std::vector<std::string>{"Iso0", "Iso1"})) << "the scene as opened";
        ExpectViewAgrees();
        if (r.edit != Edit::None) {
            // The edit alone settles to what the row ends with: the surface
            // now before the second one drawn takes its room, told once.
            testutil::LogCapture log;
            if (r.edit == Edit::LastToTheHead) {
                ParentObj_cls& root = gSceneObjCtrl->mRoot;
                root.InsertChild(root.UnlinkChild(Surfaces().back()), 0);
            } else {
                FindSurface("Iso0")->mVisible.SetValue("0");
            }
            ASSERT_TRUE(PaintUntilSettled());
            EXPECT_EQ(Shown(), r.drawn);
            ExpectViewAgrees();
            const std::string gives = r.edit == Edit::LastToTheHead ? "Iso1" : "Iso0";
            EXPECT_EQ(log.Count("gives its"), 1);
            EXPECT_EQ(log.Count("Isosurface \"" + gives + "\": the surface at threshold"), 1) << gives;
        }
        // Five rounds through other thresholds, then the final ones; every
        // cell is crossed at each of them.
        const int last = r.surfaces - 1;
        for (int round = 0; round <= 5; ++round) {
            auto value = [round](int k) {
                return round < 5 ? 0.2 + 0.1 * ((3 * round + k) % 7) : 0.35 + 0.05 * k;
            };
            if (r.history == History::InSceneOrder) {
                for (int k = 0; k <= last; ++k)
                    SetThreshold(FindSurface(("Iso" + std::to_string(k)).c_str()), value(k));
                PaintAndExpectNothingWithoutAMesh();
            } else {
                for (int k = last; k >= 0; --k) {
                    SetThreshold(FindSurface(("Iso" + std::to_string(k)).c_str()), value(k));
                    PaintAndExpectNothingWithoutAMesh();
                }
            }
            while (Isosurface_cls::IsABuildRunning())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            wxAppConsole::GetInstance()->ProcessPendingEvents();
        }
        ASSERT_TRUE(PaintUntilSettled(200));
        ExpectViewAgrees();
        const std::vector<std::string> afterHistory = Shown();
        EXPECT_EQ(afterHistory, r.drawn);
        if (r.blur) {
            EXPECT_EQ(Shown(1), std::vector<std::string>{}) << "no second blur sample has room";
        }
        std::vector<int64_t> settled;
        for (Isosurface_cls* iso : Surfaces())
            for (int blur = 0; blur < 2; ++blur)
                settled.push_back(iso->GetBuildCount(blur));
        // Each paint would start a build that was due.
        for (int pass = 0; pass < 3; ++pass)
            ASSERT_TRUE(PaintUntilSettled());
        std::vector<int64_t> later;
        for (Isosurface_cls* iso : Surfaces())
            for (int blur = 0; blur < 2; ++blur)
                later.push_back(iso->GetBuildCount(blur));
        EXPECT_EQ(later, settled) << "nothing changed, nothing was built";
        EXPECT_EQ(Shown(), afterHistory);
        EXPECT_LE(MemoryAccount::PeakBytes(), limit) << "no surface past the limit";

        EXPECT_EQ(ShownAfterAFreshOpen(), afterHistory) << "a fresh open of the same project";
        EXPECT_LE(MemoryAccount::PeakBytes(), limit);
        gMotionBlurCtrl->mUseMotionBlur.SetValue("0");
    }
}

// Histories of edits to surfaces that compete for the limit, each step
// followed by paints until the builds settle: every paint draws only
// surfaces that hold a mesh, the settled view agrees with what the surfaces
// hold (and with the rows' expectation where one is given), no surface goes
// past the limit, and a fresh open of the scene as it ends shows the same.
// The volume is a 16^3 checkerboard whose upper half is lower: a threshold
// of 0.3 crosses every cell (a "whole" surface), 0.7 about half of them.
TEST_F(IsosurfaceRoomTest, EveryWayASurfaceLosesOrChangesItsMeshDrawsAndSettlesAsAFreshOpen) {
    constexpr int n = 16;
    const int64_t whole = MeshBytesAt(n, true, 0.3f), half = MeshBytesAt(n, true, 0.7f);
    ASSERT_LT(half, whole * 6 / 10);
    ASSERT_GT(half, whole * 4 / 10);
    using Step = std::function<void()>;
    auto moveToHead = [](const char* name) {
        return Step([name]() {
            gSceneObjCtrl->SelectObject(name, false, true, false);
            gSceneObjCtrl->MoveActiveTo(Surfaces().front()->GetName(), false);
        });
    };
    auto threshold = [](const char* name, double value) {
        return Step([name, value]() { SetThreshold(FindSurface(name), value); });
    };
    auto visible = [](const char* name, bool on) {
        return Step([name, on]() { FindSurface(name)->mVisible.SetValue(on ? "1" : "0"); });
    };
    auto remove = [](const char* name) {
        return Step([name]() {
            gSceneObjCtrl->SelectObject(name, false, true, false);
            gSceneObjCtrl->DeleteSelected();
        });
    };
    const Step undo = []() { gUndoHistory->Undo(); };
    // "UseVBO": the buffers are charged as each surface is first drawn, so
    // which surfaces fit depends on when they were drawn.
    const Step useBuffers = [] { SetUseVBO(true); };
    auto room = [this, whole](double wholes) {
        return Step([this, whole, wholes] {
            MemoryAccount::SetLimitForTesting(heldBefore + static_cast<int64_t>(wholes * whole) + stepBytes);
        });
    };
    auto frame = [](int f) {
        return Step([f]() { gTimeCtrl->mFrameCurrent.SetValue(wxString::Format("%d", f)); });
    };
    // Iso1's threshold keyed from 0.3 on the first frame to 0.7 on the last,
    // then played frame by frame, a paint on each.
    const Step keyedPlayback = [this] {
        const double keys[10] = {0, 0.3, 0, 0, 0, 1, 0.7, 0, 0, 0};
        FindSurface("Iso1")->GetIsosurfProp().FindParamGroup("Threshold")->LoadKeyTable(2, keys);
        for (int f = 0; f <= 4 && !HasFailure(); ++f) {
            gTimeCtrl->mFrameCurrent.SetValue(wxString::Format("%d", f));
            PaintThroughBuilds(1);
        }
    };
    // Iso0, drawn, is deleted while the builds of later surfaces (given new
    // thresholds) wait for their turn behind one held on its worker.
    const Step deletedWhileLaterOnesBuild = [this] {
        testutil::HeldBuilds& gate = testutil::HeldBuilds::Get();
        gate.Set(false);
        Isosurface_cls::SetBuildHook(&testutil::HeldBuilds::Hold);
        SetThreshold(FindSurface("Iso2"), 0.35);
        SetThreshold(FindSurface("Iso3"), 0.35);
        PaintAndExpectNothingWithoutAMesh();
        EXPECT_TRUE(gate.WaitForArrival()) << "a later surface builds";
        gSceneObjCtrl->SelectObject("Iso0", false, true, false);
        gSceneObjCtrl->DeleteSelected();
        PaintAndExpectNothingWithoutAMesh();
        gate.Set(true);
        Isosurface_cls::SetBuildHook(nullptr);
    };
    const std::vector<double> eightWhole(8, 0.3);
    const struct Row {
        const char* what;
        std::vector<double> thresholds;
        double room; // in whole surfaces, beside the volume's step
        int steps;   // files of the volume's series; the second is a whole checkerboard
        bool blur;
        std::vector<Step> history;
        std::vector<std::string> drawn; // settled, when the row knows it
        // With "UseVBO" which surfaces fit depends on when each was first
        // drawn, so a fresh open may settle on others.
        bool asAFreshOpen = true;
    } rows[] = {
        {"drawn from GL buffers, the last surface moved ahead of the drawn ones",
         eightWhole,
         2.5,
         1,
         false,
         {useBuffers, moveToHead("Iso7")},
         {},
         false},
        {"the last surface moved ahead of the drawn ones",
         eightWhole,
         2.5,
         1,
         false,
         {moveToHead("Iso7")},
         {"Iso0", "Iso7"}},
        {"a surface refused for room given a threshold that needs less: tried by its new need",
         {0.3, 0.3, 0.7},
         1.6,
         1,
         false,
         {threshold("Iso1", 0.7)},
         {"Iso0", "Iso1"}},
        {"thresholds of several surfaces changed back and forth",
         {0.3, 0.7, 0.3, 0.7, 0.3},
         2.2,
         1,
         false,
         {threshold("Iso0", 0.7), threshold("Iso2", 0.7), threshold("Iso1", 0.3), threshold("Iso0", 0.3),
          threshold("Iso4", 0.7)},
         {}},
        {"a hidden surface before the drawn ones shown",
         eightWhole,
         2.5,
         1,
         false,
         {visible("Iso0", false), visible("Iso0", true)},
         {"Iso0", "Iso1"}},
        {"a drawn surface deleted, then the deletion undone",
         eightWhole,
         2.5,
         1,
         false,
         {remove("Iso0"), undo},
         {"Iso0", "Iso1"}},
        {"a drawn surface deleted", eightWhole, 2.5, 1, false, {remove("Iso1")}, {"Iso0", "Iso2"}},
        {"a drawn surface deleted while later ones build",
         eightWhole,
         2.5,
         1,
         false,
         {deletedWhileLaterOnesBuild},
         {"Iso1", "Iso2"}},
        {"a threshold keyed from a whole surface to a half one, played through",
         {0.3, 0.3, 0.3},
         1.6,
         1,
         false,
         {keyedPlayback},
         {"Iso0", "Iso1"}},
        {"the limit lowered, then raised",
         eightWhole,
         2.5,
         1,
         false,
         {room(1.2), room(2.5)},
         {"Iso0", "Iso1"}},
        {"the limit lowered for good", eightWhole, 2.5, 1, false, {room(1.2)}, {"Iso0"}},
        {"the volume's step changed and changed back",
         {0.7, 0.7, 0.7, 0.7},
         2.4,
         2,
         false,
         {frame(1), frame(0)},
         {"Iso0", "Iso1", "Iso2", "Iso3"}},
        {"the volume's step changed to one whose surfaces are larger",
         {0.7, 0.7, 0.7, 0.7},
         2.4,
         2,
         false,
         {frame(1)},
         {"Iso0", "Iso1"}},
        {"the volume's step refused for room, then room for it again",
         eightWhole,
         2.5,
         1,
         false,
         {room(-0.5), room(2.5)},
         {"Iso0", "Iso1"}},
        {"motion-blur samples, thresholds changed",
         {0.3, 0.7, 0.3},
         2.2,
         1,
         true,
         {threshold("Iso1", 0.3), threshold("Iso0", 0.7)},
         {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        gSceneObjCtrl->mRoot.DeleteChildren();
        gUndoHistory->Clear();
        gTimeCtrl->mFrameCurrent.SetValue("0");
        heldBefore = MemoryAccount::HeldBytes();
        stepBytes = int64_t(n) * n * n;
        ASSERT_NO_FATAL_FAILURE(
            MakeScene(n, true, r.thresholds, static_cast<int64_t>(r.room * whole) + stepBytes, r.steps));
        if (r.steps > 1) {
            ASSERT_TRUE(testutil::WriteFile(dir.Path("checker_1.df3"), CheckerboardDf3(n, false)));
        }
        gMotionBlurCtrl->mUseMotionBlur.SetValue(r.blur ? "1" : "0");
        ASSERT_TRUE(PaintUntilSettled());
        ExpectViewAgrees();
        for (const Step& step : r.history) {
            testutil::LogCapture log;
            step();
            // A lowered limit finds more held than it allows: nothing is
            // taken beyond what was held then or beyond the limit.
            const int64_t heldAtStep = MemoryAccount::HeldBytes();
            MemoryAccount::ResetPeak();
            PaintThroughBuilds();
            ASSERT_TRUE(PaintUntilSettled());
            ExpectViewAgrees();
            EXPECT_LE(MemoryAccount::PeakBytes(), std::max(heldAtStep, MemoryAccount::LimitBytes()))
                << "no surface past the limit";
            // A record and the view say the same: no surface drawn now (at
            // the blur sample the record names) was told not to be on the way.
            for (int sample = 0; sample < (r.blur ? 2 : 1); ++sample)
                for (const std::string& name : Shown(sample))
                    for (const std::string& m : log.messages) {
                        const bool ofSample = m.find("for motion-blur sample") == std::string::npos
                                                  ? sample == 0
                                                  : m.find("for motion-blur sample " +
                                                           std::to_string(sample + 1)) != std::string::npos;
                        EXPECT_FALSE(ofSample && m.find("Isosurface \"" + name + "\"") != std::string::npos &&
                                     m.find("not drawn") != std::string::npos)
                            << m;
                    }
        }
        const std::vector<std::string> settled = Shown();
        if (!r.drawn.empty()) {
            EXPECT_EQ(settled, r.drawn);
        }
        if (r.blur) {
            EXPECT_EQ(Shown(1), SurfacesHolding(1));
        }
        const std::vector<std::string> afresh = ShownAfterAFreshOpen();
        if (r.asAFreshOpen) {
            EXPECT_EQ(settled, afresh) << "a fresh open of the same scene";
        }
        gMotionBlurCtrl->mUseMotionBlur.SetValue("0");
    }
}

// The same case in the program as a user meets it: the project opened in the
// main window, whose view paints as the builds end, and the eighth surface
// moved to the head with the console's command. The view goes on painting,
// the eighth surface is drawn and the second is not; undoing the move gives
// the second its room back.
class IsosurfaceRoomProgramTest : public testutil::DataWindowFixture {
protected:
    // Paints the main window's view until no surface builds; the time-out
    // only ends a hung run.
    bool PaintUntilSettled() {
        auto* view = FindPanel<View3D_cls>("VIEW3D");
        if (!view || !view->GetCanvas()) return false;
        GLCanvas_cls* canvas = view->GetCanvas();
        int quiet = 0;
        return testutil::PumpUntil(
            [&] {
                canvas->Refresh(false);
                canvas->Update();
                bool building = Isosurface_cls::IsABuildRunning();
                ParentObj_cls& root = gSceneObjCtrl->mRoot;
                for (int i = 0; i < root.GetChildCount(); ++i)
                    if (auto* iso = dynamic_cast<Isosurface_cls*>(root.GetChild(i)))
                        building = building || iso->IsBuilding();
                // A few quiet paints in a row: the last take-over drawn.
                quiet = building ? 0 : quiet + 1;
                return quiet >= 3;
            },
            300000);
    }
    static std::vector<std::string> Holding() {
        std::vector<std::string> names;
        ParentObj_cls& root = gSceneObjCtrl->mRoot;
        for (int i = 0; i < root.GetChildCount(); ++i)
            if (auto* iso = dynamic_cast<Isosurface_cls*>(root.GetChild(i)))
                if (iso->GetMesh().GetTriangleCount() > 0) names.push_back(iso->GetName().utf8_string());
        std::sort(names.begin(), names.end());
        return names;
    }

    testutil::TempDir data;
};

TEST_F(IsosurfaceRoomProgramTest, TheConsolesMoveOfASurfaceAheadOfTheDrawnOnesKeepsTheViewPainting) {
    constexpr int n = 32;
    const int64_t mesh = MeshBytesAt(n, false, 0.5f);
    ASSERT_TRUE(testutil::WriteFile(data.Path("checker.df3"), CheckerboardDf3(n, false)));
    ParentObj_cls* root = &gSceneObjCtrl->mRoot;
    root->DeleteChildren();
    auto* v = static_cast<VolumeBox_cls*>(
        root->AppendChild(SceneObjFactory::Create("VolumeBox_cls", root, "ANY", "V")));
    ASSERT_NE(v, nullptr);
    v->mPath.SetValue(data.Path("checker.df3"));
    v->mDataSequence.SetValue("0");
    v->mVisible.SetValue("0");
    for (int k = 0; k < 8; ++k) {
        auto* iso = static_cast<Isosurface_cls*>(root->AppendChild(
            SceneObjFactory::Create("Isosurface_cls", root, "ANY", wxString::Format("Iso%d", k))));
        ASSERT_NE(iso, nullptr);
        iso->mVolumeLink.SetValue("V");
        iso->GetIsosurfProp().FindParamGroup("Threshold")->SetInitialValues(0.2 + 0.1 * k, 0, 0, 0);
    }
    const std::string project = data.Path("checker.mvx");
    ASSERT_TRUE(controller->Save(project));
    root->DeleteChildren();
    MemoryAccount::SetLimitForTesting(MemoryAccount::HeldBytes() + 2 * mesh + mesh / 4 + 2 * kMB);

    controller->Open(project);
    ASSERT_NE(FindSurface("Iso7"), nullptr) << "the project did not open";
    ASSERT_TRUE(PaintUntilSettled());
    EXPECT_EQ(Holding(), (std::vector<std::string>{"Iso0", "Iso1"}));
    // The volume's step was read as the view first drew it; that is over.
    wxLog::FlushActive();
    EXPECT_FALSE(frame->GetStatusBar()->GetStatusText(0).Contains("Reading"))
        << frame->GetStatusBar()->GetStatusText(0);

    LuaConsole console;
    gLuaSceneApi->GiveConsoleModules(console);
    const size_t logged = gLogGuiEX->mHistory.size();
    EXPECT_EQ(console.Run("Ops.SelectObject('Iso7') Ops.SelectedObject.MoveTo('Iso0', false)"), "");
    ASSERT_TRUE(PaintUntilSettled());
    EXPECT_EQ(Holding(), (std::vector<std::string>{"Iso0", "Iso7"}));
    wxLog::FlushActive(); // as at idle
    int told = 0;
    for (size_t i = logged; i < gLogGuiEX->mHistory.size(); ++i)
        told += gLogGuiEX->mHistory[i].Contains("Isosurface \"Iso1\": the surface at threshold") ? 1 : 0;
    EXPECT_EQ(told, 1);
    const wxString status = frame->GetStatusBar()->GetStatusText(0);
    EXPECT_TRUE(status.Contains("Isosurface \"Iso1\"")) << status;

    // Room for a third surface: the second is drawn again, and the status
    // bar no longer says it is not.
    MemoryAccount::SetLimitForTesting(MemoryAccount::LimitBytes() + mesh);
    ASSERT_TRUE(PaintUntilSettled());
    EXPECT_EQ(Holding(), (std::vector<std::string>{"Iso0", "Iso1", "Iso7"}));
    wxLog::FlushActive();
    EXPECT_FALSE(frame->GetStatusBar()->GetStatusText(0).Contains("Isosurface \"Iso1\""))
        << frame->GetStatusBar()->GetStatusText(0);

    // Undoing the move gives the third place back to the third surface.
    gUndoHistory->Undo();
    ASSERT_TRUE(PaintUntilSettled());
    EXPECT_EQ(Holding(), (std::vector<std::string>{"Iso0", "Iso1", "Iso2"}));
    EXPECT_LE(MemoryAccount::HeldBytes(), MemoryAccount::LimitBytes());
}

} // namespace room
} // namespace
