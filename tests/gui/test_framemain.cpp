// The main window: start-up layout at the first idle event, refresh delivery
// at idle, and "Quit" on close.
#include <gtest/gtest.h>

#include "clsframemain.h"
#include "common/globalsfixture.h"
#include "common/guitestutil.h"
#include "common/logcapture.h"
#include "common/tempdir.h"
#include "core/clslinesource.h"
#include "fileio/clsprojectreader.h"
#include "gui/paneltestsupport.h"
#include "script/clsluahost.h"
#include "simdata/clsreadnotice.h"

namespace {

// Layout text without the panels' own settings blocks.
wxString TreeOnly(const wxString& text) {
    wxString out, line;
    LineSource src(text);
    bool inBlock = false;
    while (src.ReadLine(line)) {
        if (line.StartsWith("ConfItemList::Begin::"))
            inBlock = true;
        else if (inBlock && line == "ConfItemList::End")
            inBlock = false;
        else if (!inBlock)
            out << line << "\n";
    }
    return out;
}

class FrameMainTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        testpanels::RegisterTestKinds();
        testpanels::Journal().clear();
        FirstIdlePending = 1;
    }
    void TearDown() override {
        if (frame) frame->Destroy();
        testutil::PumpEvents(30);
        testpanels::UnregisterTestKinds();
        GlobalsFixture::TearDown();
    }
    void StartFrame() {
        frame = new FrameMain_cls();
        ASSERT_TRUE(testutil::PumpUntil([this] { return frame->IsShown(); }));
    }
    FrameMain_cls* frame = nullptr;
};

TEST_F(FrameMainTest, FirstIdleReadsTheStartUpLayout) {
    StartFrame();
    std::string expected = testutil::ReadFile(controller->mExeDir.ToStdString() + "/Resource/InitLayout.mvx");
    ASSERT_FALSE(expected.empty());
    wxString written;
    frame->WriteLayout(written);
    // The window's size line may differ (the screen decides); the tree must not.
    EXPECT_EQ(TreeOnly(written).AfterFirst('\n'),
              TreeOnly(wxString::FromUTF8(expected.c_str())).AfterFirst('\n'));
}

TEST_F(FrameMainTest, MissingLayoutGivesOneView3D) {
    testutil::TempDir dir;
    controller->mExeDir = dir.Root();
    StartFrame();
    ASSERT_NE(frame->GetRoot(), nullptr);
    wxString written;
    frame->GetRoot()->WriteLayout(written);
    EXPECT_EQ(written, "SplittableWindow::Panel\nwxPanelEX::VIEW3D\nConfItemList::Begin::VIEW3DSettings\n"
                       "FontSize=2\nActive=0\nNote=plain\nConfItemList::End\nSplittableWindow::Close\n");
}

TEST_F(FrameMainTest, IdleDeliversQueuedRequestsThenIdle) {
    StartFrame();
    testpanels::Journal().clear();
    controller->PostRequest("OUTLINER");
    ASSERT_TRUE(testutil::PumpUntil([] {
        for (const auto& j : testpanels::Journal())
            if (j.find(":IDLE") != std::string::npos) return true;
        return false;
    }));
    const auto& j = testpanels::Journal();
    auto outliner = std::find_if(j.begin(), j.end(), [](const std::string& s) {
        return s.find("OUTLINER#") == 0 && s.find(":OUTLINER") != std::string::npos;
    });
    ASSERT_NE(outliner, j.end());
    EXPECT_TRUE(controller->mRequestQueue.empty());
}

TEST_F(FrameMainTest, ProjectFrameLinesReplaceTheTree) {
    StartFrame();
    ProjectReader_cls::ParseText("FrameMain::0::900::700\nSplittableWindow::Panel\nwxPanelEX::CONSOLE\n"
                                 "SplittableWindow::Close\n");
    wxString written;
    frame->GetRoot()->WriteLayout(written);
    EXPECT_TRUE(written.StartsWith("SplittableWindow::Panel\nwxPanelEX::CONSOLE\n")) << written;
}

TEST_F(FrameMainTest, CloseBroadcastsQuit) {
    StartFrame();
    testpanels::Journal().clear();
    frame->Close();
    frame = nullptr;
    testutil::PumpEvents(30);
    bool quit = false;
    for (const auto& j : testpanels::Journal())
        quit |= j.find(":Quit()") != std::string::npos;
    EXPECT_TRUE(quit);
}

} // namespace

namespace {

TEST_F(FrameMainTest, LuaErrorsReachTheLogThroughTheMainWindow) {
    StartFrame();
    testutil::LogCapture log;
    LuaHost host;
    host.DoString("this is not lua");
    ASSERT_NE(host.GetState(), nullptr);
    PostLuaError(host.GetState(), "ExpressionTest");
    ASSERT_TRUE(testutil::PumpUntil([&] { return log.Contains("ExpressionTest"); }));
}

} // namespace

namespace {

TEST_F(FrameMainTest, FinishedReadRefreshesTheTimeline) {
    StartFrame();
    testpanels::Journal().clear();
    ReadNotice_cls::PostReadFinished();
    ASSERT_TRUE(testutil::PumpUntil([] {
        for (const auto& j : testpanels::Journal())
            if (j.find("TIMELINE#") == 0 && j.find(":TIMELINE") != std::string::npos) return true;
        return false;
    }));
}

} // namespace

#include <atomic>
#include <cerrno>

#include <wx/bmpbuttn.h>
#include <wx/gauge.h>
#include <wx/ribbon/bar.h>
#include <wx/statusbr.h>

#include "app/clsmyapp.h"
#include "app/clsribbonbar.h"
#include "common/savefaults.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectwriter.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "widgetctrl/clswxlogguiex.h"

namespace {

wxString StatusField(FrameMain_cls* frame, int i) {
    return frame->GetStatusBar()->GetStatusText(i);
}

TEST_F(FrameMainTest, WindowHoldsRibbonStatusFieldsAndTitle) {
    StartFrame();
    wxSizer* sizer = frame->GetSizer();
    ASSERT_GE(sizer->GetItemCount(), 2u);
    EXPECT_EQ(sizer->GetItem(size_t{0})->GetWindow(), frame->GetRibbon().GetBarWindow());
    EXPECT_EQ(sizer->GetItem(size_t{1})->GetWindow(), frame->GetRoot());
    wxStatusBar* bar = frame->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetName(), "status_line");
    ASSERT_EQ(bar->GetFieldsCount(), 6);
    for (int i : {1, 3})
        EXPECT_EQ(StatusField(frame, i), wxString::Format("field_%d", i));
    EXPECT_EQ(frame->GetTitle(), "Morvalen4 ver 1.0 (2026/12/14)");
    // Every later idle event shows the memory in use.
    ASSERT_TRUE(testutil::PumpUntil([this] { return StatusField(frame, 5) == "0MB 0MB(Tex)"; }));
    // The abort button sits at the right end of field 1, the gauges 2 pixels below their fields' tops.
    wxRect f1, f3;
    ASSERT_TRUE(bar->GetFieldRect(1, f1));
    ASSERT_TRUE(bar->GetFieldRect(3, f3));
    EXPECT_EQ(frame->GetAbortButton()->GetPosition(), wxPoint(f1.x + f1.width - 16, f1.y + 2));
    EXPECT_EQ(frame->GetProgressGauge()->GetPosition(), wxPoint(f1.x, f1.y + 2));
    EXPECT_EQ(frame->GetRecordGauge()->GetPosition(), wxPoint(f3.x, f3.y + 2));
}

TEST_F(FrameMainTest, ProgressShowsPercentAndDetailOnce) {
    StartFrame();
    frame->SetProgressDetail("reading");
    frame->ShowProgress(40, true);
    EXPECT_EQ(StatusField(frame, 2), "40%:reading");
    EXPECT_EQ(frame->GetProgressGauge()->GetValue(), 40);
    EXPECT_EQ(StatusField(frame, 4), "Not Recording");
    frame->ShowProgress(70, true);
    EXPECT_EQ(StatusField(frame, 2), "70%");
    frame->SetStatusMessage("hello");
    EXPECT_EQ(StatusField(frame, 0), "hello");
}

TEST_F(FrameMainTest, AddBoxCommandAddsAnUndoableBox) {
    StartFrame();
    ASSERT_EQ(gSceneObjCtrl->mRoot.FindByName("Box.001"), nullptr);
    wxCommandEvent command(wxEVT_MENU, 5017);
    wxPostEvent(frame, command);
    ASSERT_TRUE(testutil::PumpUntil([] { return gSceneObjCtrl->mRoot.FindByName("Box.001") != nullptr; }));
    gUndoHistory->Undo();
    EXPECT_EQ(gSceneObjCtrl->mRoot.FindByName("Box.001"), nullptr);
}

TEST_F(FrameMainTest, EscapeLeavesFullScreenUnlessTypingIntoText) {
    StartFrame();
    struct Case {
        const char* what;
        const char* focusName; // what the idle handler wrote into field 0
        bool fullScreenAfter;
    };
    const Case cases[] = {{"a text control has the focus", "text", true},
                          {"a panel has the focus", "panel", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->ShowFullScreen(true);
        frame->GetRibbon().GetBarWindow()->Hide();
        frame->SetStatusMessage(c.focusName);
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        frame->OnCharHook(key);
        EXPECT_EQ(frame->IsFullScreen(), c.fullScreenAfter);
        EXPECT_EQ(frame->GetRibbon().GetBarWindow()->IsShown(), !c.fullScreenAfter);
    }
    frame->ShowFullScreen(false);
    frame->GetRibbon().GetBarWindow()->Show();
}

TEST_F(FrameMainTest, SaveAndLoadKeepTitleRecentListAndScene) {
    StartFrame();
    testutil::TempDir dir;
    std::vector<wxString> reports;
    auto old = MainController::SetFailureReporter([&](const wxString& t) { reports.push_back(t); });
    gSceneObjCtrl->NewPrimitive(1, "");
    const std::string path = dir.Path("scene.mvx");
    ASSERT_TRUE(controller->Save(path));
    EXPECT_EQ(frame->GetTitle(), frame->GetBaseTitle() + " - " + path);
    const std::string saved = testutil::ReadFile(path);

    // A save that cannot replace the file changes neither file, title, path nor list.
    const auto recent = controller->mRecentFiles;
    gSceneObjCtrl->NewPrimitive(1, "");
    {
        testutil::SaveFault fault(Platform::FileStep::Rename, EIO);
        EXPECT_FALSE(controller->Save(dir.Path("other.mvx")));
        EXPECT_FALSE(controller->Save(path));
    }
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(testutil::ReadFile(path), saved);
    EXPECT_EQ(frame->GetTitle(), frame->GetBaseTitle() + " - " + path);
    EXPECT_EQ(controller->mLastFileMVX.mValue, wxString(path));
    EXPECT_EQ(controller->mRecentFiles, recent);

    // A damaged project leaves the scene as it was.
    ASSERT_TRUE(testutil::WriteFile(dir.Path("damaged.mvx.gz"), std::string("\x1f\x8b\x08\x00garbage", 11)));
    const wxString before = BuildProjectText();
    EXPECT_FALSE(controller->Load(dir.Path("damaged.mvx.gz"), true));
    EXPECT_EQ(BuildProjectText(), before);
    EXPECT_NE(gSceneObjCtrl->mRoot.FindByName("Box.002"), nullptr);

    // The recent entry reads back the saved project, frame layout included.
    ASSERT_TRUE(controller->Load(controller->mRecentFiles[0], true));
    EXPECT_EQ(gSceneObjCtrl->mRoot.FindByName("Box.002"), nullptr);
    ASSERT_NE(gSceneObjCtrl->mRoot.FindByName("Box.001"), nullptr);
    ASSERT_TRUE(controller->Save(dir.Path("again.mvx")));
    wxString first = wxString::FromUTF8(saved.c_str());
    wxString second = wxString::FromUTF8(testutil::ReadFile(dir.Path("again.mvx")).c_str());
    first.Replace(path, "PATH");
    second.Replace(dir.Path("again.mvx"), "PATH");
    EXPECT_EQ(second, first);
    MainController::SetFailureReporter(old);
}

// The whole start-up and shut-down as the application runs them, twice: the
// second start finds what the first one left at quit.
TEST(ProgramStartUp, StartsShowsQuitsAndRestores) {
    testutil::TempDir settings;
    const wxLogLevel oldLevel = wxLog::GetLogLevel();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first start" : "second start");
        FirstIdlePending = 1;
        auto controller = std::make_unique<MainController>();
        controller->mSettingsDir = settings.Root();
        std::atomic<bool> done{false};
        wxLog::SetLogLevel(wxLOG_Info);
        FrameMain_cls* frame = MyApp::StartProgram(*controller, done);
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(done.load());
        EXPECT_EQ(wxLog::GetLogLevel(), wxLOG_Debug);
        ASSERT_NE(gSceneObjCtrl, nullptr);
        EXPECT_FALSE(frame->IsShown());
        if (run == 0) {
            EXPECT_EQ(controller->mRecentFiles[0], "");
            EXPECT_EQ(controller->mLastFileIMG.mValue, "");
            EXPECT_EQ(controller->mVersionProject.mValue, "1.0 (2026/12/14)");
        } else {
            EXPECT_EQ(controller->mRecentFiles[0], "/runs/first.mvx");
            EXPECT_EQ(controller->mLastFileIMG.mValue, "/runs/picture.png");
        }
        ASSERT_TRUE(testutil::PumpUntil([&] { return controller->mFirstPaintMs >= 0; }));
        EXPECT_TRUE(frame->IsShown());
        wxLog::FlushActive();
        ASSERT_NE(gLogGuiEX, nullptr);
        bool logged = false;
        for (const wxString& m : gLogGuiEX->mHistory)
            logged |= m.Contains("Start-up: window shown and painted");
        EXPECT_TRUE(logged);
        std::printf("start-up to first painted frame: %d ms (program-wide objects %d ms)\n",
                    controller->mFirstPaintMs, controller->mStartupWorkMs);
        // The initial scene, first to last.
        std::vector<wxString> names;
        for (int i = 0; i < gSceneObjCtrl->mRoot.GetChildCount(); ++i)
            names.push_back(gSceneObjCtrl->mRoot.GetChild(i)->GetName());
        EXPECT_EQ(names, (std::vector<wxString>{"World", "Initial Light", "Box", "Camera"}));

        controller->AddRecentFile("/runs/first.mvx");
        controller->mLastFileIMG.SetValue("/runs/picture.png");
        frame->Close();
        testutil::PumpEvents(30);
        DeleteGlobalObjects();
        controller.reset();
    }
    wxLog::SetLogLevel(oldLevel);
    EXPECT_EQ(testutil::ReadFile(settings.Path("Morvalen4Recent.txt")), "/runs/first.mvx\n");
}

} // namespace

#include "app/clspreference.h"
#include "sceneobj/object/clsprimitive.h"
#include "widgetctrl/clspostevent.h"

namespace {

// An object that claims loaded data and counts what the idle handler asks of it.
class HeldData : public Primitive_cls {
public:
    using Primitive_cls::Primitive_cls;
    int GetDataMemoryMB() override { return 3; }
    void PrefetchOwnData() override { ++prefetches; }
    void ReleaseOwnData() override { ++releases; }
    int prefetches = 0;
    int releases = 0;
};

TEST_F(FrameMainTest, IdleReleasesDataAboveTheLimitInsteadOfPrefetching) {
    StartFrame();
    ParentObj_cls& root = gSceneObjCtrl->mRoot;
    auto owned = std::make_unique<HeldData>(&root, "Box", "Held");
    HeldData* held = owned.get();
    root.InsertChild(std::move(owned), 0);

    gPreference->mMemoryLimitMB.SetValue("0");
    ASSERT_TRUE(testutil::PumpUntil([&] {
        PostMenuCommand(frame, 6000);
        return held->releases >= 2;
    }));
    EXPECT_EQ(held->prefetches, 0);
    EXPECT_EQ(StatusField(frame, 5), "3MB 0MB(Tex)");

    gPreference->mMemoryLimitMB.SetValue("1024");
    const int released = held->releases;
    ASSERT_TRUE(testutil::PumpUntil([&] {
        PostMenuCommand(frame, 6000);
        return held->prefetches >= 1;
    }));
    EXPECT_EQ(held->releases, released);
}

} // namespace
