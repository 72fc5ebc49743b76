// The text editor panel: a linked expression edited by real key presses and
// applied by the Apply button as one undo step; notifications about other
// objects keep unapplied edits; another selection asks first; text files are
// saved as UTF-8 in one step and read back unchanged.
#include <cerrno>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <wx/bmpbuttn.h>
#include <wx/frame.h>
#include <wx/richtext/richtextctrl.h>

#include "common/globalsfixture.h"
#include "common/guitestutil.h"
#include "common/savefaults.h"
#include "common/tempdir.h"
#include "common/useranswers.h"
#include "common/userhands.h"
#include "core/clscommandids.h"
#include "core/clsconfitem.h"
#include "core/clsundohistory.h"
#include "panel/clspanelfactory.h"
#include "panel/clssplittablewindow.h"
#include "panel/clstextentryctrl.h"
#include "param/clsparamgroup.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"

namespace {

using testutil::PumpEvents;
using testutil::PumpUntil;

const char* const kPosition = "SceneObjCtrl::Obj::Box::Position";
const char* const kScale = "SceneObjCtrl::Obj::Box::Scale";

class TextEditorTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        gSceneObjCtrl->Clear();
        gSceneObjCtrl->NewPrimitive(1, "Box");
        gSceneObjCtrl->NewPrimitive(1, "Other");
        Group("Position")->mExpression.SetValue("x = x");
        gUndoHistory->Clear();
        // Made after the program-wide objects, so that its sink is the one asked.
        answerer = std::make_unique<testutil::DialogAnswers>();
        wxEvtHandler::AddFilter(&focusFilter);
        frame = new wxFrame(nullptr, wxID_ANY, "text editor", wxPoint(40, 40), wxSize(640, 480));
        root = new SplittableWindow_cls(frame, true);
        CreatePanelByType(root, "TEXT_EDITOR", true);
        editor = static_cast<TextEntryCtrl_cls*>(root->GetPanel());
        ASSERT_NE(editor, nullptr);
        frame->Show();
        frame->Raise();
        PumpEvents(50);
    }
    void TearDown() override {
        frame->Destroy();
        PumpEvents(10);
        wxEvtHandler::RemoveFilter(&focusFilter);
        answerer.reset();
        gSceneObjCtrl->Clear();
        gUndoHistory->Clear();
        GlobalsFixture::TearDown();
    }
    static ParamGroup* Group(const char* name) {
        SceneObj_cls* box = gSceneObjCtrl->mRoot.FindByName("Box");
        return box ? box->FindParamGroup(name, wxString()) : nullptr;
    }
    std::string Text() const { return editor->mEditor->GetValue().utf8_string(); }
    // Links the expression as a selection in another panel does, then types
    // the text at its end.
    void LinkAndType(const char* path, const char* typed) {
        editor->DispatchNotify("SelectExpression", path);
        ASSERT_EQ(editor->GetLink(), path);
        editor->mEditor->SetFocus();
        ASSERT_TRUE(PumpUntil([this] { return wxWindow::FindFocus() == editor->mEditor; }, 3000));
        editor->mEditor->SetInsertionPointEnd();
        const std::string before = Text();
        hands.Text(typed);
        ASSERT_TRUE(PumpUntil([&] { return Text() == before + typed; }, 3000)) << Text();
    }
    void ClickButton(int id) {
        wxWindow* button = editor->FindWindow(id);
        ASSERT_NE(button, nullptr);
        const wxRect r = button->GetScreenRect();
        hands.MouseMove(wxPoint(r.x + r.width / 2, r.y + r.height / 2));
        PumpEvents(10);
        hands.MouseClick();
        PumpEvents(30);
    }

    testutil::KeepFocusFilter focusFilter;
    std::unique_ptr<testutil::DialogAnswers> answerer;
    wxFrame* frame = nullptr;
    SplittableWindow_cls* root = nullptr;
    TextEntryCtrl_cls* editor = nullptr;
    testutil::FocusedSimulator hands;
};

TEST_F(TextEditorTest, AppliedExpressionIsOneUndoStepAndItsRefreshClearsTheMark) {
    LinkAndType(kPosition, " * 2");
    EXPECT_EQ(editor->GetLinkLabelText(), wxString("*") + kPosition);
    const int cursor = gUndoHistory->GetCursor();
    ClickButton(CommandId::kTextApply);
    ASSERT_TRUE(PumpUntil([] { return Group("Position")->mExpression.GetValue() == "x = x * 2"; }, 3000));
    EXPECT_EQ(gUndoHistory->GetCursor(), cursor + 1);
    // The written item's refresh tag reaches the editor.
    editor->DispatchRefresh("TEXT_EDITOR");
    EXPECT_EQ(editor->GetLinkLabelText(), kPosition);
    EXPECT_FALSE(editor->IsChanged());
    EXPECT_TRUE(answerer->messages.empty());
    gUndoHistory->Undo();
    EXPECT_EQ(Group("Position")->mExpression.GetValue(), "x = x");
    editor->DispatchRefresh("TEXT_EDITOR");
    EXPECT_EQ(Text(), "x = x");
}

// A script held in an object's settings (a particle object's Classify) has
// no refresh of its own for the editor: after Apply the editor still knows
// that it holds the applied text, and the next selection asks nothing.
TEST_F(TextEditorTest, AppliedClassifyScriptLosesItsMarkAndAsksNoMore) {
    gSceneObjCtrl->NewObject("Particle", "Dust");
    const char* const classify = "SceneObjCtrl::Obj::Dust::Classify";
    const ConfItem* item = gSceneObjCtrl->FindConfItemByPath(classify);
    ASSERT_NE(item, nullptr);
    const wxString before = item->GetValue();
    LinkAndType(classify, " + 1");
    EXPECT_EQ(editor->GetLinkLabelText(), wxString("*") + classify);
    ClickButton(CommandId::kTextApply);
    ASSERT_TRUE(PumpUntil([&] { return item->GetValue() == before + " + 1"; }, 3000)) << item->GetValue();
    PumpEvents(30);
    EXPECT_EQ(editor->GetLinkLabelText(), classify);
    EXPECT_FALSE(editor->IsChanged());
    editor->DispatchNotify("SelectExpression", kPosition);
    EXPECT_TRUE(answerer->messages.empty());
    EXPECT_EQ(Text(), "x = x");
}

// Notifications that do not concern the linked item keep the edits; the
// linked object's rename moves the link, its deletion drops it.
TEST_F(TextEditorTest, EditsStayUntilTheLinkedItemItselfChanges) {
    const struct {
        const char* what;
        const char* message; // a notification, or "" for a refresh
        const char* arg;
        const char* link;
        bool kept;
    } cases[] = {
        {"another object renamed", "RenameObject", "Other::Moved", kPosition, true},
        {"another object deleted", "DeleteObject", "Other", kPosition, true},
        {"a refresh of every panel", "", "ALL", kPosition, true},
        {"the editor's own refresh", "", "TEXT_EDITOR", kPosition, true},
        {"the linked object renamed", "RenameObject", "Box::Crate", "SceneObjCtrl::Obj::Crate::Position",
         true},
        {"the linked object deleted", "DeleteObject", "Box", "None", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        editor->DispatchNotify("SelectExpression", "SceneObjCtrl::Obj::Nothing::Position");
        LinkAndType(kPosition, "!");
        answerer->messages.clear();
        if (c.message[0])
            editor->DispatchNotify(c.message, c.arg);
        else
            editor->DispatchRefresh(c.arg);
        EXPECT_EQ(editor->GetLink(), c.link);
        EXPECT_EQ(Text(), c.kept ? "x = x!" : "");
        EXPECT_EQ(editor->IsChanged(), c.kept);
        EXPECT_TRUE(answerer->messages.empty());
        // Put the scene back for the next row.
        if (wxString(c.arg) == "Box::Crate") gSceneObjCtrl->RenameObject("Crate", "Box");
    }
}

TEST_F(TextEditorTest, SelectingAnotherExpressionWithChangedTextAsksFirst) {
    for (int answer : {wxID_NO, wxID_YES}) {
        SCOPED_TRACE(answer == wxID_YES ? "Yes" : "No");
        editor->DispatchNotify("SelectExpression", kScale);
        LinkAndType(kPosition, " + 1");
        answerer->messages.clear();
        answerer->messageAnswer = answer;
        editor->DispatchNotify("SelectExpression", kScale);
        ASSERT_EQ(answerer->messages.size(), 1u);
        EXPECT_EQ(answerer->messages[0], "Text is changed. Apply them before exit ?");
        EXPECT_EQ(Group("Position")->mExpression.GetValue(), answer == wxID_YES ? "x = x + 1" : "x = x");
        EXPECT_EQ(editor->GetLink(), kScale);
        EXPECT_FALSE(editor->IsChanged());
        answerer->messages.clear();
    }
}

TEST_F(TextEditorTest, SaveAndOpenKeepUtf8TextAndAFailedSaveKeepsTheOldFile) {
    testutil::TempDir dir;
    const std::string path = dir.Path("text.txt");
    const std::string text = "gr\xc3\xbc\xc3\x9f"
                             "e \xce\xbb \xe2\x9c\x93\nzweite Zeile";
    editor->mEditor->SetValue(wxString::FromUTF8(text));
    answerer->chosen = wxString::FromUTF8(path);
    ClickButton(CommandId::kTextSave);
    ASSERT_TRUE(PumpUntil([&] { return testutil::ReadFile(path) == text; }, 3000))
        << testutil::ReadFile(path);

    editor->mEditor->SetValue("something else");
    ClickButton(CommandId::kTextOpen);
    ASSERT_TRUE(PumpUntil([&] { return Text() == text; }, 3000)) << Text();

    // A folder that cannot be written: the old file stays and the user is told.
    editor->mEditor->SetValue("new text");
    {
        testutil::SaveFault readOnly(Platform::FileStep::Write, EROFS);
        answerer->messages.clear();
        EXPECT_FALSE(editor->SaveTextFile(wxString::FromUTF8(path)));
    }
    EXPECT_EQ(testutil::ReadFile(path), text);
    ASSERT_EQ(answerer->messages.size(), 1u);
    EXPECT_NE(answerer->messages[0].Find("left as it was"), wxNOT_FOUND);
}

} // namespace
