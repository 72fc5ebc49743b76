// A saved project with one damaged line loads what it can, tells the user
// once what was left out, and a damaged window layout leaves the window's
// panels as they were.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "misc/clsframemain.h"
#include "common/mainwindowfixture.h"
#include "common/guitestutil.h"
#include "common/tempdir.h"
#include "common/usermessages.h"
#include "sceneobj/clssceneobjctrl.h"

namespace {

class DamagedProjectTest : public testutil::MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        failures = testutil::RecordFailures([this](const wxString& t) { reports.push_back(t); });
        StartFrame();
    }
    void TearDown() override {
        CloseFrame();
        failures.reset();
        MainWindowFixture::TearDown();
    }
    std::vector<wxString> reports;
    std::unique_ptr<testutil::UserMessages> failures;
};

struct Damage {
    const char* what;
    const char* line;        // a line of the saved project ...
    const char* damagedLine; // ... with one byte changed
    bool layoutKept;
    const char* told; // part of the one message the user gets
};

TEST_F(DamagedProjectTest, OneDamagedLineIsToldAndTheRestLoads) {
    testutil::TempDir dir;
    const std::string good = dir.Path("good.mvx");
    ASSERT_TRUE(controller->Save(good));
    const std::string text = testutil::ReadFile(good);
    const Damage cases[] = {
        {"a panel line of the layout", "PanelB\n", "PanelX\n", true, "the window layout is damaged"},
        {"the layout's end line", "FrameMain::Close\n", "FrameMain::Clxse\n", true,
         "the window layout is damaged"},
        {"a panel kind", "wxPanelEX::TIMELINE\n", "wxPanelEX::TIMELINX\n", true,
         "the window layout is damaged"},
        {"the camera's class", "SceneObjCtrl::New::Camera_cls::", "SceneObjCtrl::New::Camxra_cls::", false,
         "object class \"Camxra_cls\""},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t at = text.find(c.line);
        ASSERT_NE(at, std::string::npos) << c.line;
        std::string damaged = text;
        damaged.replace(at, std::string(c.line).size(), c.damagedLine);
        const std::string path = dir.Path("damaged.mvx");
        ASSERT_TRUE(testutil::WriteFile(path, damaged));
        reports.clear();
        const SplittableWindow_cls* rootBefore = frame->GetRoot();
        ASSERT_TRUE(controller->Load(path, true));
        EXPECT_EQ(frame->GetRoot() == rootBefore, c.layoutKept);
        EXPECT_NE(wxWindow::FindWindowByName("VIEW3D", frame), nullptr);
        EXPECT_NE(wxWindow::FindWindowByName("TIMELINE", frame), nullptr);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_TRUE(reports[0].Contains(c.told)) << reports[0];
        // Everything after the damage is there.
        EXPECT_NE(gSceneObjCtrl->mRoot.FindByName("Initial Light"), nullptr);
        EXPECT_NE(gSceneObjCtrl->mRoot.FindByName("World"), nullptr);
        // The undamaged project loads without a word.
        reports.clear();
        ASSERT_TRUE(controller->Load(good, true));
        EXPECT_TRUE(reports.empty());
        EXPECT_NE(gSceneObjCtrl->mRoot.FindByName("Camera"), nullptr);
    }
}

} // namespace
