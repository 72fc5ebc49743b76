// Unsaved work is never thrown away without asking: the title marks a changed
// project, and closing the window, opening a project and opening one from the
// recent list first ask whether to save, discard or cancel. Driven as the user
// does it: real mouse clicks on the ribbon, the window's close event, and the
// question answered through the dialog answerer.
#include <string>

#include <gtest/gtest.h>

#include <wx/menu.h>
#include <wx/ribbon/toolbar.h>

#include "app/clsribbonbar.h"
#include "misc/clsframemain.h"
#include "common/globalsfixture.h"
#include "common/guitestutil.h"
#include "common/tempdir.h"
#include "common/useranswers.h"
#include "common/usermessages.h"
#include "common/userhands.h"
#include "common/volumefiles.h"
#include "core/clsundohistory.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobj.h"
#include "timeline/clsplayctrl.h"
#include "widgetctrl/clsbitmappanel.h"
#include "timeline/clstimeline.h"
#include "sceneobj/clssceneobjctrl.h"

namespace {

// The line a saved project holds for the change the tests make.
const char* const kEditedLine = "SceneObjCtrl::New::Primitive_cls::ANY::Edited\n";

class UnsavedWorkTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        failures = testutil::RecordFailures([this](const wxString& t) { reports.push_back(t); });
        oldShower = FrameMain_cls::SetMenuShower(nullptr);
    }
    void TearDown() override {
        if (frame) frame->Destroy();
        testutil::PumpEvents(30);
        FrameMain_cls::SetMenuShower(oldShower);
        failures.reset();
        GlobalsFixture::TearDown();
    }
    void StartFrame() {
        FirstIdlePending = 1;
        frame = new FrameMain_cls();
        ASSERT_TRUE(testutil::PumpUntil([this] { return frame->IsShown(); }));
        frame->Raise();
        testutil::PumpEvents(50);
    }
    // The frame is gone once a close went through.
    bool FrameClosed() const {
        for (wxWindow* w : wxTopLevelWindows)
            if (w == frame && !w->IsBeingDeleted()) return false;
        return true;
    }
    // Presses and releases the left button over a ribbon tool, as the user
    // does; dropDown aims at the arrow of a tool that has one.
    void ClickTool(int toolId, bool dropDown = false) { hands.ClickTool(frame, toolId, dropDown); }
    bool TitleMarked() const { return frame->GetTitle().StartsWith("*"); }

    testutil::TempDir dir;
    FrameMain_cls* frame = nullptr;
    std::vector<wxString> reports;
    std::unique_ptr<testutil::UserMessages> failures;
    testutil::UserHands hands;
    FrameMain_cls::MenuShower oldShower;
};

TEST_F(UnsavedWorkTest, TitleMarksChangesUntilUndoneOrSaved) {
    StartFrame();
    EXPECT_FALSE(TitleMarked()) << frame->GetTitle();
    gSceneObjCtrl->NewPrimitive(2, "Edited");
    ASSERT_TRUE(testutil::PumpUntil([&] { return TitleMarked(); })) << frame->GetTitle();

    // Undo back to the state of the start clears the mark; redo brings it back.
    ClickTool(5010);
    ASSERT_TRUE(testutil::PumpUntil([&] { return !TitleMarked(); })) << frame->GetTitle();
    EXPECT_EQ(gSceneObjCtrl->mRoot.FindByName("Edited"), nullptr);
    ClickTool(5011);
    ASSERT_TRUE(testutil::PumpUntil([&] { return TitleMarked(); })) << frame->GetTitle();

    // Saved, the title names the file without the mark; undoing past the
    // save is a change again.
    const std::string path = dir.Path("saved.mvx");
    ASSERT_TRUE(controller->Save(path));
    EXPECT_EQ(frame->GetTitle(), frame->GetBaseTitle() + " - " + path);
    ClickTool(5010);
    ASSERT_TRUE(testutil::PumpUntil([&] { return TitleMarked(); })) << frame->GetTitle();
    EXPECT_EQ(frame->GetTitle(), "*" + frame->GetBaseTitle() + " - " + path);
}

// Playing moves only the current frame: a saved project stays saved, the
// title keeps no mark and closing asks nothing. Pressed as the user does,
// on the timeline's play button, with a volume series in the scene.
TEST_F(UnsavedWorkTest, PlayingLeavesASavedProjectUnchanged) {
    StartFrame();
    auto* timeline = dynamic_cast<Timeline_cls*>(wxWindow::FindWindowByName("TIMELINE", frame));
    ASSERT_NE(timeline, nullptr);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(testutil::WriteFile(dir.Path(wxString::Format("blob%d.df3", i).utf8_string()),
                                        testutil::SphereBlobDf3(8, 0.2 + 0.1 * i)));
    gSceneObjCtrl->NewObject("VolumeBox", "Density");
    gSceneObjCtrl->mRoot.FindByName("Density")->FindItem("Path=")->SetValue(dir.Path("blob0.df3"));
    gTimeCtrl->mFrameMax.SetValue("3");
    const std::string path = dir.Path("saved.mvx");
    ASSERT_TRUE(controller->Save(path));
    ASSERT_TRUE(testutil::PumpUntil([&] { return !TitleMarked(); })) << frame->GetTitle();
    const int frameBefore = gTimeCtrl->GetFrameCurrent();

    hands.Click(timeline->mPlay->mButtons[4]);
    ASSERT_TRUE(testutil::PumpUntil([&] { return gTimeCtrl->mPlayDirection == 1; }));
    ASSERT_TRUE(testutil::PumpUntil([&] { return gTimeCtrl->GetFrameCurrent() != frameBefore; }));
    hands.Click(timeline->mPlay->mButtons[4]);
    ASSERT_TRUE(testutil::PumpUntil([&] { return gTimeCtrl->mPlayDirection == 0; }));
    testutil::PumpEvents(30);
    EXPECT_FALSE(TitleMarked()) << frame->GetTitle();
    EXPECT_FALSE(controller->IsDocumentModified());
}

enum class Step { Close, OpenTool, RecentTool, RecentMenu };

struct AskCase {
    const char* what;
    Step step;
    int answer; // wxID_YES saves, wxID_NO discards, wxID_CANCEL stays
};

TEST_F(UnsavedWorkTest, EveryStepThatEndsTheProjectAsksFirst) {
    const AskCase cases[] = {
        {"close, cancelled", Step::Close, wxID_CANCEL},
        {"close, discarded", Step::Close, wxID_NO},
        {"close, saved", Step::Close, wxID_YES},
        {"open tool, cancelled", Step::OpenTool, wxID_CANCEL},
        {"open tool, discarded", Step::OpenTool, wxID_NO},
        {"open tool, saved", Step::OpenTool, wxID_YES},
        {"recent tool, cancelled", Step::RecentTool, wxID_CANCEL},
        {"recent tool, saved", Step::RecentTool, wxID_YES},
        {"recent menu, cancelled", Step::RecentMenu, wxID_CANCEL},
        {"recent menu, discarded", Step::RecentMenu, wxID_NO},
    };
    const std::string a = dir.Path("a.mvx"), b = dir.Path("b.mvx");
    for (const AskCase& c : cases) {
        SCOPED_TRACE(c.what);
        StartFrame();
        // Two saved projects of an empty scene (whatever the case before
        // left); a is open and gets one unsaved change.
        gSceneObjCtrl->Clear();
        ASSERT_TRUE(controller->Save(b));
        ASSERT_TRUE(controller->Save(a));
        const std::string savedA = testutil::ReadFile(a);
        gSceneObjCtrl->NewPrimitive(2, "Edited");
        ASSERT_TRUE(testutil::PumpUntil([&] { return TitleMarked(); }));

        testutil::DialogAnswers answers;
        answers.messageAnswer = c.answer;
        answers.chosen = b; // the project the open dialog picks
        switch (c.step) {
        case Step::Close:
            frame->Close();
            break;
        case Step::OpenTool:
            ClickTool(5005);
            break;
        case Step::RecentTool:
            controller->AddRecentFile(b);
            ClickTool(5006);
            break;
        case Step::RecentMenu:
            FrameMain_cls::SetMenuShower([](FrameMain_cls& f, wxRibbonToolBarEvent&, wxMenu& menu) {
                // The user picks the entry of b, the second one.
                const wxMenuItemList& items = menu.GetMenuItems();
                if (items.size() < 2) return;
                wxCommandEvent pick(wxEVT_MENU, items[1]->GetId());
                wxQueueEvent(f.GetEventHandler(), pick.Clone());
            });
            ClickTool(5006, true);
            break;
        }
        ASSERT_TRUE(testutil::PumpUntil([&] { return !answers.messages.empty(); })) << "nobody was asked";
        testutil::PumpEvents(100);
        FrameMain_cls::SetMenuShower(nullptr);
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_TRUE(answers.messages[0].Contains("Save the changes")) << answers.messages[0];

        const bool saved = testutil::ReadFile(a).find(kEditedLine) != std::string::npos;
        EXPECT_EQ(saved, c.answer == wxID_YES);
        if (c.answer != wxID_YES) {
            EXPECT_EQ(testutil::ReadFile(a), savedA);
        }
        if (c.step == Step::Close) {
            EXPECT_EQ(FrameClosed(), c.answer != wxID_CANCEL);
            if (!FrameClosed()) {
                EXPECT_TRUE(TitleMarked());
                EXPECT_NE(gSceneObjCtrl->mRoot.FindByName("Edited"), nullptr);
            }
        } else {
            // Cancelled, nothing changed and no file dialog was shown;
            // otherwise b is the project now.
            const bool cancelled = c.answer == wxID_CANCEL;
            EXPECT_EQ(controller->mLastFileMVX.mValue, wxString(cancelled ? a : b));
            EXPECT_EQ(gSceneObjCtrl->mRoot.FindByName("Edited") != nullptr, cancelled);
            EXPECT_EQ(TitleMarked(), cancelled);
            if (cancelled) {
                EXPECT_TRUE(answers.titles.empty());
            }
        }
        if (!FrameClosed()) frame->Destroy();
        frame = nullptr;
        testutil::PumpEvents(30);
    }
    EXPECT_TRUE(reports.empty());
}

// A project that never had a name saves through Save As; cancelling that
// dialog cancels the close.
TEST_F(UnsavedWorkTest, SavingAnUnnamedProjectGoesThroughSaveAs) {
    const std::string c = dir.Path("c.mvx");
    for (const bool choose : {false, true}) {
        SCOPED_TRACE(choose ? "a file is chosen" : "the save dialog is cancelled");
        StartFrame();
        gSceneObjCtrl->NewPrimitive(2, "Edited");
        testutil::DialogAnswers answers;
        answers.messageAnswer = wxID_YES;
        if (choose) answers.chosen = c;
        frame->Close();
        testutil::PumpEvents(100);
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_EQ(answers.titles, std::vector<wxString>{"Select project file name to save"});
        EXPECT_EQ(FrameClosed(), choose);
        EXPECT_EQ(testutil::ReadFile(c).find(kEditedLine) != std::string::npos, choose);
        if (!FrameClosed()) frame->Destroy();
        frame = nullptr;
        testutil::PumpEvents(30);
    }
}

} // namespace
