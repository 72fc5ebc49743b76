// The main window with its start layout, used as a scientist uses it: the
// render buttons stand in view and take a real click, the wheel scrolls the
// property panel without the toolkit complaining about the pages it does not
// show, and the timeline's frame field keeps the sub-frame of its second box.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include <wx/richtext/richtextctrl.h>
#include <wx/textctrl.h>

#include "common/globalsfixture.h"
#include "common/guitestutil.h"
#include "common/tempdir.h"
#include "common/useranswers.h"
#include "common/userhands.h"
#include "core/clscommandids.h"
#include "filter/clsrenderoutputsettings.h"
#include "misc/clsframemain.h"
#include "mygl/clsimagesavering.h"
#include "param/clstimectrl.h"
#include "property/clsproperty.h"
#include "property/clspropertyrender.h"
#include "timeline/clstimeline.h"
#include "panel/clstextentryctrl.h"
#include "property/clspropertyobject.h"
#include "sceneobj/clssceneobjctrl.h"

namespace {

class StartLayoutTest : public testutil::GlobalsFixture, protected testutil::UserHands {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        FirstIdlePending = 1;
        frame = new FrameMain_cls();
        ASSERT_TRUE(testutil::PumpUntil([this] { return frame->IsShown(); }));
        frame->Raise();
        ASSERT_TRUE(testutil::PumpUntil([this] {
            timeline = dynamic_cast<Timeline_cls*>(wxWindow::FindWindowByName("TIMELINE", frame));
            property = dynamic_cast<Property_cls*>(wxWindow::FindWindowByName("PROPERTY", frame));
            return timeline && property;
        }));
        testutil::PumpEvents(50);
    }
    void TearDown() override {
        if (gTimeCtrl) gTimeCtrl->mOutputMode = false;
        if (gImageSaveRing) gImageSaveRing->WaitAll();
        if (frame) frame->Destroy();
        testutil::PumpEvents(30);
        GlobalsFixture::TearDown();
    }
    // The window at the size a maximised window takes on a screen of that
    // size (without a window manager the test sizes it itself).
    void SizeWindow(int width, int height) {
        frame->SetSize(0, 0, width, height);
        testutil::PumpUntil([&] { return frame->GetSize() == wxSize(width, height); }, 3000);
        testutil::PumpEvents(50);
    }

    FrameMain_cls* frame = nullptr;
    Timeline_cls* timeline = nullptr;
    Property_cls* property = nullptr;
};

// What the program writes to standard error while `run` runs.
template <class Run> std::string StandardErrorOf(Run run) {
    testutil::TempDir dir;
    const std::string path = dir.Path("stderr.txt");
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(file, 2);
    ::close(file);
    run();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// With the start layout, the render buttons stand in view without scrolling,
// both in the window's start size and maximised on a 1600 x 1000 screen (its
// client area under the title bar), and each answers a click where the user
// sees it: with an output folder that does not exist, the click is told so.
TEST_F(StartLayoutTest, TheRenderButtonsStandInViewAndTakeAClick) {
    gRenderOutputSettings->mFileFormat.SetValue("/nonexistent-folder-of-the-test/frame_0000.png");
    for (const wxSize size : {wxSize(1280, 960), wxSize(1600, 981)}) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        SizeWindow(size.x, size.y);
        ShowPage(property, Property_cls::Slot_Render);
        ASSERT_EQ(property->GetViewStart().y, 0) << "the panel starts scrolled";
        const wxRect seen(property->ClientToScreen(wxPoint(0, 0)), property->GetClientSize());
        for (int id : {CommandId::kRenderSnap, CommandId::kRenderAnim}) {
            SCOPED_TRACE(id);
            wxWindow* button = wxWindow::FindWindowById(id, property->GetRenderPage());
            ASSERT_NE(button, nullptr);
            const wxRect at = button->GetScreenRect();
            ASSERT_TRUE(seen.Contains(at))
                << "the button at y " << at.y << ".." << at.GetBottom()
                << " lies outside the panel's view, y " << seen.y << ".." << seen.GetBottom();
            testutil::DialogAnswers answers;
            ClickAt(wxPoint(at.x + at.width / 2, at.y + at.height / 2));
            ASSERT_TRUE(testutil::PumpUntil([&] { return !answers.messages.empty(); }, 3000))
                << "the click did not reach the button";
            EXPECT_EQ(answers.messages.front(), "Filepath is invalid");
        }
    }
}

// In a window too low for the render page, a button half under the panel's
// lower edge takes a click on the part the user sees.
TEST_F(StartLayoutTest, ARenderButtonPartlyInViewTakesAClickOnItsVisiblePart) {
    gRenderOutputSettings->mFileFormat.SetValue("/nonexistent-folder-of-the-test/frame_0000.png");
    ShowPage(property, Property_cls::Slot_Render);
    wxWindow* button = wxWindow::FindWindowById(CommandId::kRenderSnap, property->GetRenderPage());
    ASSERT_NE(button, nullptr);
    // The panel's height follows the window's by a share of it: a few steps
    // bring its lower edge to the button's middle.
    wxRect seen, at;
    for (int step = 0; step < 8; ++step) {
        seen = wxRect(property->ClientToScreen(wxPoint(0, 0)), property->GetClientSize());
        at = button->GetScreenRect();
        const int off = at.y + at.height / 2 - seen.GetBottom();
        if (std::abs(off) <= 2) break;
        SizeWindow(1600, frame->GetSize().y + off + (off > 0 ? 2 : -2));
    }
    ASSERT_EQ(property->GetViewStart().y, 0);
    ASSERT_GT(seen.GetBottom(), at.y + 4) << "the button is not in view at all";
    ASSERT_LT(seen.GetBottom(), at.GetBottom() - 4) << "the button is wholly in view";
    testutil::DialogAnswers answers;
    ClickAt(wxPoint(at.x + at.width / 2, (at.y + seen.GetBottom()) / 2));
    ASSERT_TRUE(testutil::PumpUntil([&] { return !answers.messages.empty(); }, 3000))
        << "the click on the visible part did not reach the button";
    EXPECT_EQ(answers.messages.front(), "Filepath is invalid");
}

// A page that was shown once and then left is a hidden child of the
// property panel; scrolling the panel with the wheel moves it too, and the
// toolkit must not be asked to place a hidden window.
TEST_F(StartLayoutTest, TheWheelScrollsThePropertyPanelWithoutComplaint) {
    ShowPage(property, Property_cls::Slot_Object);
    ShowPage(property, Property_cls::Slot_Render);
    frame->SetClientSize(900, 500);
    testutil::PumpEvents(50);
    const wxRect area(property->ClientToScreen(wxPoint(0, 0)), property->GetClientSize());
    const wxPoint overPage(area.x + 20, area.y + area.height / 2);
    const int before = property->GetViewStart().y;
    const std::string printed = StandardErrorOf([&] {
        for (int turn = 0; turn < 6; ++turn)
            ASSERT_TRUE(Wheel(overPage, 1)) << "no X test extension for the wheel";
        testutil::PumpEvents(30);
    });
    EXPECT_GT(property->GetViewStart().y, before) << "the wheel did not scroll the panel";
    EXPECT_EQ(printed.find("Gtk-CRITICAL"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("Gtk-WARNING"), std::string::npos) << printed;
}

// The frame field's second box is the sub-frame: a frame typed while it
// shows 1 (as playing may leave it with an "Interval" of 2) lies half a
// frame on; 0 typed into it gives the whole frame.
TEST_F(StartLayoutTest, TheFrameFieldsSecondBoxIsTheSubFrame) {
    TimeCtrl& time = *gTimeCtrl;
    time.mSubFrameMax.SetValue("2");
    time.SetTime(time.FrameToTime(3, 1, 0));
    auto* frameField = dynamic_cast<wxTextCtrl*>(timeline->FindWindow(CommandId::kTimelineFrameField));
    auto* subField = dynamic_cast<wxTextCtrl*>(timeline->FindWindow(CommandId::kTimelineSubFrameField));
    ASSERT_NE(frameField, nullptr);
    ASSERT_NE(subField, nullptr);
    ASSERT_TRUE(Shows(subField, "1")) << "the second box does not show the sub-frame";

    TypeAndReturn(frameField, "12");
    ASSERT_TRUE(testutil::PumpUntil(
        [&] { return std::fabs(time.GetCurrentTime(false) - time.FrameToTime(12, 1, 0)) < 1e-12; }, 3000))
        << "frame 12 typed with the sub-frame 1 standing";
    EXPECT_NEAR(time.GetCurrentTime(false) - time.FrameToTime(12, 0, 0), 0.5 / time.GetFrameMax(), 1e-12)
        << "half a frame on";

    TypeAndReturn(subField, "0");
    EXPECT_TRUE(testutil::PumpUntil(
        [&] { return std::fabs(time.GetCurrentTime(false) - time.FrameToTime(12, 0, 0)) < 1e-12; }, 3000))
        << "0 in the second box gives the whole frame";
}

// "Edit" beside "Classify" shows the script where the user can write it:
// the start layout has no text editor, so the click makes one below the
// property panel, linked to the script. What is written there and applied
// becomes the object's Classify script.
TEST_F(StartLayoutTest, ClassifyEditOpensAnEditorForTheScript) {
    ASSERT_EQ(wxWindow::FindWindowByName("TEXT_EDITOR", frame), nullptr) << "the start layout has an editor";
    const wxString name = gSceneObjCtrl->NewObject("Particle", "Dust");
    gSceneObjCtrl->SelectObject(name, false, true, false);
    ShowPage(property, Property_cls::Slot_Object);
    wxWindow* edit = wxWindow::FindWindowById(CommandId::kEditClassify, property->GetObjectPage());
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(testutil::PumpUntil([&] { return edit->IsShownOnScreen(); }, 3000));
    const wxRect propertyBefore = property->GetScreenRect();
    Click(edit);
    TextEntryCtrl_cls* editor = nullptr;
    ASSERT_TRUE(testutil::PumpUntil(
        [&] {
            editor = dynamic_cast<TextEntryCtrl_cls*>(wxWindow::FindWindowByName("TEXT_EDITOR", frame));
            return editor && editor->IsShownOnScreen();
        },
        3000))
        << "the click made no editor";
    const wxString path = "SceneObjCtrl::Obj::" + name + "::Classify";
    ConfItem* script = gSceneObjCtrl->FindConfItemByPath(path);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(editor->GetLink(), path);
    EXPECT_EQ(editor->mEditor->GetValue(), script->GetValue());
    // Where the property panel stood, below what is left of it.
    testutil::PumpEvents(50);
    const wxRect at = editor->GetScreenRect();
    EXPECT_TRUE(propertyBefore.Contains(wxPoint(at.x + at.width / 2, at.y + at.height / 2)));
    EXPECT_GE(at.y, property->GetScreenRect().GetBottom());
    EXPECT_GT(at.height, 150);

    // The README's script, written over the one shown and applied.
    Click(editor->FindWindow(CommandId::kTextClear));
    ASSERT_TRUE(testutil::PumpUntil([&] { return editor->mEditor->GetValue().empty(); }, 3000));
    Click(editor->mEditor);
    Type("return (type - 1) % 10");
    ASSERT_TRUE(
        testutil::PumpUntil([&] { return editor->mEditor->GetValue() == "return (type - 1) % 10"; }, 3000))
        << editor->mEditor->GetValue();
    Click(editor->FindWindow(CommandId::kTextApply));
    EXPECT_TRUE(testutil::PumpUntil([&] { return script->GetValue() == "return (type - 1) % 10"; }, 3000))
        << script->GetValue();

    // A second "Edit" uses the editor that is there.
    ShowPage(property, Property_cls::Slot_Object);
    Click(edit);
    testutil::PumpEvents(50);
    int editors = 0;
    std::function<void(wxWindow*)> count = [&](wxWindow* w) {
        if (dynamic_cast<TextEntryCtrl_cls*>(w)) ++editors;
        for (wxWindow* child : w->GetChildren())
            count(child);
    };
    count(frame);
    EXPECT_EQ(editors, 1);
}

// A text the frame field cannot read leaves the time where it is, says so,
// and the field shows the frame again; a minus sign copied from a document
// and arithmetic are read.
TEST_F(StartLayoutTest, TheFrameFieldKeepsTheTimeForATextItCannotRead) {
    TimeCtrl& time = *gTimeCtrl;
    time.mSubFrameMax.SetValue("1");
    time.SetTime(time.FrameToTime(7, 0, 0));
    auto* frameField = dynamic_cast<wxTextCtrl*>(timeline->FindWindow(CommandId::kTimelineFrameField));
    ASSERT_NE(frameField, nullptr);
    ASSERT_TRUE(Shows(frameField, "7"));
    testutil::DialogAnswers answers;
    TypeAndReturn(frameField, "abc");
    ASSERT_TRUE(testutil::PumpUntil([&] { return !answers.messages.empty(); }, 3000)) << "nothing was told";
    EXPECT_EQ(answers.messages.front(), "\"abc\" typed into \"Frame\" is not a number; the field keeps 7.");
    EXPECT_NEAR(time.GetCurrentTime(false), time.FrameToTime(7, 0, 0), 1e-12);
    EXPECT_TRUE(Shows(frameField, "7"));

    TypeAndReturn(frameField, "2+3");
    EXPECT_TRUE(testutil::PumpUntil(
        [&] { return std::fabs(time.GetCurrentTime(false) - time.FrameToTime(5, 0, 0)) < 1e-12; }, 3000));
    EXPECT_EQ(answers.messages.size(), 1u);
}

} // namespace
