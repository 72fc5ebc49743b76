// The figures of memory a user reads in the main window, and what a step
// that cannot be shown keeps: every data row of the timeline shows what its
// object holds, counted as the status bar counts it; a volume step whose
// texture has no room beside the volume and surface on screen is not read,
// the surface stays drawn through the user's next edits, and the one record
// of the refusal names the status bar's figure among what is held.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/statusbr.h>

#include "app/clspreference.h"
#include "common/glfixture.h"
#include "common/guitestutil.h"
#include "common/logcapture.h"
#include "common/mainwindowfixture.h"
#include "common/outlinerpaint.h"
#include "common/particlefiles.h"
#include "common/tempdir.h"
#include "common/userhands.h"
#include "common/usermessages.h"
#include "common/volumefiles.h"
#include "core/clsmemoryaccount.h"
#include "glcanvas/clsglcanvas.h"
#include "glcanvas/clsview3d.h"
#include "mygl/clsglextention.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "property/clsoutliner.h"
#include "property/clsoutlinermain.h"
#include "property/clsproperty.h"
#include "property/clspropertyobject.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsisosurface.h"
#include "sceneobj/dataviewer/clsvolumebox.h"
#include "sceneobj/object/clsisosurfprop.h"
#include "simdata/clsdatasequence.h"
#include "simdata/clsisosurfmesh.h"
#include "simdata/clsstreamlinesnap.h"
#include "simdata/clsvolumeforrender.h"
#include "timeline/clstimeline.h"
#include "timeline/clstimelineparam.h"
#include "timeline/clstimelinetics.h"

namespace {

// Watchdog of the waits: a hung run ends, a slow one does not.
constexpr int kWatchdogMs = 240000;

class MemoryFiguresTest : public testutil::MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        openFailures = testutil::RecordOpenFailures([](const wxString&, const wxString&) {});
        StartFrame();
        if (HasFatalFailure()) return;
        view = FindPanel<View3D_cls>("VIEW3D");
        timeline = FindPanel<Timeline_cls>("TIMELINE");
        outliner = FindPanel<Outliner_cls>("OUTLINER");
        ASSERT_TRUE(view && view->GetCanvas() && timeline && outliner);
        canvas = view->GetCanvas();
        // Room for the outliner's switches and the timeline's rows.
        MoveSash(outliner->GetParentSplitter(), 2, 700);
        MoveSash(timeline->GetParentSplitter(), 1, 500);
        frame->Raise();
        ASSERT_TRUE(testutil::PumpUntil(
            [&] { return outliner->GetSize().x > 400 && timeline->mChannels->GetClientSize().y > 150; },
            kWatchdogMs));
        gTimeCtrl->mFrameMax.SetValue("2");
        gTimeCtrl->mSubFrameMax.SetValue("1");
        gTimeCtrl->mFrameCurrent.SetValue("0");
        // Only the steps on show are read: the figures are theirs alone.
        gPreference->mPrefetchLength.SetValue("0");
    }
    void TearDown() override {
        MemoryAccount::SetLimitForTesting(-1);
        MainWindowFixture::TearDown();
        openFailures.reset();
    }

    // A data object put first in the scene, so that its timeline row is in
    // sight.
    template <class T> T* AddFirst(const char* className, const char* name, int at) {
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        std::unique_ptr<SceneObj_cls> made = SceneObjFactory::Create(className, root, "ANY", name);
        EXPECT_NE(made, nullptr) << className;
        if (!made) return nullptr;
        auto* object = static_cast<T*>(made.get());
        root->InsertChild(std::move(made), at);
        return object;
    }
    // A data object reading a single file, or the series it begins.
    SceneObj_cls* AddData(const char* className, const char* name, const std::string& path, int at,
                          bool series) {
        auto* object = AddFirst<DataViewerBase_cls>(className, name, at);
        if (!object) return nullptr;
        object->mPath.SetValue(path);
        object->mDataSequence.SetValue(series ? "1" : "0");
        return object;
    }

    // The view drawn as a paint draws it, and the idle loop run after it.
    void PaintView() {
        canvas->Refresh(false);
        canvas->Update();
        testutil::PumpEvents(20);
    }
    // Paints the view until cond() holds.
    bool PaintUntil(const std::function<bool()>& cond) {
        return testutil::PumpUntil(
            [&] {
                PaintView();
                return cond();
            },
            kWatchdogMs);
    }
    // The figure at the start of an object's timeline row, as its last real
    // paint drew it.
    wxString RowFigure(const wxString& object) {
        TimelineParam_cls* list = timeline->mChannels;
        list->Refresh(false);
        list->Update();
        const int row = list->mRowPaths.Index(object);
        if (row == wxNOT_FOUND || static_cast<size_t>(row) >= list->mDataFigures.size()) return "no row";
        return list->mDataFigures[static_cast<size_t>(row)];
    }
    wxString StatusFigures() const { return frame->GetStatusBar()->GetStatusText(5); }
    // What the status bar shows for what the scene's data hold now.
    static wxString StatusFor(int64_t dataBytes) {
        return wxString::Format("%lldMB 0MB(Tex)", static_cast<long long>(MemoryAccount::HeldMB(dataBytes)));
    }
    static wxString MB(int64_t bytes) {
        return wxString::Format("%lld", static_cast<long long>(MemoryAccount::HeldMB(bytes)));
    }
    static int64_t SceneData() { return gSceneObjCtrl->mRoot.SumDataBytes(); }
    // Pixels of the left third of the view's last picture that differ from
    // the background (its lower left corner): the surface placed there.
    int SurfacePixels() const {
        if (!canvas->SetGLContext()) return -1;
        const wxSize size = canvas->GetClientSize();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        const std::vector<unsigned char> rgba = glfixture::ReadRGBA(0, 0, size.x, size.y);
        int n = 0;
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x / 3; ++x) {
                const unsigned char* p = &rgba[(static_cast<size_t>(y) * size.x + x) * 4];
                n += p[0] != rgba[0] || p[1] != rgba[1] || p[2] != rgba[2] ? 1 : 0;
            }
        return n;
    }
    // The status bar as the idle check leaves it once the scene is drawn.
    bool StatusShows(const wxString& text) {
        return testutil::PumpUntil([&] { return StatusFigures() == text; }, kWatchdogMs);
    }

    testutil::TempDir dir;
    std::unique_ptr<testutil::UserMessages> openFailures;
    testutil::UserHands hands;
    View3D_cls* view = nullptr;
    GLCanvas_cls* canvas = nullptr;
    Timeline_cls* timeline = nullptr;
    Outliner_cls* outliner = nullptr;
};

// Series of volumes of either depth, of particles and of streamlines, both
// steps of each read (the shown one and the one read ahead): each one's
// timeline row shows what it holds in MB, cut to whole MB as the status bar
// cuts its figure, which is what they hold together.
TEST_F(MemoryFiguresTest, EveryDataRowShowsWhatItsObjectHolds) {
    const int64_t kParticle = 12 + 1 + 4; // position, type byte, size
    const auto streamlines = [](int vertices) {
        std::string text;
        for (int k = 0; k < vertices; ++k)
            text += std::to_string(k) + " 0.25 0.125 0.5 0\n";
        return text;
    };
    const struct {
        const char* what;
        const char* className;
        const char* name;
        const char* extension;
        std::string bytes; // of a step; empty: hollow particle steps
        int64_t holds;     // both steps
    } rows[] = {
        {"8-bit volume steps of 2 MB", "VolumeBox_cls", "V8", ".df3",
         testutil::Df3Bytes(128, 128, 128, 1, [](int64_t i) { return i % 200; }), 2 * 128 * 128 * 128},
        {"16-bit volume steps of 1.7 MB, 3.4 cut to 3", "VolumeBox_cls", "V16", ".df3",
         testutil::Df3Bytes(96, 96, 96, 2, [](int64_t i) { return i % 200; }), 2 * 2 * 96 * 96 * 96},
        {"particle steps of 3.2 MB", "Particle_cls", "P", ".dat", std::string(), 2 * 200000 * kParticle},
        {"streamline steps with a ghost vertex at each end", "Streamline_cls", "S", ".txt",
         streamlines(100000), 2 * (100000 + 2) * StreamlineSnap_cls::kBytesPerVertex},
    };
    gPreference->mPrefetchLength.SetValue("2");
    int64_t total = 0;
    int at = 0;
    for (const auto& r : rows) {
        for (int step = 0; step < 2; ++step) {
            const std::string path =
                dir.Path(r.name + std::string("_000") + std::to_string(step) + r.extension);
            if (r.bytes.empty())
                ASSERT_TRUE(testutil::WriteHollowDefaultStep(path, 200000, static_cast<float>(step)));
            else
                ASSERT_TRUE(testutil::WriteFile(path, r.bytes));
        }
        ASSERT_NE(
            AddData(r.className, r.name, dir.Path(r.name + std::string("_0000") + r.extension), at++, true),
            nullptr);
        total += r.holds;
    }
    ASSERT_TRUE(PaintUntil([&] { return SceneData() == total; })) << SceneData() << " of " << total;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(gSceneObjCtrl->mRoot.FindByName(r.name)->DataBytes(), r.holds);
        EXPECT_EQ(RowFigure(r.name), MB(r.holds));
    }
    EXPECT_TRUE(StatusShows(StatusFor(total))) << StatusFigures();
}

// A volume and its isosurface on screen under a limit with room for a
// newcomer's voxels, not for them and their texture: the newcomer's step is
// not read, whether the user shows the volume, changes the surface or moves
// to the next step, and the surface stays drawn throughout. Its timeline row
// and the status bar show that it holds nothing, and one record tells the
// refusal with the status bar's figure in what is held.
TEST_F(MemoryFiguresTest, ANewcomerThatCannotBeShownKeepsNothingAndTheSurfaceStaysDrawn) {
    constexpr int kSide = 128;
    constexpr int64_t kShownStep = int64_t(kSide) * kSide * kSide;
    ASSERT_TRUE(testutil::WriteFile(dir.Path("a.df3"), testutil::SphereBlobDf3(kSide, 0.45)));
    // The newcomer last in the list, hidden; the volume and its surface side
    // by side before it.
    auto* b = static_cast<VolumeBox_cls*>(AddData("VolumeBox_cls", "B", dir.Path("b_0000.df3"), 0, true));
    auto* iso = AddFirst<Isosurface_cls>("Isosurface_cls", "Iso", 0);
    auto* a = static_cast<VolumeBox_cls*>(AddData("VolumeBox_cls", "A", dir.Path("a.df3"), 0, false));
    ASSERT_TRUE(a && iso && b);
    b->mVisible.SetValue("0");
    b->FindParamGroup("Position", "")->SetInitialValues(40, 0, 0, 0);
    a->FindParamGroup("Position", "")->SetInitialValues(1.2, 0, 0, 0);
    iso->FindParamGroup("Position", "")->SetInitialValues(-1.2, 0, 0, 0);
    iso->mVolumeLink.SetValue("A");
    ASSERT_TRUE(PaintUntil([&] { return iso->GetMesh().GetTriangleCount() > 0 && !iso->IsBuilding(); }));
    const int surfaceDrawn = SurfacePixels();
    ASSERT_GT(surfaceDrawn, 100) << "the surface is not in the view";

    // The limit lowered to leave room for the surface twice and a half
    // beside what the view shows (memory kept only for reuse given back
    // first); the newcomer's steps fit in that room, with their texture not.
    MemoryAccount::GiveBackKept();
    const int64_t held = MemoryAccount::HeldBytes();
    const int64_t room = iso->GetMeshBytes() * 5 / 2;
    MemoryAccount::SetLimitForTesting(held + room);
    MemoryAccount::ResetPeak();
    int newSide = 1;
    while (int64_t(newSide) * newSide * newSide <= room * 11 / 20)
        ++newSide;
    const int64_t newStep = int64_t(newSide) * newSide * newSide;
    ASSERT_LT(newStep, room * 2 / 3);
    ASSERT_GT(2 * newStep, room);
    for (const char* name : {"b_0000.df3", "b_0001.df3"})
        ASSERT_TRUE(
            testutil::WriteFile(dir.Path(name), testutil::Df3Bytes(newSide, newSide, newSide, 1,
                                                                   [](int64_t i) { return i % 200; })));
    ASSERT_TRUE(StatusShows(StatusFor(SceneData())));
    EXPECT_EQ(RowFigure("A"), MB(kShownStep));
    EXPECT_EQ(RowFigure("B"), "0");

    OutlinerMain_cls* tree = outliner->GetTree();
    Property_cls* property = FindPanel<Property_cls>("PROPERTY");
    ASSERT_NE(property, nullptr);
    testutil::LogCapture log;
    const struct {
        const char* what;
        std::function<void()> act;
        int told; // refusals told by then
    } steps[] = {
        {"the user shows the newcomer",
         [&] {
             testutil::PaintOutliner(tree);
             const int row = tree->FindRow("B");
             ASSERT_GE(row, 0);
             const wxRect& eye = tree->mVisibleRects[static_cast<size_t>(row)];
             hands.ClickAt(tree->ClientToScreen(wxPoint(eye.x + eye.width / 2, eye.y + eye.height / 2)));
             ASSERT_EQ(b->mVisible.GetInt(), 1);
         },
         1},
        {"the user types a lower threshold: the surface is built again, larger",
         [&] {
             gSceneObjCtrl->SelectObject("Iso", false, true, false);
             hands.ShowPage(property, Property_cls::Slot_Object);
             PropertyObject_cls* page = property->GetObjectPage();
             ASSERT_NE(page, nullptr);
             MultiInputPanel_cls* rows = nullptr;
             ASSERT_TRUE(testutil::PumpUntil(
                 [&] {
                     rows = page->GetSectionPanel() ? page->GetSectionPanel()->FindSection("Iso") : nullptr;
                     return rows != nullptr;
                 },
                 kWatchdogMs));
             const int64_t serial = iso->GetMeshSerial();
             hands.TypeAndReturn(testutil::UserHands::TextAt(rows, iso->GetIsosurfProp().mThreshold), "0.35");
             ASSERT_TRUE(PaintUntil([&] { return iso->GetMeshSerial() > serial && !iso->IsBuilding(); }));
         },
         1},
        {"the user moves to the next step",
         [&] {
             TimelineTics_cls* ruler = timeline->mRuler;
             ruler->Refresh(false);
             ruler->Update();
             const wxPoint at(ruler->TimeToX(1.5 / 2, 0), ruler->GetClientSize().y / 2);
             hands.ClickAt(ruler->ClientToScreen(at));
             ASSERT_TRUE(testutil::PumpUntil([] { return gTimeCtrl->GetFrameCurrent() == 1; }, kWatchdogMs));
         },
         1},
    };
    std::string firstStatus;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        if (HasFatalFailure()) return;
        PaintView();
        PaintView();
        EXPECT_EQ(b->GetDataSequence()->DataBytes(), 0) << "the newcomer holds voxels";
        EXPECT_EQ(b->GetCurrentRecord().HeldBytes(), 0);
        EXPECT_LE(MemoryAccount::PeakBytes(), held + room);
        EXPECT_GT(iso->GetMesh().GetTriangleCount(), 0) << "the surface gave its room";
        EXPECT_GT(SurfacePixels(), surfaceDrawn / 2) << "the surface is not drawn";
        EXPECT_EQ(RowFigure("B"), "0");
        EXPECT_EQ(RowFigure("A"), MB(kShownStep));
        const wxString status = StatusFor(SceneData());
        EXPECT_TRUE(StatusShows(status)) << StatusFigures() << " for " << status;
        wxLog::FlushActive();
        EXPECT_EQ(log.Count("memory limit of"), s.told);
        EXPECT_EQ(log.Count("it is not drawn"), 0);
        EXPECT_EQ(log.Count("b_0000.df3:: Read Start") + log.Count("b_0001.df3:: Read Start"), 0);
        const std::string told = "\"B\": step 0 (" + dir.Path("b_0000.df3") + ", " + std::to_string(newSide) +
                                 " x " + std::to_string(newSide) + " x " + std::to_string(newSide) +
                                 " voxels, 8-bit) with its 3-D texture needs ";
        EXPECT_EQ(log.Count(told), s.told) << (log.messages.empty() ? "" : log.messages.front());
        if (firstStatus.empty()) firstStatus = status.BeforeFirst('M').utf8_string();
    }
    // What the record counts as held names the status bar's figure of then.
    EXPECT_EQ(log.Count(" MB held: " + firstStatus + " MB of data, as the status bar shows, and "), 1)
        << (log.messages.empty() ? "" : log.messages.front());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
