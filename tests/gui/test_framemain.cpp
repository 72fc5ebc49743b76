// The main window: start-up layout at the first idle event, refresh delivery
// at idle, and "Quit" on close.
#include <gtest/gtest.h>

#include <wx/display.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include "app/clspreference.h"
#include "widgetctrl/clsshortcuttable.h"
#include "misc/clsframemain.h"
#include "common/globalsfixture.h"
#include "common/modalhands.h"
#include "common/guitestutil.h"
#include "common/logcapture.h"
#include "common/tempdir.h"
#include "common/useranswers.h"
#include "common/usermessages.h"
#include "core/clslinesource.h"
#include "fileio/clsprojectreader.h"
#include "gui/paneltestsupport.h"
#include "script/clsluahost.h"
#include "simdata/clsreadnotice.h"

namespace {

// Layout text without the panels' own settings blocks.
wxString TreeOnly(const wxString& text) {
    // A two-state filter: a line starting with "ConfItemList::Begin::" opens a block and a line
    // equal to "ConfItemList::End" closes it, and both marker lines are dropped with the content.
    // The begin test is a prefix test because the block's name follows, as in
    // "ConfItemList::Begin::VIEW3DSettings". A block that is not closed would swallow the rest of
    // the text.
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

// Gives each test a clean journal and, on request, a running main window. The frame is held by a
// raw pointer because wxWidgets deletes windows itself through Destroy(); a test that closes the
// frame must set the pointer to null, or TearDown would destroy it a second time.
class FrameMainTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        // The panel kinds have to be known before a frame reads its layout, so they are registered
        // here and not in StartFrame().
        testpanels::RegisterTestKinds();
        testpanels::Journal().clear();
        // The flag is global and the process runs many tests, so it is set again here for the
        // frame of this test to do its start-up work at its first idle event.
        FirstIdlePending = 1;
    }
    void TearDown() override {
        // The Preference window hangs on the application's first window,
        // which in a run of many tests may outlive this test's frame: left
        // open, it would lie over the windows of the tests after this one.
        if (gPreference && gPreference->mWindow) gPreference->mWindow->Destroy();
        // Destroy() on a top-level window only schedules the deletion. The events pumped next let
        // it happen while the panel kinds and the fixture's globals still exist.
        if (frame) frame->Destroy();
        testutil::PumpEvents(30);
        testpanels::UnregisterTestKinds();
        GlobalsFixture::TearDown();
    }
    // Waits until the idle handler has shown the window, so a test can use the layout and the
    // status bar straight away. It has to return void because ASSERT_TRUE leaves the function with
    // a plain return.
    void StartFrame() {
        frame = new FrameMain_cls();
        ASSERT_TRUE(testutil::PumpUntil([this] { return frame->IsShown(); }));
    }
    FrameMain_cls* frame = nullptr;
};

// A round trip: the layout file is read by the frame at start-up, written out again by
// WriteLayout(), and both texts are compared after TreeOnly() has removed the settings blocks.
// AfterFirst('\n') then drops the size line from both sides.
TEST_F(FrameMainTest, FirstIdleReadsTheStartUpLayout) {
    StartFrame();
    std::string expected = testutil::ReadFile(controller->mExeDir.ToStdString() + "/Resource/InitLayout.mvx");
    // Without this check an unreadable layout file would turn the expectation into an empty tree,
    // and the failure below would point at the frame instead of the file.
    ASSERT_FALSE(expected.empty());
    wxString written;
    frame->WriteLayout(written);
    // The window's size line may differ (the screen decides); the tree must not.
    EXPECT_EQ(TreeOnly(written).AfterFirst('\n'),
              TreeOnly(wxString::FromUTF8(expected.c_str())).AfterFirst('\n'));
}

// The program directory is pointed at an empty temporary one before the frame starts, because the
// layout is looked up during start-up; changing it after StartFrame() would have no effect on this
// test.
TEST_F(FrameMainTest, MissingLayoutGivesOneView3D) {
    testutil::TempDir dir;
    controller->mExeDir = dir.Root();
    StartFrame();
    ASSERT_NE(frame->GetRoot(), nullptr);
    wxString written;
    // The root writes just the window tree, without the frame's own size line, so the expected
    // text can be given in full.
    frame->GetRoot()->WriteLayout(written);
    // The only view is the active one.
    EXPECT_EQ(written, "SplittableWindow::Panel\nwxPanelEX::VIEW3D\nConfItemList::Begin::VIEW3DSettings\n"
                       "FontSize=2\nActive=1\nNote=plain\nConfItemList::End\nSplittableWindow::Close\n");
}

TEST_F(FrameMainTest, IdleDeliversQueuedRequestsThenIdle) {
    StartFrame();
    // Start-up has already journalled entries of its own; they are removed so that the ":IDLE"
    // awaited below belongs to an idle round after this point.
    testpanels::Journal().clear();
    controller->PostRequest("OUTLINER");
    // Waiting for the idle entry instead of the request checks the order too: requests are
    // delivered before the idle notice, so once ":IDLE" is there the OUTLINER entry must be there
    // as well.
    ASSERT_TRUE(testutil::PumpUntil([] {
        for (const auto& j : testpanels::Journal())
            if (j.find(":IDLE") != std::string::npos) return true;
        return false;
    }));
    const auto& j = testpanels::Journal();
    // An entry starts with the panel kind and '#', and the request follows a colon. Both parts are
    // tested, so neither another panel that got the OUTLINER request nor an outliner that got
    // another request is accepted.
    auto outliner = std::find_if(j.begin(), j.end(), [](const std::string& s) {
        return s.find("OUTLINER#") == 0 && s.find(":OUTLINER") != std::string::npos;
    });
    ASSERT_NE(outliner, j.end());
    // Delivery must also empty the queue, or the same request would be repeated at the next idle
    // event.
    EXPECT_TRUE(controller->mRequestQueue.empty());
}

TEST_F(FrameMainTest, ProjectFrameLinesReplaceTheTree) {
    StartFrame();
    // ParseText() takes no frame, so this also checks that the reader finds the running main
    // window by itself when it meets a "FrameMain::" line.
    ProjectReader_cls::ParseText("FrameMain::0::900::700\nSplittableWindow::Panel\nwxPanelEX::CONSOLE\n"
                                 "SplittableWindow::Close\n");
    wxString written;
    frame->GetRoot()->WriteLayout(written);
    // Only the head is compared, since the panel may write a settings block between its kind and
    // the closing line.
    EXPECT_TRUE(written.StartsWith("SplittableWindow::Panel\nwxPanelEX::CONSOLE\n")) << written;
}

// A layout written for a window larger than the screen: the window is made
// as large as the screen allows, and each split keeps the share of the
// window it had, so the right side keeps a quarter rather than its minimum.
TEST_F(FrameMainTest, ASmallerScreenKeepsTheSharesOfTheSplits) {
    StartFrame();
    // Twice the usable area of the first display cannot fit, whatever screen the test runs on. For
    // an area 1000 wide the file states 2000 with the sash at 1500, leaving 500 on the right;
    // taken literally the sash would lie outside the window, scaled it belongs near 750.
    const wxRect area = wxDisplay(0u).GetClientArea();
    const int width = area.width * 2, height = area.height * 2;
    ProjectReader_cls::ParseText(
        wxString::Format("FrameMain::0::%d::%d\n", width, height) +
        wxString::Format("SplittableWindow::SeparatePanel::V::%d\n", width * 3 / 4) +
        "PanelA\nSplittableWindow::Panel\nwxPanelEX::CONSOLE\nSplittableWindow::Close\n"
        "PanelB\nSplittableWindow::Panel\nwxPanelEX::CONSOLE\nSplittableWindow::Close\n"
        "SplittableWindow::Close\nFrameMain::Close\n");
    // Resizing and placing the sash can take further events, so these are handled before anything
    // is measured.
    testutil::PumpEvents(30);
    SplittableWindow_cls* root = frame->GetRoot();
    ASSERT_TRUE(root->IsSplit());
    const int extent = root->GetClientSize().x;
    const int right = extent - root->GetSashPosition();
    // The share is measured in client pixels, while the file's width is that of the window. The
    // tolerance of 0.03 covers borders, the sash itself and rounding, yet is narrow enough to
    // reject a pane squeezed to its minimum.
    EXPECT_NEAR(static_cast<double>(right) / extent, 0.25, 0.03)
        << "sash at " << root->GetSashPosition() << " of " << extent;
}

TEST_F(FrameMainTest, CloseBroadcastsQuit) {
    StartFrame();
    testpanels::Journal().clear();
    frame->Close();
    // Closing leads to the frame's deletion in the events pumped next. The pointer is cleared
    // first so that TearDown does not touch the dead window.
    frame = nullptr;
    testutil::PumpEvents(30);
    bool quit = false;
    // The journal does not belong to the panels, so it can still be read after they are gone.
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
    // The failed script must still leave a Lua state, because PostLuaError() is handed that state
    // on the next line.
    ASSERT_NE(host.GetState(), nullptr);
    PostLuaError(host.GetState(), "ExpressionTest");
    // The error arrives through the event queue, hence the wait. The search is for the caller's
    // name passed above, so the test does not depend on the wording of Lua's syntax message.
    ASSERT_TRUE(testutil::PumpUntil([&] { return log.Contains("ExpressionTest"); }));
}

} // namespace

namespace {

TEST_F(FrameMainTest, FinishedReadRefreshesTheTimeline) {
    StartFrame();
    testpanels::Journal().clear();
    // The notice is posted without naming a window or a panel. The chain under test is notice,
    // main window, request, TIMELINE panel, so the start-up layout has to contain such a panel.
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

#include "misc/clsmyapp.h"
#include "app/clsribbonbar.h"
#include "common/savefaults.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectwriter.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "widgetctrl/clswxlogguiex.h"

namespace {

// The fields as these tests use them: 0 the message, 1 and 3 the places of the two gauges, 2 the
// percentage with its detail, 4 the recording state, 5 the memory in use.
wxString StatusField(FrameMain_cls* frame, int i) {
    return frame->GetStatusBar()->GetStatusText(i);
}

TEST_F(FrameMainTest, WindowHoldsRibbonStatusFieldsAndTitle) {
    StartFrame();
    wxSizer* sizer = frame->GetSizer();
    // Checked first with an ASSERT because the two lookups below are by index and need at least
    // two items.
    ASSERT_GE(sizer->GetItemCount(), 2u);
    // The index is written as size_t{0} because a plain 0 would also convert to the window and
    // sizer pointers that the other GetItem() overloads take, making the call ambiguous.
    EXPECT_EQ(sizer->GetItem(size_t{0})->GetWindow(), frame->GetRibbon().GetBarWindow());
    EXPECT_EQ(sizer->GetItem(size_t{1})->GetWindow(), frame->GetRoot());
    wxStatusBar* bar = frame->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetName(), "status_line");
    ASSERT_EQ(bar->GetFieldsCount(), 6);
    // The gauges are the whole content of fields 1 and 3.
    for (int i : {1, 3})
        EXPECT_EQ(StatusField(frame, i), wxString());
    EXPECT_EQ(frame->GetTitle(), "Morvalen4 ver 1.0 (2026/12/14)");
    // Every later idle event shows the memory in use.
    ASSERT_TRUE(testutil::PumpUntil([this] { return StatusField(frame, 5) == "0MB 0MB(Tex)"; }));
    // The abort button sits at the right end of field 1, the gauges 2 pixels below their fields' tops.
    wxRect f1, f3;
    ASSERT_TRUE(bar->GetFieldRect(1, f1));
    ASSERT_TRUE(bar->GetFieldRect(3, f3));
    // The button starts 16 pixels before the right edge of its field: a field at x 100 that is 200
    // wide puts it at x 284. The rectangles are read from the live bar, so the test holds for any
    // window width.
    EXPECT_EQ(frame->GetAbortButton()->GetPosition(), wxPoint(f1.x + f1.width - 16, f1.y + 2));
    EXPECT_EQ(frame->GetProgressGauge()->GetPosition(), wxPoint(f1.x, f1.y + 2));
    EXPECT_EQ(frame->GetRecordGauge()->GetPosition(), wxPoint(f3.x, f3.y + 2));
}

TEST_F(FrameMainTest, ProgressShowsPercentAndDetailOnce) {
    StartFrame();
    // The detail is used up by the next ShowProgress(): the call with 40 shows "40%:reading", the
    // call with 70 shows a bare "70%".
    frame->SetProgressDetail("reading");
    frame->ShowProgress(40, true);
    EXPECT_EQ(StatusField(frame, 2), "40%:reading");
    EXPECT_EQ(frame->GetProgressGauge()->GetValue(), 40);
    EXPECT_EQ(StatusField(frame, 4), "Not Recording");
    frame->ShowProgress(70, true);
    EXPECT_EQ(StatusField(frame, 2), "70%");
    // The message goes to field 0, separate from the progress text in field 2, so neither
    // overwrites the other.
    frame->SetStatusMessage("hello");
    EXPECT_EQ(StatusField(frame, 0), "hello");
}

TEST_F(FrameMainTest, AddBoxCommandAddsAnUndoableBox) {
    StartFrame();
    // The start scene already holds an object named "Box", so the next one is named "Box.001". Its
    // absence is checked first, or the wait below could succeed without the command having done
    // anything.
    ASSERT_EQ(gSceneObjCtrl->mRoot.FindByName("Box.001"), nullptr);
    wxCommandEvent command(wxEVT_MENU, 5017);
    wxPostEvent(frame, command);
    ASSERT_TRUE(testutil::PumpUntil([] { return gSceneObjCtrl->mRoot.FindByName("Box.001") != nullptr; }));
    gUndoHistory->Undo();
    EXPECT_EQ(gSceneObjCtrl->mRoot.FindByName("Box.001"), nullptr);
}

TEST_F(FrameMainTest, EscapeLeavesFullScreenUnlessTypingIntoText) {
    StartFrame();
    // Both windows are extra children of the root and not part of the layout tree. They exist to
    // take the focus, and are destroyed by hand at the end.
    auto* field = new wxTextCtrl(frame->GetRoot(), wxID_ANY);
    auto* plain = new wxPanel(frame->GetRoot(), wxID_ANY);
    struct Case {
        const char* what;
        wxWindow* focus;
        bool fullScreenAfter;
    };
    const Case cases[] = {{"a text control has the focus", field, true},
                          {"a panel has the focus", plain, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->ShowFullScreen(true);
        // The bar is hidden by hand to match the full-screen state, so that the check below can
        // tell whether Escape brings the ribbon back together with the normal window.
        frame->GetRibbon().GetBarWindow()->Hide();
        c.focus->SetFocus();
        // Some platforms move the focus asynchronously. The handler looks at the focused window,
        // so sending the key too early would test the wrong case.
        ASSERT_TRUE(testutil::PumpUntil([&] { return wxWindow::FindFocus() == c.focus; }));
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        // The handler is called directly, so the key event is not routed through the focused
        // control and the two cases differ in focus alone.
        frame->OnCharHook(key);
        EXPECT_EQ(frame->IsFullScreen(), c.fullScreenAfter);
        EXPECT_EQ(frame->GetRibbon().GetBarWindow()->IsShown(), !c.fullScreenAfter);
    }
    frame->ShowFullScreen(false);
    frame->GetRibbon().GetBarWindow()->Show();
    field->Destroy();
    plain->Destroy();
}

TEST_F(FrameMainTest, SaveAndLoadKeepTitleRecentListAndScene) {
    StartFrame();
    testutil::TempDir dir;
    // Declared before the recorder whose callback refers to it, so it is destroyed after the
    // recorder.
    std::vector<wxString> reports;
    auto failures = testutil::RecordFailures([&](const wxString& t) { reports.push_back(t); });
    gSceneObjCtrl->NewPrimitive(1, "");
    const std::string path = dir.Path("scene.mvx");
    ASSERT_TRUE(controller->Save(path));
    EXPECT_EQ(frame->GetTitle(), frame->GetBaseTitle() + " - " + path);
    // This snapshot holds "Box.001" but not "Box.002", which is added after it. The presence of
    // "Box.002" later tells the unsaved scene from the saved one.
    const std::string saved = testutil::ReadFile(path);

    // A save that cannot replace the file changes neither file, title, path nor list.
    const auto recent = controller->mRecentFiles;
    gSceneObjCtrl->NewPrimitive(1, "");
    {
        // Makes the rename step fail while this block lasts. The first save tries a new path,
        // which must not reach title or list; the second tries the current path, whose old content
        // must survive.
        testutil::SaveFault fault(Platform::FileStep::Rename, EIO);
        EXPECT_FALSE(controller->Save(dir.Path("other.mvx")));
        EXPECT_FALSE(controller->Save(path));
    }
    // One report for each of the two failed saves; a silent failure or a doubled message would
    // change the count.
    EXPECT_EQ(reports.size(), 2u);
    EXPECT_EQ(testutil::ReadFile(path), saved);
    EXPECT_EQ(frame->GetTitle(), frame->GetBaseTitle() + " - " + path);
    EXPECT_EQ(controller->mLastFileMVX.mValue, wxString(path));
    EXPECT_EQ(controller->mRecentFiles, recent);

    // A damaged project leaves the scene as it was.
    ASSERT_TRUE(testutil::WriteFile(dir.Path("damaged.mvx.gz"), std::string("\x1f\x8b\x08\x00garbage", 11)));
    // Taken after the failed saves, so it includes the unsaved "Box.002". Comparing with it shows
    // that a failed load neither empties the scene nor falls back to the file saved earlier.
    const wxString before = BuildProjectText();
    EXPECT_FALSE(controller->Load(dir.Path("damaged.mvx.gz"), true));
    EXPECT_EQ(BuildProjectText(), before);
    EXPECT_NE(gSceneObjCtrl->mRoot.FindByName("Box.002"), nullptr);

    // The recent entry reads back the saved project, frame layout included.
    ASSERT_TRUE(controller->Load(controller->mRecentFiles[0], true));
    // Its absence proves that the load replaced the scene and did not add to it.
    EXPECT_EQ(gSceneObjCtrl->mRoot.FindByName("Box.002"), nullptr);
    ASSERT_NE(gSceneObjCtrl->mRoot.FindByName("Box.001"), nullptr);
    ASSERT_TRUE(controller->Save(dir.Path("again.mvx")));
    wxString first = wxString::FromUTF8(saved.c_str());
    wxString second = wxString::FromUTF8(testutil::ReadFile(dir.Path("again.mvx")).c_str());
    // The project text contains its own file path, and the two saves went to different files. Both
    // paths are replaced by the same word so that just a real difference remains.
    first.Replace(path, "PATH");
    second.Replace(dir.Path("again.mvx"), "PATH");
    EXPECT_EQ(second, first);
}

// The whole start-up and shut-down as the application runs them, twice: the
// second start finds what the first one left at quit.
TEST(ProgramStartUp, StartsShowsQuitsAndRestores) {
    // Created outside the loop because it carries the settings from the first run to the second; a
    // directory made for each run would make both look like a first start.
    testutil::TempDir settings;
    const wxLogLevel oldLevel = wxLog::GetLogLevel();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first start" : "second start");
        FirstIdlePending = 1;
        auto controller = std::make_unique<MainController>();
        // Set before StartProgram(), which reads the stored settings; later it would be too late
        // for the recent files and preferences checked below.
        controller->mSettingsDir = settings.Root();
        std::atomic<bool> done{false};
        // Set to a level other than the expected one, so that the check for wxLOG_Debug shows that
        // the start-up itself changed it.
        wxLog::SetLogLevel(wxLOG_Info);
        FrameMain_cls* frame = MyApp::StartProgram(*controller, done);
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(done.load());
        EXPECT_EQ(wxLog::GetLogLevel(), wxLOG_Debug);
        ASSERT_NE(gSceneObjCtrl, nullptr);
        // StartProgram() returns before any event is handled. The window becomes visible during
        // the event pumping further down.
        EXPECT_FALSE(frame->IsShown());
        if (run == 0) {
            EXPECT_EQ(controller->mRecentFiles[0], "");
            EXPECT_EQ(controller->mLastFileIMG.mValue, "");
            EXPECT_EQ(controller->mVersionProject.mValue, "1.0 (2026/12/14)");
        } else {
            EXPECT_EQ(controller->mRecentFiles[0], "/runs/first.mvx");
            EXPECT_EQ(controller->mLastFileIMG.mValue, "/runs/picture.png");
            // A preference and a shortcut changed in the first run came back.
            EXPECT_EQ(gPreference->mMemoryLimitMB.mValue, "2345");
            // This is the entry changed by SetEntryKey(0, ...) at the end of the first run. The
            // last flag there is the Alt key, so Alt must be set here and Ctrl clear.
            const ShortcutEntry& first = gShortcutFrame->GetEntries().front();
            EXPECT_EQ(first.mKeyCode, 'Q');
            EXPECT_TRUE(first.mAlt);
            EXPECT_FALSE(first.mCtrl);
        }
        // The time stays negative until the first paint has been measured, so zero milliseconds
        // counts as a valid result.
        ASSERT_TRUE(testutil::PumpUntil([&] { return controller->mFirstPaintMs >= 0; }));
        EXPECT_TRUE(frame->IsShown());
        // wxWidgets may hold log messages back until a flush, so without this the line searched
        // for below could still be missing from the history.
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
        // The order is compared too, since the names are gathered by child index.
        EXPECT_EQ(names, (std::vector<wxString>{"World", "Initial Light", "Box", "Camera"}));

        // Done in both runs with the same path. The settings file checked at the end has that path
        // on one line, so adding a known file must not list it twice.
        controller->AddRecentFile("/runs/first.mvx");
        controller->mLastFileIMG.SetValue("/runs/picture.png");
        if (run == 0) {
            gPreference->mMemoryLimitMB.SetValue("2345");
            ASSERT_TRUE(gShortcutFrame->SetEntryKey(0, 'Q', false, false, true));
        }
        // The order matters: the window closes and its events run while the program-wide objects
        // exist, then those objects go, and the controller goes last.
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
    // Exactly three megabytes, a constant that releasing does not reduce. It is above a limit of
    // 0, below one of 1024, and shows up as "3MB" in the status bar.
    int64_t DataBytes() override { return 3 * 1048576; }
    void PrefetchOwnData() override { ++prefetches; }
    void ReleaseOwnData() override { ++releases; }
    int prefetches = 0;
    int releases = 0;
};

TEST_F(FrameMainTest, IdleReleasesDataAboveTheLimitInsteadOfPrefetching) {
    StartFrame();
    ParentObj_cls& root = gSceneObjCtrl->mRoot;
    auto owned = std::make_unique<HeldData>(&root, "Box", "Held");
    // The scene takes ownership on the next line. The raw pointer stays usable for reading the
    // counters as long as the object remains in the scene.
    HeldData* held = owned.get();
    root.InsertChild(std::move(owned), 0);

    gPreference->mMemoryLimitMB.SetValue("0");
    ASSERT_TRUE(testutil::PumpUntil([&] {
        // Idle events come after other events have been handled, so an otherwise harmless command
        // is posted on every poll to keep them coming.
        PostMenuCommand(frame, 6000);
        // Two releases instead of one show that the handler asks again at a later idle event while
        // the total is still above the limit.
        return held->releases >= 2;
    }));
    EXPECT_EQ(held->prefetches, 0);
    EXPECT_EQ(StatusField(frame, 5), "3MB 0MB(Tex)");

    gPreference->mMemoryLimitMB.SetValue("1024");
    // Read before any event is pumped with the new limit, so a single release after the change
    // would show up in the last comparison.
    const int released = held->releases;
    ASSERT_TRUE(testutil::PumpUntil([&] {
        PostMenuCommand(frame, 6000);
        return held->prefetches >= 1;
    }));
    EXPECT_EQ(held->releases, released);
}

} // namespace

#include <functional>
#include <iterator>
#include <set>

#include <wx/menu.h>
#include <wx/ribbon/toolbar.h>
#include <wx/tooltip.h>

#include "widgetctrl/clsshortcuttable.h"
#include "core/clsprogramstate.h"
#include "mygl/clsmeshcache.h"
#include "mygl/clstexturecache.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "widgetctrl/clsfiledialogex.h"

namespace {

// One item of a shown menu, submenus flattened after their parent item.
struct ShownItem {
    int id;
    wxString label;
    wxString help;
    // 0 for items of the menu itself, 1 for those of its submenus, and so on.
    int depth;
};

// Replaces the popup for one test: records what the menu holds and whether
// the event came with a tool bar, then chooses an item (0: none) as a user
// would, by sending its menu command to the window.
class MenuRecorder {
public:
    MenuRecorder() {
        // Installing a shower returns the previous one, which the destructor puts back. The lambda
        // keeps a pointer to this recorder, so the recorder must stay in place for as long as it
        // is installed.
        mOld = FrameMain_cls::SetMenuShower(
            [this](FrameMain_cls& frame, wxRibbonToolBarEvent& event, wxMenu& menu) {
                ++shown;
                hadBar = event.GetBar() != nullptr;
                items.clear();
                Collect(menu, 0);
                if (choose != 0) {
                    wxCommandEvent command(wxEVT_MENU, choose);
                    // Posted, not processed at once, so the chosen command runs after the handler
                    // that opened the menu has returned, with the menu no longer in use.
                    wxPostEvent(&frame, command);
                }
            });
    }
    ~MenuRecorder() { FrameMain_cls::SetMenuShower(mOld); }
    // A copy would restore the old shower a second time, while the installed lambda still pointed
    // at the first object.
    MenuRecorder(const MenuRecorder&) = delete;
    MenuRecorder& operator=(const MenuRecorder&) = delete;

    // Returns the ids of one level in menu order, with 0 for separators and -1 for submenus, so a
    // single comparison checks items, order and grouping.
    std::vector<int> Ids(int depth) const {
        std::vector<int> ids;
        for (const ShownItem& i : items)
            if (i.depth == depth) ids.push_back(i.id);
        return ids;
    }
    // The pointer leads into the recorded items and is valid until the next menu is shown, which
    // clears them.
    const ShownItem* Find(int id) const {
        for (const ShownItem& i : items)
            if (i.id == id) return &i;
        return nullptr;
    }

    int shown = 0;
    // Starts as true so that a test expecting false also proves that a menu was recorded.
    bool hadBar = true;
    int choose = 0;
    std::vector<ShownItem> items;

private:
    void Collect(wxMenu& menu, int depth) {
        for (wxMenuItem* item : menu.GetMenuItems()) {
            // Separators read as 0, submenu entries as -1.
            const int id = item->IsSeparator() ? 0 : item->GetSubMenu() ? -1 : item->GetId();
            items.push_back({id, item->GetItemLabel(), item->GetHelp(), depth});
            // The children follow directly after their parent entry, one level deeper.
            if (item->GetSubMenu()) Collect(*item->GetSubMenu(), depth + 1);
        }
    }
    FrameMain_cls::MenuShower mOld;
};

void PostClick(FrameMain_cls* frame, int tool, bool dropDown = false) {
    // The null argument is the tool bar, so a handler sees a click that did not come from a real
    // bar, as with a shortcut key.
    wxRibbonToolBarEvent click(dropDown ? wxEVT_RIBBONTOOLBAR_DROPDOWN_CLICKED : wxEVT_RIBBONTOOLBAR_CLICKED,
                               tool, nullptr);
    // wxQueueEvent() takes ownership of the event and deletes it, so it needs a heap copy and not
    // the local object.
    wxQueueEvent(frame->GetEventHandler(), click.Clone());
}

void PostMenu(FrameMain_cls* frame, int id) {
    wxCommandEvent command(wxEVT_MENU, id);
    wxPostEvent(frame, command);
}

std::set<wxString> TopLevelNames() {
    std::set<wxString> names;
    for (int i = 0; i < gSceneObjCtrl->mRoot.GetChildCount(); ++i)
        names.insert(gSceneObjCtrl->mRoot.GetChild(i)->GetName());
    return names;
}

// The one top-level object that is not in before, when it has this class and
// (for primitives and lights) this type index.
bool AddedOne(const std::set<wxString>& before, const char* className, int type) {
    SceneObj_cls* added = nullptr;
    int count = 0;
    for (int i = 0; i < gSceneObjCtrl->mRoot.GetChildCount(); ++i)
        if (!before.count(gSceneObjCtrl->mRoot.GetChild(i)->GetName())) {
            added = gSceneObjCtrl->mRoot.GetChild(i);
            ++count;
        }
    // The count is tested first because it also guards the pointer: with no new object, added is
    // still null. A second new object fails the check as well.
    if (count != 1 || !added->IsClass(className)) return false;
    // A negative type means that the class alone decides, as for the camera or the grid.
    if (type < 0) return true;
    ConfItem* item = added->FindItem("Type=");
    return item && item->GetInt() == type;
}

// A small project of our own: the initial scene plus one named sphere.
std::string WriteMarkedProject(MainController& controller, const std::string& path, const char* marker) {
    // The name is taken from the return value, because the scene may alter a requested name that
    // is already in use; the deletion below must hit just this object.
    const wxString name = gSceneObjCtrl->NewPrimitive(2, marker);
    // An EXPECT and not an ASSERT, since an ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(controller.Save(path));
    gSceneObjCtrl->DeleteByName(name, "");
    return path;
}

// One table drives all commands. Each case prepares its state, sends a tool click or a menu
// command, and then waits for its own condition; a case without a condition must leave project
// text and menus unchanged.
TEST_F(FrameMainTest, EveryRibbonToolAndMenuCommandRunsItsHandler) {
    StartFrame();
    testutil::TempDir dir;
    const std::string recentProject = WriteMarkedProject(*controller, dir.Path("recent.mvx"), "FromRecent");
    const std::string savedProject = dir.Path("saved.mvx");
    auto failures = testutil::RecordFailures([](const wxString&) {});
    MenuRecorder menus;
    testutil::LogCapture log;
    // Filled anew for each case just before its command. The conditions hold a reference to it, so
    // they can be built once in the table and still compare with the current scene.
    std::set<wxString> before;
    auto added = [&](const char* cls, int type) {
        // The class name and type are copied because the outer lambda's parameters are gone by the
        // time the condition runs.
        return [&before, cls, type] { return AddedOne(before, cls, type); };
    };
    auto logged = [&](const char* text) { return [&log, text] { return log.Contains(text); }; };
    std::vector<std::pair<wxString, wxString>> boxes; // title and text of each information box
    testutil::UserMessages infoBoxes;
    infoBoxes.takes = [](UserMessage::Kind kind, const wxString&, const wxString&) {
        return kind == UserMessage::Kind::Report;
    };
    infoBoxes.onTell = [&boxes](UserMessage::Kind, const wxString& title, const wxString& text) {
        boxes.emplace_back(title, text);
    };
    auto boxShown = [&](const char* title, const char* part) {
        return [&boxes, title, part] {
            // An empty part matches any text; the OpenGL case uses this, as its content depends on
            // the machine.
            return !boxes.empty() && boxes.back().first == title && boxes.back().second.Contains(part);
        };
    };
    auto menuShown = [&](std::vector<int> ids) {
        return [&menus, ids] { return menus.shown > 0 && menus.Ids(0) == ids; };
    };
    auto noDialog = [] { gFileDialogEX->showing = 1; }; // a user cancels at once
    auto nothing = [] {};
    auto frameAt = [](int f) { return [f] { return gTimeCtrl->GetFrameCurrent() == f; }; };
    auto atFrame20 = [] {
        // The maximum is raised first so that frame 20 and its targets from 10 to 30 lie inside
        // the range.
        gTimeCtrl->SetFrameMax(100);
        gTimeCtrl->SetFrameCurrent(20);
    };
    auto selectBox = [] { gSceneObjCtrl->SelectObject("Box", false, false, false); };
    // Held outside the table because it must outlive the arrange step and still be there when the
    // dialog opens, which happens later, during pumping.
    std::unique_ptr<testutil::ModalHands> configure;
    wxString configureTitle;

    struct Case {
        const char* what;
        bool menu; // a menu command instead of a tool click
        int id;
        std::function<void()> arrange;
        std::function<bool()> done; // null: nothing may change
    };
    // The cases share one scene, so their order counts: "duplicate" needs the start scene's "Box"
    // and must come before "delete" removes it. A menu id is its tool's id plus 997, as with 5008
    // and 6005 or 5024 and 6021.
    const Case cases[] = {
        {"open asks for a project file", false, 5005, noDialog, logged("A file dialog is already open")},
        {"open recent loads entry 0", false, 5006, [&] { controller->mRecentFiles[0] = recentProject; },
         [] { return gSceneObjCtrl->mRoot.FindByName("FromRecent") != nullptr; }},
        {"save writes the current project", false, 5007,
         [&] {
             // Both values are needed: the path says where to write, and the flag lets the save go
             // ahead without asking for a name.
             controller->mLastFileMVX.SetValue(savedProject);
             controller->mProjectNamed = true;
         },
         [&] { return !testutil::ReadFile(savedProject).empty(); }},
        {"save without a named project asks for a name", false, 5007,
         [&] {
             controller->mProjectNamed = false;
             gFileDialogEX->showing = 1;
         },
         logged("A file dialog is already open")},
        {"save as asks for a name", false, 5008, noDialog, logged("A file dialog is already open")},
        {"save-as menu item acts as the save-as tool", true, 6005, noDialog,
         logged("A file dialog is already open")},
        {"scene configuration opens its dialog", false, 5009,
         [&] {
             configure = std::make_unique<testutil::ModalHands>([&](wxDialog* dialog) {
                 configureTitle = dialog->GetTitle();
                 // The dialog is modal, so it has to be ended from inside this callback; otherwise
                 // the test would wait in the dialog's own event loop.
                 dialog->EndModal(wxID_CANCEL);
             });
         },
         [&] { return configure && configure->closed == 1 && configureTitle == "Scene Configure"; }},
        {"undo", false, 5010, [] { gSceneObjCtrl->NewPrimitive(1, "Undone"); },
         [] { return gSceneObjCtrl->mRoot.FindByName("Undone") == nullptr; }},
        {"redo", false, 5011,
         [] {
             gSceneObjCtrl->NewPrimitive(1, "Redone");
             // Takes the new object back, so that the redo tool has a step to repeat.
             gUndoHistory->Step(-1);
         },
         [] { return gSceneObjCtrl->mRoot.FindByName("Redone") != nullptr; }},
        {"preferences", false, 5012, nothing,
         [] { return gPreference->mWindow != nullptr && gPreference->mWindow->IsShown(); }},
        {"cache tool", false, 5013, nothing, menuShown({6011, 6012})},
        {"texture cache", false, 5014, [] { gTextureCache->bytesInUse = 1234; },
         [] { return gTextureCache->bytesInUse == 0; }},
        {"mesh cache", false, 5015, [] { gMeshCache->GetOrCreate(3, 4); },
         [] { return gMeshCache->meshes.empty(); }},
        {"add tool", false, 5016, nothing,
         menuShown({-1, -1, 6026, 6019, 6020, 6027, 6028, 0, 6031, 6032, 6033, 6034, 6035})},
        {"box", false, 5017, nothing, added("Primitive_cls", 1)},
        {"sphere", false, 5018, nothing, added("Primitive_cls", 2)},
        {"plane", false, 5019, nothing, added("Primitive_cls", 3)},
        {"cone", false, 5020, nothing, added("Primitive_cls", 4)},
        {"cylinder", false, 5021, nothing, added("Primitive_cls", 5)},
        {"mesh", false, 5022, nothing, added("MeshObj_cls", -1)},
        {"text", false, 5023, nothing, added("TextObj_cls", -1)},
        {"grid", false, 5024, nothing, added("CustomGrid_cls", -1)},
        {"grid menu item", true, 6021, nothing, added("CustomGrid_cls", -1)},
        {"parallel light", false, 5026, nothing, added("LightSource_cls", 0)},
        {"point light", false, 5027, nothing, added("LightSource_cls", 1)},
        {"spot light", false, 5028, nothing, added("LightSource_cls", 2)},
        {"camera", false, 5029, nothing, added("Camera_cls", -1)},
        {"empty", false, 5030, nothing, added("Primitive_cls", 0)},
        {"empty menu item", true, 6027, nothing, added("Primitive_cls", 0)},
        {"world", false, 5031, nothing, added("World_cls", -1)},
        {"duplicate", false, 5032, selectBox, added("Primitive_cls", 1)},
        {"delete", false, 5033, selectBox, [] { return gSceneObjCtrl->mRoot.FindByName("Box") == nullptr; }},
        {"delete menu item", true, 6030,
         [] {
             // The case before has already deleted "Box", so this one brings its own object.
             gSceneObjCtrl->NewPrimitive(1, "Doomed");
             gSceneObjCtrl->SelectObject("Doomed", false, false, false);
         },
         [] { return gSceneObjCtrl->mRoot.FindByName("Doomed") == nullptr; }},
        {"volume box", false, 5034, nothing, added("VolumeBox_cls", -1)},
        {"isosurface", false, 5035, nothing, added("Isosurface_cls", -1)},
        {"particle", false, 5036, nothing, added("Particle_cls", -1)},
        {"streamline", false, 5037, nothing, added("Streamline_cls", -1)},
        {"height field", false, 5038, nothing, added("HeightField_cls", -1)},
        {"height field menu item", true, 6035, nothing, added("HeightField_cls", -1)},
        {"about", false, 5039, nothing, boxShown("About Morvalen4", "Morvalen4 ver ")},
        {"help", false, 5040, nothing, nullptr},
        {"tool tips", false, 5041, [] { gPreference->mToolTip.SetValue("1"); },
         [] { return gPreference->mToolTip.mValue == "0"; }},
        {"OpenGL information", false, 5042, nothing, boxShown("OpenGL Info", "")},
        {"status information", false, 5043, nothing, boxShown("Status Info", "Current Directory = ")},
        {"menu id of the unused tool 5025", true, 6022, nothing, nullptr},
        {"menu id below the tools", true, 6001, nothing, nullptr},
        {"menu id above the tools", true, 6041, nothing, nullptr},
        {"recent entry that is empty", true, 6090, [&] { controller->mRecentFiles[9].clear(); }, nullptr},
        {"one frame on", true, 6180, atFrame20, frameAt(21)},
        {"one frame back", true, 6181, atFrame20, frameAt(19)},
        {"ten frames on", true, 6182, atFrame20, frameAt(30)},
        {"ten frames back", true, 6183, atFrame20, frameAt(10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gFileDialogEX->showing = 0;
        menus.shown = 0;
        c.arrange();
        // Cleared after the arrange step, so that messages from the preparation cannot satisfy a
        // condition that looks into the log.
        log.messages.clear();
        // Also taken after the arrange step: objects made in preparation must not count as added
        // by the command.
        before = TopLevelNames();
        const wxString text = BuildProjectText();
        if (c.menu)
            PostMenu(frame, c.id);
        else
            PostClick(frame, c.id);
        if (c.done) {
            EXPECT_TRUE(testutil::PumpUntil(c.done)) << c.id;
        } else {
            // With nothing to wait for, events are pumped for a while to give a wrong reaction
            // time to appear before the comparison.
            testutil::PumpEvents(100);
            EXPECT_EQ(BuildProjectText(), text);
            EXPECT_EQ(menus.shown, 0);
        }
        gFileDialogEX->showing = 0;
        // Lets late events of this case run out, so they do not fall into the snapshots of the
        // next one.
        testutil::PumpEvents(10);
    }
    // The tool tip case has switched tips off for the whole process, so they are turned on again
    // for later tests.
    wxToolTip::Enable(true);
}

// A kind that joins the factory is created by its tool instead of the notice.
TEST_F(FrameMainTest, ObjectToolsCreateTheirKindOnceItIsKnown) {
    StartFrame();
    testutil::LogCapture log;
    const char* kinds[] = {"MeshObj",    "TextObj",  "CustomGrid", "VolumeBox",
                           "Isosurface", "Particle", "Streamline", "HeightField"};
    // Matched to the kinds above by index, so an entry has to be added to both arrays at the same
    // place.
    const int tools[] = {5022, 5023, 5024, 5034, 5035, 5036, 5037, 5038};
    for (size_t i = 0; i < std::size(tools); ++i) {
        SCOPED_TRACE(kinds[i]);
        const wxString className = wxString(kinds[i]) + "_cls";
        // Kinds the program already knows are created by their own class.
        const bool known = SceneObjFactory::IsRegistered(className);
        // Primitive_cls is enough here, as the test looks only for an object named after the kind.
        if (!known) SceneObjFactory::Register<Primitive_cls>(className);
        PostClick(frame, tools[i]);
        EXPECT_TRUE(
            testutil::PumpUntil([&] { return gSceneObjCtrl->mRoot.FindByName(kinds[i]) != nullptr; }));
        // Removes just what this loop has registered; left in place, it would change what later
        // tests find in the factory.
        if (!known) SceneObjFactory::Unregister(className);
    }
    EXPECT_FALSE(log.Contains("not available"));
}

TEST_F(FrameMainTest, BoxToolThenUndoAndRedoKeysThroughTheKeyHook) {
    StartFrame();
    PostClick(frame, 5017);
    ASSERT_TRUE(testutil::PumpUntil([] { return gSceneObjCtrl->mRoot.FindByName("Box.001") != nullptr; }));
    struct Step {
        int key;
        bool present;
    };
    // Undo has to come first, because redo has nothing to repeat until a step has been taken back.
    for (const Step& s : {Step{'Z', false}, Step{'Y', true}}) {
        SCOPED_TRACE(static_cast<char>(s.key));
        frame->SetStatusMessage("frame");
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = s.key;
        key.SetControlDown(true);
        key.SetEventObject(frame);
        // The key is posted to the window and not handed to OnCharHook() directly, so the binding
        // of the key hook is covered as well.
        wxPostEvent(frame, key);
        EXPECT_TRUE(testutil::PumpUntil(
            [&] { return (gSceneObjCtrl->mRoot.FindByName("Box.001") != nullptr) == s.present; }));
    }
}

TEST_F(FrameMainTest, RecentMenuShowsSetEntriesWithinItsIdsAndLoadsTheChosen) {
    StartFrame();
    testutil::TempDir dir;
    const std::string first = WriteMarkedProject(*controller, dir.Path("first.mvx"), "FirstMark");
    const std::string third = WriteMarkedProject(*controller, dir.Path("third.mvx"), "ThirdMark");
    MenuRecorder menus;

    // Saving the two projects has already put them in the recent list, so all slots are emptied to
    // begin with.
    controller->mRecentFiles = {};
    PostClick(frame, 5006, true);
    ASSERT_TRUE(testutil::PumpUntil([&] { return menus.shown == 1; }));
    EXPECT_TRUE(menus.items.empty());
    EXPECT_FALSE(menus.hadBar);

    // Every slot set: the ids stop at the end of their block.
    for (size_t i = 0; i < controller->mRecentFiles.size(); ++i)
        controller->mRecentFiles[i] = dir.Path("p" + std::to_string(i) + ".mvx");
    PostClick(frame, 5006, true);
    ASSERT_TRUE(testutil::PumpUntil([&] { return menus.shown == 2; }));
    std::vector<int> all;
    // An entry's id is 6081 plus its slot, so slots 0 to 9 fill the block from 6081 to 6090.
    for (int id = 6081; id <= 6090; ++id)
        all.push_back(id);
    EXPECT_EQ(menus.Ids(0), all);

    controller->mRecentFiles = {};
    controller->mRecentFiles[0] = first;
    controller->mRecentFiles[2] = third;
    // 6083 less 6081 is slot 2, the third project. Slot 1 stays empty, so a menu that numbered its
    // entries without gaps would offer 6082 instead and fail.
    menus.choose = 6083;
    PostClick(frame, 5006, true);
    ASSERT_TRUE(testutil::PumpUntil([&] { return menus.shown == 3; }));
    EXPECT_EQ(menus.Ids(0), (std::vector<int>{6081, 6083}));
    ASSERT_NE(menus.Find(6083), nullptr);
    EXPECT_EQ(menus.Find(6083)->label, "third.mvx");
    EXPECT_EQ(menus.Find(6083)->help, wxString(third));
    EXPECT_TRUE(testutil::PumpUntil([] { return gSceneObjCtrl->mRoot.FindByName("ThirdMark") != nullptr; }));
    // "FirstMark" exists only in the first project, so finding it would mean that the wrong slot
    // was loaded.
    EXPECT_EQ(gSceneObjCtrl->mRoot.FindByName("FirstMark"), nullptr);
    EXPECT_EQ(controller->mLastFileMVX.mValue, wxString(third));
}

TEST_F(FrameMainTest, DropDownMenusHoldTheirItems) {
    StartFrame();
    MenuRecorder menus;
    auto show = [&](int tool) {
        // The count is compared with its value before the click, so the helper can be called
        // repeatedly on one recorder.
        const int shown = menus.shown;
        PostClick(frame, tool, true);
        return testutil::PumpUntil([&] { return menus.shown == shown + 1; });
    };
    ASSERT_TRUE(show(5007));
    // An ASSERT because the next line reads items[0], which needs at least one entry.
    ASSERT_EQ(menus.Ids(0), std::vector<int>{6005});
    EXPECT_EQ(menus.items[0].help, "Save Project as");

    ASSERT_TRUE(show(5039));
    EXPECT_EQ(menus.Ids(0), (std::vector<int>{6040, 6039}));
    EXPECT_EQ(menus.Find(6040)->help, "Status Info");

    ASSERT_TRUE(show(5013));
    EXPECT_EQ(menus.Ids(0), (std::vector<int>{6011, 6012}));
    // The label comes from the shortcut table, so it follows the key the user has assigned; the
    // check after it therefore looks only at how the text begins.
    EXPECT_EQ(menus.Find(6011)->label, gShortcutFrame->GetMenuLabelForMenuId(6011));
    EXPECT_TRUE(menus.Find(6011)->label.StartsWith("Clear Cache Texture"));
    EXPECT_EQ(menus.Find(6012)->help, "");

    // The Add menu, as its shortcut key opens it (no tool bar).
    ASSERT_TRUE(show(5016));
    EXPECT_FALSE(menus.hadBar);
    // Depth 1 joins the items of both submenus in one list: the shapes from 6014 to 6021 first,
    // then the lights from 6023 to 6025.
    EXPECT_EQ(menus.Ids(1), (std::vector<int>{6014, 6015, 6016, 6017, 6018, 6021, 6023, 6024, 6025}));
    struct Item {
        int id;
        const char* label;
        const char* help;
    };
    // Samples from both levels: items inside a submenu carry no help text, while those at the top
    // level have one beginning with "Add:".
    const Item expected[] = {{6014, "Box", ""},
                             {6021, "Grid", ""},
                             {6025, "SpotLight", ""},
                             {6026, "Camera", "Add:Camera"},
                             {6031, "VolumeBox", "Add:Volume Box"},
                             {6035, "Height Field", "Add:Height Field"}};
    for (const Item& e : expected) {
        SCOPED_TRACE(e.label);
        const ShownItem* item = menus.Find(e.id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->label, e.label);
        EXPECT_EQ(item->help, e.help);
    }
}

TEST_F(FrameMainTest, SavedProjectReadsBackThroughAFreshControllersRecentEntry) {
    StartFrame();
    testutil::TempDir dir;
    const std::string path = dir.Path("kept.mvx");
    gSceneObjCtrl->NewPrimitive(4, "KeptCone");
    controller->mLastFileMVX.SetValue(path);
    controller->mProjectNamed = true;
    PostClick(frame, 5007);
    ASSERT_TRUE(testutil::PumpUntil([&] { return !testutil::ReadFile(path).empty(); }));
    // Taken before "Later" is added, so it describes exactly what the file holds.
    const wxString saved = BuildProjectText();
    ASSERT_TRUE(controller->WriteRecentFiles(dir.Path("recent.txt")));
    gSceneObjCtrl->NewPrimitive(2, "Later");

    {
        // The fixture's controller comes back whatever happens below.
        struct Restore {
            // Declared before the fresh controller and so destroyed after it: the global pointers
            // are put back once that controller is gone, even when an ASSERT leaves the block
            // early.
            MainController* kept;
            ~Restore() {
                gMainController = kept;
                AppHooks::SetController(kept);
            }
        } restore{controller.get()};
        auto fresh = std::make_unique<MainController>();
        fresh->mSettingsDir = dir.Root();
        fresh->ReadRecentFiles(dir.Path("recent.txt"));
        ASSERT_EQ(fresh->mRecentFiles[0], wxString(path));
        // "Later" is not saved: the user lets it go when asked.
        testutil::DialogAnswers answers;
        // Answers the question about unsaved changes with No. Without a prepared answer the load
        // would stop at that question.
        answers.messageAnswer = wxID_NO;
        // The id 6081 stands for slot 0, which the fresh controller has just read from the list
        // file.
        PostMenu(frame, 6081);
        EXPECT_TRUE(testutil::PumpUntil([] { return gSceneObjCtrl->mRoot.FindByName("Later") == nullptr; }));
        EXPECT_EQ(BuildProjectText(), saved);
    }
}

TEST_F(FrameMainTest, ErrorTextIsLoggedLiterallyAndRefreshesTheConsole) {
    StartFrame();
    testutil::LogCapture log;
    wxCommandEvent command(wxEVT_MENU, kLuaErrorCommandId);
    // The percent signs are the point: if the text were used as a format string, %d and %s would
    // read arguments that were not passed.
    command.SetString("value %d of %s at 100%");
    controller->mRequestQueue.clear();
    // Processed at once and not posted, so no idle event can deliver the queued request before the
    // last line inspects it.
    frame->GetEventHandler()->ProcessEvent(command);
    EXPECT_TRUE(log.Contains("value %d of %s at 100%"));
    EXPECT_EQ(controller->mRequestQueue, std::vector<wxString>{"CONSOLE"});
}

TEST_F(FrameMainTest, ToolTipSwitchIsOneUndoStepAndTheToolFollowsTheStoredValue) {
    StartFrame();
    wxRibbonToolBar* help = frame->GetRibbon().GetToolBar(1, 0);
    ASSERT_NE(help, nullptr);
    const wxString start = gPreference->mToolTip.mValue;
    PostClick(frame, 5041);
    // The wait is for any change from the starting value, so the test works whichever way the
    // preference is set.
    ASSERT_TRUE(testutil::PumpUntil([&] { return gPreference->mToolTip.mValue != start; }));
    EXPECT_EQ(help->GetToolState(5041), gPreference->mToolTip.GetInt() != 0);
    PostClick(frame, 5041);
    ASSERT_TRUE(testutil::PumpUntil([&] { return gPreference->mToolTip.mValue == start; }));

    // Takes back only the second click. One click must be one undo step, so the value is again the
    // one set by the first click.
    gUndoHistory->Step(-1);
    EXPECT_NE(gPreference->mToolTip.mValue, start);
    // Undo changes the stored preference but not the ribbon; the "ALL" request makes the tool read
    // the value again at the next idle event.
    controller->PostRequest("ALL");
    EXPECT_TRUE(testutil::PumpUntil(
        [&] { return help->GetToolState(5041) == (gPreference->mToolTip.GetInt() != 0); }));
    gPreference->mToolTip.SetValue(start);
    wxToolTip::Enable(true);
}

TEST_F(FrameMainTest, AbortButtonSetsTheAbortFlag) {
    StartFrame();
    // The flag is global. It is cleared first so that the click alone can set it, and cleared
    // again at the end so that later work is not taken for aborted.
    AbortRequested = false;
    wxCommandEvent click(wxEVT_BUTTON, FrameMain_cls::kAbortButtonId);
    frame->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(AbortRequested);
    AbortRequested = false;
}

} // namespace
