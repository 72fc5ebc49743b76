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
