// Keys typed into the program's text controls stay in the text: the console,
// the text editor, the outliner's rename box and spin controls take every letter, digit and caret key
// as the user typed them, and no main-window shortcut acts on them (no
// duplicate, no menu, no dialog, no frame step, no undo step). With no text
// control focused the same keys are shortcuts again.
#include <algorithm>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <wx/richtext/richtextctrl.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include "common/globalsfixture.h"
#include "common/guitestutil.h"
#include "common/useranswers.h"
#include "common/outlinerpaint.h"
#include "common/userhands.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"
#include "glcanvas/clsglcanvas.h"
#include "glcanvas/clsview3d.h"
#include "misc/clsframemain.h"
#include "panel/clsconsolectrl.h"
#include "panel/clstextentryctrl.h"
#include "param/clstimectrl.h"
#include "property/clsoutliner.h"
#include "property/clsoutlinermain.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "timeline/clstimeline.h"

namespace {

using testutil::PumpEvents;
using testutil::PumpUntil;

// The 3D view and the outliner over the timeline on the left, the console
// over the text editor on the right.
const char* const kLayout = "FrameMain::0::1280::960\n"
                            "SplittableWindow::SeparatePanel::V::640\n"
                            "PanelA\n"
                            "SplittableWindow::SeparatePanel::H::420\n"
                            "PanelA\n"
                            "SplittableWindow::Panel\nwxPanelEX::VIEW3D\nSplittableWindow::Close\n"
                            "PanelB\n"
                            "SplittableWindow::SeparatePanel::H::240\n"
                            "PanelA\n"
                            "SplittableWindow::Panel\nwxPanelEX::OUTLINER\nSplittableWindow::Close\n"
                            "PanelB\n"
                            "SplittableWindow::Panel\nwxPanelEX::TIMELINE\nSplittableWindow::Close\n"
                            "SplittableWindow::Close\n"
                            "SplittableWindow::Close\n"
                            "PanelB\n"
                            "SplittableWindow::SeparatePanel::H::440\n"
                            "PanelA\n"
                            "SplittableWindow::Panel\nwxPanelEX::CONSOLE\nSplittableWindow::Close\n"
                            "PanelB\n"
                            "SplittableWindow::Panel\nwxPanelEX::TEXT_EDITOR\nSplittableWindow::Close\n"
                            "SplittableWindow::Close\n"
                            "SplittableWindow::Close\n"
                            "FrameMain::Close\n";

// Another window of the display may take the focus at any moment; only the
// focus the test gives reaches the windows.
// Every modal dialog that opens, by title, answered with Cancel.
class DialogWatch : public testutil::DialogAnswers {
public:
    int Enter(wxDialog* dialog) override {
        shown.push_back(dialog->GetTitle());
        return DialogAnswers::Enter(dialog);
    }
    std::vector<wxString> shown;
};

template <class T> T* FindIn(wxWindow* root) {
    if (auto* found = dynamic_cast<T*>(root)) return found;
    for (wxWindow* child : root->GetChildren())
        if (T* found = FindIn<T>(child)) return found;
    return nullptr;
}

// What a shortcut would change.
struct SceneState {
    std::vector<wxString> objects; // every object's name, depth first, "*" after a selected one
    wxString active;
    int frame = 0;
    int workAreaMin = 0;
    int workAreaMax = 0;
    int undoCount = 0;
    int undoCursor = 0;
    size_t topWindows = 0;

    static SceneState Now() {
        SceneState s;
        std::function<void(const ParentObj_cls&)> walk = [&](const ParentObj_cls& parent) {
            for (int i = 0; i < parent.GetChildCount(); ++i) {
                const SceneObj_cls* object = parent.GetChild(i);
                s.objects.push_back(object->GetName() + (gSceneObjCtrl->IsSelected(object) ? "*" : ""));
                walk(*object);
            }
        };
        walk(gSceneObjCtrl->mRoot);
        const SceneObj_cls* active = gSceneObjCtrl->GetActiveObject();
        s.active = active ? active->GetName() : wxString();
        s.frame = gTimeCtrl->GetFrameCurrent();
        s.workAreaMin = gTimeCtrl->GetWAMin();
        s.workAreaMax = gTimeCtrl->GetWAMax();
        s.undoCount = gUndoHistory->GetCount();
        s.undoCursor = gUndoHistory->GetCursor();
        s.topWindows = wxTopLevelWindows.GetCount();
        return s;
    }
    bool operator==(const SceneState& o) const {
        return objects == o.objects && active == o.active && frame == o.frame &&
               workAreaMin == o.workAreaMin && workAreaMax == o.workAreaMax && undoCount == o.undoCount &&
               undoCursor == o.undoCursor && topWindows == o.topWindows;
    }
};

std::ostream& operator<<(std::ostream& os, const SceneState& s) {
    os << "objects:";
    for (const wxString& name : s.objects)
        os << " " << name.utf8_string();
    return os << "; active " << s.active.utf8_string() << "; frame " << s.frame << "; work area "
              << s.workAreaMin << "-" << s.workAreaMax << "; undo " << s.undoCursor << "/" << s.undoCount
              << "; top-level windows " << s.topWindows;
}

// Every letter in both cases and every digit; the capitals go with Shift,
// so they include Shift+A (Add menu) and Shift+D (Duplicate).
const char* const kAllCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

struct Stroke {
    int key;
    int modifiers;
};

// The main window as the user has it, with a scene of a few objects, the
// box selected, a scene of 100 frames and the current frame in its middle.
class TextKeysTest : public testutil::GlobalsFixture, protected testutil::UserHands {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        wxEvtHandler::AddFilter(&focusFilter);
        FirstIdlePending = 1;
        frame = new FrameMain_cls();
        ASSERT_TRUE(PumpUntil([this] { return frame->IsShown(); }));
        ProjectReader_cls::ParseText(kLayout);
        frame->Raise();
        ASSERT_TRUE(PumpUntil([this] { return FindPanels(); }));
        PumpEvents(50);
        oldShower = FrameMain_cls::SetMenuShower(
            [this](FrameMain_cls&, wxRibbonToolBarEvent&, wxMenu&) { ++menusShown; });
        gSceneObjCtrl->NewPrimitive(1, "Crate");
        gSceneObjCtrl->NewPrimitive(2, "Ball");
        gSceneObjCtrl->SelectObject("Crate", false, true, false);
        gTimeCtrl->SetFrameMax(100);
        gTimeCtrl->SetFrameCurrent(50);
        dialogs = std::make_unique<DialogWatch>();
        PumpEvents(30);
    }
    void TearDown() override {
        FrameMain_cls::SetMenuShower(oldShower);
        if (frame) frame->Destroy();
        PumpEvents(30);
        dialogs.reset();
        wxEvtHandler::RemoveFilter(&focusFilter);
        GlobalsFixture::TearDown();
    }
    bool FindPanels() {
        console = FindIn<ConsoleCtrl_cls>(frame);
        editor = FindIn<TextEntryCtrl_cls>(frame);
        view = FindIn<View3D_cls>(frame);
        timeline = FindIn<Timeline_cls>(frame);
        outliner = FindIn<Outliner_cls>(frame);
        return console && editor && view && timeline && outliner;
    }
    void Focus(wxWindow* w) {
        w->SetFocus();
        ASSERT_TRUE(PumpUntil([w] { return wxWindow::FindFocus() == w; }, 3000)) << w->GetName();
    }
    // Types into the focused control what every case types, and presses the
    // caret keys and main-window shortcuts in between. The typed text shows
    // where the caret keys put the caret: "[" at the line's start (Home), "]"
    // at its end (End), "|" one to the left of that (Left), "." at the end
    // again (Right).
    void TypeEverything(const std::vector<Stroke>& keysThatKeepTheCaretOnTheLine) {
        Type(kAllCharacters);
        for (const Stroke& s : keysThatKeepTheCaretOnTheLine)
            Press(s.key, s.modifiers);
        for (const Stroke& s :
             {Stroke{'k', wxMOD_CONTROL}, Stroke{'o', wxMOD_CONTROL}, Stroke{'s', wxMOD_CONTROL}})
            Press(s.key, s.modifiers);
        Press(WXK_HOME);
        Type("[");
        Press(WXK_END);
        Type("]");
        Press(WXK_LEFT);
        Type("|");
        Press(WXK_RIGHT);
        Type(".");
    }
    static wxString Expected() { return wxString("[") + kAllCharacters + "|]."; }
    // Focuses an empty text control, types everything into it and checks
    // that the text is what was typed, the focus stayed and nothing else
    // happened.
    void ExpectTypedTextStays(wxWindow* text, const std::function<wxString()>& value,
                              const std::vector<Stroke>& caretKeys) {
        Focus(text);
        if (HasFatalFailure()) return;
        ASSERT_EQ(value(), wxString()) << "the text starts empty";
        const SceneState before = SceneState::Now();
        TypeEverything(caretKeys);
        EXPECT_TRUE(PumpUntil([&] { return value() == Expected(); }, 3000))
            << "the text is \"" << value() << "\"";
        EXPECT_EQ(wxWindow::FindFocus(), text);
        ExpectNothingElseHappened(before);
    }
    // Nothing a shortcut does has happened.
    void ExpectNothingElseHappened(const SceneState& before) {
        PumpEvents(50);
        EXPECT_EQ(SceneState::Now(), before);
        EXPECT_EQ(menusShown, 0) << "a menu opened";
        EXPECT_TRUE(dialogs->shown.empty()) << "a dialog opened: " << dialogs->shown.front();
        EXPECT_TRUE(dialogs->messages.empty()) << dialogs->messages.front();
    }

    testutil::KeepFocusFilter focusFilter;
    FrameMain_cls* frame = nullptr;
    ConsoleCtrl_cls* console = nullptr;
    TextEntryCtrl_cls* editor = nullptr;
    View3D_cls* view = nullptr;
    Timeline_cls* timeline = nullptr;
    Outliner_cls* outliner = nullptr;
    FrameMain_cls::MenuShower oldShower;
    int menusShown = 0;
    std::unique_ptr<DialogWatch> dialogs;
};

TEST_F(TextKeysTest, KeysTypedIntoTheConsoleAndTheTextEditorStayInTheText) {
    const std::vector<Stroke> arrows = {
        {WXK_LEFT, 0}, {WXK_RIGHT, 0}, {WXK_LEFT, wxMOD_CONTROL}, {WXK_RIGHT, wxMOD_CONTROL},
        {WXK_UP, 0},   {WXK_DOWN, 0}};
    std::vector<Stroke> withCtrlUpDown = arrows;
    withCtrlUpDown.push_back({WXK_UP, wxMOD_CONTROL});
    withCtrlUpDown.push_back({WXK_DOWN, wxMOD_CONTROL});
    struct Case {
        const char* what;
        wxRichTextCtrl* text;
        // Ctrl+Up and Ctrl+Down are the console's own keys: they recall its history.
        std::vector<Stroke> caretKeys;
    };
    const Case cases[] = {
        {"the console", console->mEditor, arrows},
        {"the text editor", editor->mEditor, withCtrlUpDown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.text->Clear();
        ExpectTypedTextStays(
            c.text, [&] { return c.text->GetValue(); }, c.caretKeys);
        if (HasFatalFailure()) return;
    }
}

// The rename box opened by a double-click on an object's name in the
// outliner: what is typed is the new name, not shortcuts, and Escape leaves
// the object its name.
TEST_F(TextKeysTest, KeysTypedIntoTheOutlinersRenameBoxStayInTheBox) {
    OutlinerMain_cls* tree = outliner->GetTree();
    ASSERT_NE(tree, nullptr);
    // The rows' rectangles are those of the last paint.
    ASSERT_TRUE(PumpUntil(
        [&] {
            testutil::PaintOutliner(tree);
            const int row = tree->FindRow("Crate");
            return row >= 0 && static_cast<size_t>(row) < tree->mNameRects.size() &&
                   !tree->mNameRects[static_cast<size_t>(row)].IsEmpty();
        },
        3000))
        << "the outliner shows no row for Crate";
    const wxRect name = tree->mNameRects[static_cast<size_t>(tree->FindRow("Crate"))];
    ASSERT_LT(name.GetBottom(), tree->GetClientSize().y) << "the row is in sight";
    sim.MouseMove(tree->ClientToScreen(wxPoint(name.x + name.width / 2, name.y + name.height / 2)));
    PumpEvents(20);
    sim.MouseDblClick();
    ASSERT_TRUE(PumpUntil([&] { return tree->editor.get() != nullptr; }, 3000)) << "no rename box";
    wxTextCtrl* box = tree->editor.get();
    ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == box; }, 3000));
    EXPECT_EQ(box->GetValue(), "Crate");
    Press(WXK_DELETE); // the box opens with the name selected
    ASSERT_TRUE(PumpUntil([&] { return box->GetValue().empty(); }, 3000)) << box->GetValue();
    const SceneState before = SceneState::Now();
    // Up and Down have no line to move along in a one-line box.
    ExpectTypedTextStays(
        box, [&] { return box->GetValue(); },
        {{WXK_LEFT, 0}, {WXK_RIGHT, 0}, {WXK_LEFT, wxMOD_CONTROL}, {WXK_RIGHT, wxMOD_CONTROL}});
    if (HasFatalFailure()) return;
    Press(WXK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return tree->editor.get() == nullptr; }, 3000)) << "the box stays open";
    ExpectNothingElseHappened(before);
    EXPECT_NE(gSceneObjCtrl->mRoot.FindByName("Crate"), nullptr);
}

// A spin control's number is typed as text: the caret keys and letters stay
// with it too.
TEST_F(TextKeysTest, KeysTypedIntoASpinControlStayInIt) {
    wxSpinCtrl* spin = FindIn<wxSpinCtrl>(timeline);
    ASSERT_NE(spin, nullptr);
    Focus(spin);
    if (HasFatalFailure()) return;
    const SceneState before = SceneState::Now();
    for (const Stroke& s : {Stroke{WXK_LEFT, 0}, Stroke{WXK_RIGHT, 0}, Stroke{WXK_LEFT, wxMOD_CONTROL},
                            Stroke{WXK_RIGHT, wxMOD_CONTROL}, Stroke{WXK_HOME, 0}, Stroke{WXK_END, 0},
                            Stroke{'d', wxMOD_SHIFT}, Stroke{'a', wxMOD_SHIFT}, Stroke{'b', 0},
                            Stroke{'n', 0}, Stroke{'k', wxMOD_CONTROL}, Stroke{'o', wxMOD_CONTROL}})
        Press(s.key, s.modifiers);
    ExpectNothingElseHappened(before);
}

// With the 3D view focused the keys are shortcuts: Shift+D duplicates the
// selected object as one undo step and Right steps the current frame.
TEST_F(TextKeysTest, WithNoTextFocusedTheKeysAreShortcuts) {
    Focus(view->GetCanvas());
    if (HasFatalFailure()) return;
    const SceneState before = SceneState::Now();
    Press(WXK_RIGHT);
    EXPECT_TRUE(PumpUntil([&] { return gTimeCtrl->GetFrameCurrent() == before.frame + 1; }, 3000))
        << gTimeCtrl->GetFrameCurrent();
    Press('d', wxMOD_SHIFT);
    EXPECT_TRUE(
        PumpUntil([&] { return SceneState::Now().objects.size() == before.objects.size() + 1; }, 3000))
        << SceneState::Now();
    EXPECT_GT(gUndoHistory->GetCursor(), before.undoCursor);
}

} // namespace
