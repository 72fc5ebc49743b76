// The main window as a user meets it, driven only by real key presses and
// mouse clicks through the toolkit: typing into every kind of field, shortcut
// keys outside them, the first render without a click into the 3D view,
// things that are not built saying so, the window's layout and reach, and
// the 3D view's object pickers.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/display.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/ribbon/toolbar.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "app/clspreference.h"
#include "app/clspreferencegui.h"
#include "app/clsribbonbar.h"
#include "misc/clsframemain.h"
#include "common/globalsfixture.h"
#include "common/guitestutil.h"
#include "common/tempdir.h"
#include "common/useranswers.h"
#include "common/userhands.h"
#include "common/usermessages.h"
#include "core/clsapphooks.h"
#include "core/clscommandids.h"
#include "core/clsundohistory.h"
#include "fileio/clsprojectreader.h"
#include "mygl/clsimagesavering.h"
#include "filter/clsrenderoutputsettings.h"
#include "glcanvas/clsglcanvas.h"
#include "glcanvas/clsglnumericalpanel.h"
#include "glcanvas/clsview3d.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "panel/clspanelbar.h"
#include "panel/clspanelkind.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "property/clsproperty.h"
#include "property/clspropertyobject.h"
#include "property/clspropertyrender.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "timeline/clstimeline.h"
#include "timeline/clstimelineparam.h"
#include "widgetctrl/clsbitmappanel.h"
#include "widgetctrl/clsiconselector.h"
#include "widgetctrl/clswxlogguiex.h"

namespace {

wxString Field0(FrameMain_cls* frame) {
    return frame->GetStatusBar()->GetStatusText(0);
}

std::vector<wxWindow*> Descendants(wxWindow* root) {
    std::vector<wxWindow*> all;
    std::function<void(wxWindow*)> walk = [&](wxWindow* w) {
        all.push_back(w);
        for (wxWindow* c : w->GetChildren())
            walk(c);
    };
    walk(root);
    return all;
}

std::vector<View3D_cls*> Views(wxWindow* frame) {
    std::vector<View3D_cls*> views;
    for (wxWindow* w : Descendants(frame))
        if (auto* v = dynamic_cast<View3D_cls*>(w)) views.push_back(v);
    return views;
}

// A button of a panel's bar (ids of bar buttons are reused elsewhere in a panel).
wxWindow* BarButton(wxWindow* panel, int id) {
    for (wxWindow* w : Descendants(panel))
        if (w->GetId() == id && dynamic_cast<BitmapPanel_cls*>(w) &&
            dynamic_cast<PanelBar_cls*>(w->GetParent()))
            return w;
    return nullptr;
}

// The program's main window with its start-up layout and the real panels.
class UserTest : public testutil::GlobalsFixture, protected testutil::UserHands {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        FirstIdlePending = 1;
        StartFrame();
    }
    void TearDown() override {
        if (gImageSaveRing) gImageSaveRing->WaitAll();
        if (frame) frame->Destroy();
        testutil::PumpEvents(30);
        GlobalsFixture::TearDown();
    }
    void StartFrame() {
        frame = new FrameMain_cls();
        ASSERT_TRUE(testutil::PumpUntil([this] { return frame->IsShown(); }));
        // Key presses go to the window that has the keyboard.
        frame->Raise();
        ASSERT_TRUE(testutil::PumpUntil([this] { return FindPanels(); }));
        testutil::PumpEvents(50);
    }
    bool FindPanels() {
        view = dynamic_cast<View3D_cls*>(wxWindow::FindWindowByName("VIEW3D", frame));
        timeline = dynamic_cast<Timeline_cls*>(wxWindow::FindWindowByName("TIMELINE", frame));
        property = dynamic_cast<Property_cls*>(wxWindow::FindWindowByName("PROPERTY", frame));
        return view && timeline && property;
    }

    // Shows the property panel's page through a click on its icon.
    void ShowPage(int slot) { UserHands::ShowPage(property, slot); }
    MultiInputPanel_cls* ObjectSection(const wxString& name) const {
        MNumPainBase_cls* sections = property->GetObjectPage()->GetSectionPanel();
        return sections ? sections->FindSection(name) : nullptr;
    }

    FrameMain_cls* frame = nullptr;
    View3D_cls* view = nullptr;
    Timeline_cls* timeline = nullptr;
    Property_cls* property = nullptr;
};

// Component k of an object's parameter group at the current time.
double GroupValue(const char* object, const char* group, size_t k) {
    SceneObj_cls* found = gSceneObjCtrl->mRoot.FindByName(object);
    ParamGroup* g = found ? found->FindParamGroup(group, "") : nullptr;
    if (!g) return NAN;
    const wxArrayString parts = wxSplit(g->EvaluateText(gTimeCtrl->GetCurrentTime(false), false), ' ');
    double v = NAN;
    if (k < parts.size()) parts[k].ToCDouble(&v);
    return v;
}

// Every kind of the program's fields takes typed keys, Backspace and Ctrl+V;
// Return applies what was typed and Escape puts the field back.
TEST_F(UserTest, EveryKindOfFieldTakesTypingReturnAppliesEscapeCancels) {
    gSceneObjCtrl->SelectObject("Box", false, true, false);
    ShowPage(Property_cls::Slot_Object);
    ASSERT_TRUE(
        testutil::PumpUntil([&] { return property->GetObjectPage()->mNameItem.GetValue() == "Box"; }));
    PropertyObject_cls* page = property->GetObjectPage();
    GLNumericalPanel_cls* side = view->GetNumericPanel();
    gTimeCtrl->SetFrameMax(100);

    struct Case {
        const char* what;
        std::function<wxTextCtrl*()> field;
        const char* typed;   // then Backspace removes the last character
        const char* applied; // the field's text after Return
        std::function<bool()> done;
    };
    const Case cases[] = {
        {"the object page's name row", [&] { return TextAt(page->GetNamePanel(), page->mNameItem); },
         "Crate7", "Crate", [] { return gSceneObjCtrl->mRoot.FindByName("Crate") != nullptr; }},
        {"a number of the side panel", [&] { return TextAt(side->viewSection, view->viewAngle); }, "300",
         "30", [&] { return std::fabs(view->viewAngle.GetDouble() - 30.0) < 1e-9; }},
        {"the side panel's P field", [&] { return TextAt(side->objectSection, view->objPos, 0); }, "2.55",
         "2.5", [] { return std::fabs(GroupValue("Crate", "Position", 0) - 2.5) < 1e-6; }},
        {"the side panel's S field", [&] { return TextAt(side->objectSection, view->objScale, 1); }, "33",
         "3", [] { return std::fabs(GroupValue("Crate", "Scale", 1) - 3.0) < 1e-6; }},
        {"the timeline's frame field", [&] { return dynamic_cast<wxTextCtrl*>(timeline->FindWindow(5172)); },
         "77", "7", [] { return gTimeCtrl->GetFrameCurrent() == 7; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wxTextCtrl* field = c.field();
        ASSERT_NE(field, nullptr);
        const wxString before = field->GetValue();

        // Typed text that Escape takes back.
        ClickIntoField(field);
        Type("12");
        ASSERT_TRUE(Shows(field, "12")) << "typed characters did not arrive";
        Press(WXK_ESCAPE);
        ASSERT_TRUE(Shows(field, before)) << "Escape kept the typed text";

        // Typed text, Backspace, Return.
        ClickIntoField(field);
        Type(c.typed);
        Press(WXK_BACK);
        ASSERT_TRUE(Shows(field, c.applied)) << "Backspace did not arrive";
        Press(WXK_RETURN);
        EXPECT_TRUE(testutil::PumpUntil(c.done, 3000)) << "Return did not apply " << c.applied;
    }

    // Ctrl+V pastes into the field instead of pasting keys on the timeline.
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject("4"));
    wxTheClipboard->Close();
    wxTextCtrl* x = TextAt(side->objectSection, view->objPos, 0);
    ClickIntoField(x);
    Press('v', wxMOD_CONTROL);
    ASSERT_TRUE(Shows(x, "4")) << "Ctrl+V did not paste";
    Press(WXK_RETURN);
    EXPECT_TRUE(
        testutil::PumpUntil([] { return std::fabs(GroupValue("Crate", "Position", 0) - 4.0) < 1e-6; }, 3000));
}

// Outside the fields the keys are shortcuts; in a field they are typed.
TEST_F(UserTest, ShortcutKeysWorkOutsideFieldsOnly) {
    gSceneObjCtrl->NewPrimitive(2, "Ball");
    ASSERT_NE(gSceneObjCtrl->mRoot.FindByName("Ball"), nullptr);
    wxTextCtrl* field = dynamic_cast<wxTextCtrl*>(timeline->FindWindow(5172));
    ASSERT_NE(field, nullptr);
    ClickIntoField(field);
    Press('z', wxMOD_CONTROL);
    Type("5");
    ASSERT_TRUE(Shows(field, "5"));
    EXPECT_NE(gSceneObjCtrl->mRoot.FindByName("Ball"), nullptr) << "Ctrl+Z in a field undid the scene";

    // The 3D view has the keyboard: Ctrl+Z is the undo tool again.
    view->GetCanvas()->SetFocus();
    ASSERT_TRUE(testutil::PumpUntil([&] { return wxWindow::FindFocus() == view->GetCanvas(); }));
    Press('z', wxMOD_CONTROL);
    EXPECT_TRUE(testutil::PumpUntil([] { return gSceneObjCtrl->mRoot.FindByName("Ball") == nullptr; }, 3000));
}

// The start-up layout's 3D view renders without a click into it; when the
// active view is closed, the one left takes over.
TEST_F(UserTest, FirstRenderNeedsNoClickAndClosingTheActiveViewHandsOver) {
    ASSERT_TRUE(testutil::PumpUntil([&] { return AppHooks::GetActiveViewId() == view->GetId(); }));
    EXPECT_TRUE(testutil::PumpUntil([&] { return view->activeCheck->IsChecked(); }));

    testutil::TempDir shots;
    gRenderOutputSettings->mFileFormat.SetValue(wxString::FromUTF8(shots.Path("snap_%04d.png")));
    gRenderOutputSettings->mWidth.SetValue("64");
    gRenderOutputSettings->mHeight.SetValue("48");
    ShowPage(Property_cls::Slot_Render);
    wxWindow* snap = property->GetRenderPage()->GetButtonPanel()->GetRow(0).mainControl;
    for (size_t i = 0; i < property->GetRenderPage()->GetButtonPanel()->GetRowCount(); ++i)
        if (auto* b = property->GetRenderPage()->GetButtonPanel()->GetRow(static_cast<int>(i)).mainControl)
            if (b->GetId() == 5055) snap = b;
    ASSERT_NE(snap, nullptr);
    ScrollTo(property, snap);
    {
        testutil::DialogAnswers answers;
        Click(snap);
        // A still may be written before a pump sees the run in progress.
        const std::string written = shots.Path("snap_0000.png");
        ASSERT_TRUE(testutil::PumpUntil(
            [&] {
                return gTimeCtrl->mOutputMode || !answers.messages.empty() ||
                       !testutil::ReadFile(written).empty();
            },
            10000));
        EXPECT_TRUE(answers.messages.empty())
            << (answers.messages.empty() ? wxString() : answers.messages[0]);
        EXPECT_TRUE(testutil::PumpUntil([] { return !gTimeCtrl->mOutputMode; }, 30000));
    }
    gImageSaveRing->WaitAll();
    EXPECT_FALSE(testutil::ReadFile(shots.Path("snap_0000.png")).empty());

    // A second view below the first through the panel bar's split button,
    // then the first (active) one closed through its close button.
    View3D_cls* first = view;
    const int tall = first->GetSize().y;
    Click(BarButton(first, 5045));
    std::vector<View3D_cls*> views;
    // Both views laid out before the next click.
    ASSERT_TRUE(testutil::PumpUntil([&] {
        views = Views(frame);
        return views.size() == 2 && first->GetSize().y < tall * 3 / 4;
    }));
    testutil::PumpEvents(50);
    View3D_cls* second = views[0] == first ? views[1] : views[0];
    EXPECT_EQ(AppHooks::GetActiveViewId(), first->GetId());
    wxWindow* close = BarButton(first, 5047);
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(first->GetScreenRect().Contains(close->GetScreenRect()));
    Click(close);
    ASSERT_TRUE(testutil::PumpUntil([&] { return Views(frame).size() == 1; }, 3000)) << "the view stayed";
    EXPECT_TRUE(testutil::PumpUntil([&] { return AppHooks::GetActiveViewId() == second->GetId(); }, 3000));
    EXPECT_TRUE(testutil::PumpUntil([&] { return second->activeCheck->IsChecked(); }, 3000));
}

// Every object kind of the ribbon is built, so every object tool is enabled
// (tools of kinds a build lacks are shown disabled).
TEST_F(UserTest, EveryObjectToolIsEnabled) {
    struct ToolCase {
        int id;
        bool enabled;
    };
    for (const ToolCase& t : {ToolCase{5034, true}, ToolCase{5035, true}, ToolCase{5037, true},
                              ToolCase{5038, true}, ToolCase{5036, true}, ToolCase{5033, true}}) {
        wxRibbonToolBar* holder = nullptr;
        for (int bar = 0; bar < 4; ++bar)
            if (wxRibbonToolBar* b = frame->GetRibbon().GetToolBar(0, bar))
                if (b->FindById(t.id)) holder = b;
        ASSERT_NE(holder, nullptr) << t.id;
        EXPECT_EQ(holder->GetToolEnabled(t.id), t.enabled) << t.id;
    }
}

// A particle file chosen through the object page that cannot be read says
// so in the status bar and the log; the program goes on with default data.
TEST_F(UserTest, AParticleFileThatCannotBeReadSaysSo) {
    ASSERT_NE(gLogGuiEX, nullptr);
    testutil::TempDir dir;
    struct Case {
        const char* what;
        const char* name;
        std::string bytes;
        const char* said;
    };
    const Case cases[] = {
        {"shorter than its header", "short_0000.dat", "abc", "Particle file is shorter than its header"},
        {"a damaged gzip file", "packed_0000.dat.gz", std::string("\x1f\x8b\x08\0garbage", 11),
         "gzip stream"},
    };
    frame->SetSize(wxGetDisplaySize());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Path(c.name);
        ASSERT_TRUE(testutil::WriteFile(path, c.bytes));
        gLogGuiEX->mHistory.clear();

        // A new particle object from the ribbon, its file through the browse button.
        const int before = gSceneObjCtrl->mRoot.GetChildCount();
        ClickTool(frame, 5036);
        ASSERT_TRUE(
            testutil::PumpUntil([&] { return gSceneObjCtrl->mRoot.GetChildCount() == before + 1; }, 3000));
        ShowPage(Property_cls::Slot_Object);
        wxWindow* browse = nullptr;
        ASSERT_TRUE(testutil::PumpUntil([&] {
            browse = property->GetObjectPage()->FindWindow(5204);
            return browse && browse->IsShownOnScreen();
        }));
        ScrollTo(property, browse);
        {
            testutil::DialogAnswers answers;
            answers.chosen = wxString::FromUTF8(path);
            Click(browse);
            ASSERT_TRUE(testutil::PumpUntil([&] { return !answers.titles.empty(); }, 3000))
                << "no file dialog";
        }
        // The event loop flushes the log when it falls idle; pumping events
        // by hand holds it back, so the flush is done here.
        EXPECT_TRUE(testutil::PumpUntil(
            [&] {
                wxLog::FlushActive();
                return Field0(frame).Contains(c.said) && Field0(frame).Contains(c.name);
            },
            10000))
            << Field0(frame);
        bool logged = false;
        for (const wxString& m : gLogGuiEX->mHistory)
            logged = logged || (m.Contains(c.said) && m.Contains(c.name));
        EXPECT_TRUE(logged);
    }
}

// "Memory Limit(MB)" holds 0 to 16777216 MB: in the Preference window a
// number typed beyond that range takes its nearer end, and a fraction is
// cut, silently, the field showing what the setting keeps; the status bar
// and the log say nothing of a range. A text that is no number is told,
// naming the row as the window shows it.
TEST_F(UserTest, TheMemoryLimitFieldReadsTypedNumbersAgainstItsOwnRange) {
    ASSERT_NE(gLogGuiEX, nullptr);
    ConfItem& limit = gPreference->mMemoryLimitMB;
    struct Restore {
        ~Restore() {
            gPreference->mMemoryLimitMB.SetValue("1024");
            if (gPreference->mWindow) gPreference->mWindow->Destroy();
            testutil::PumpEvents(10);
        }
    } restore;
    ClickTool(frame, CommandId::kToolPreference);
    PreferenceGUI_cls* window = nullptr;
    ASSERT_TRUE(testutil::PumpUntil([&] {
        window = static_cast<PreferenceGUI_cls*>(gPreference->mWindow);
        return window && window->IsShownOnScreen();
    })) << "the Preference tool opened no window";
    window->GetNotebook()->SetSelection(1);
    ASSERT_TRUE(testutil::PumpUntil([&] { return window->GetPerformancePage()->IsShownOnScreen(); }));
    wxTextCtrl* field = TextAt(window->GetPerformancePage(), limit);
    ASSERT_NE(field, nullptr);
    testutil::UserMessages told;
    struct Case {
        const char* typed;
        const char* kept; // by the setting, and shown by the field
        const char* told; // the message, or null
    };
    const Case cases[] = {
        {"-5", "0", nullptr},
        {"2048", "2048", nullptr},
        {"5000000000", "16777216", nullptr},
        {"16777217", "16777216", nullptr},
        {"7.9", "7", nullptr},
        {"lots", "7", "\"lots\" typed into \"Memory Limit(MB)\" is not a number; the field keeps 7."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        told.told.clear();
        gLogGuiEX->mHistory.clear();
        frame->SetStatusText("", 0);
        const int changes = limit.mChangeCounter;
        TypeAndReturn(field, c.typed);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(testutil::PumpUntil([&] {
            return limit.mChangeCounter != changes || !told.told.empty();
        })) << "Return did not apply the field";
        // The event loop flushes the log when it falls idle; pumping events
        // by hand holds it back, so the flush is done here.
        testutil::PumpEvents(20);
        wxLog::FlushActive();
        EXPECT_EQ(limit.GetValue(), c.kept);
        EXPECT_TRUE(Shows(field, c.kept)) << field->GetValue();
        EXPECT_FALSE(Field0(frame).Contains("range")) << Field0(frame);
        for (const wxString& record : gLogGuiEX->mHistory)
            EXPECT_FALSE(record.Contains("range")) << record;
        if (!c.told) {
            EXPECT_TRUE(told.told.empty()) << told.told.front().text;
            continue;
        }
        ASSERT_EQ(told.told.size(), 1u);
        EXPECT_EQ(told.told[0].text, c.told);
    }
}

// The window fits the screen it opens on, whatever size a layout asks for,
// and the panels keep their shares when the window shrinks and grows again.
TEST_F(UserTest, WindowFitsTheScreenAndPanelsKeepTheirShares) {
    const wxRect area = wxDisplay(0u).GetClientArea();
    EXPECT_TRUE(area.Contains(frame->GetScreenRect()));
    const wxSize start = frame->GetSize();
    const wxSize viewBefore = view->GetSize();
    const wxSize propertyBefore = property->GetSize();
    ASSERT_GT(viewBefore.y, 300);

    frame->SetSize(wxSize(640, 420));
    ASSERT_TRUE(testutil::PumpUntil([&] { return view->GetSize().y < viewBefore.y / 2; }));
    frame->SetSize(start);
    ASSERT_TRUE(testutil::PumpUntil([&] { return frame->GetSize() == start; }));
    testutil::PumpEvents(50);
    EXPECT_NEAR(view->GetSize().x, viewBefore.x, 3);
    EXPECT_NEAR(view->GetSize().y, viewBefore.y, 3);
    EXPECT_NEAR(property->GetSize().x, propertyBefore.x, 3);
    EXPECT_NEAR(property->GetSize().y, propertyBefore.y, 3);

    ProjectReader_cls::ParseText("FrameMain::0::5000::4000\nSplittableWindow::Panel\nwxPanelEX::VIEW3D\n"
                                 "SplittableWindow::Close\nFrameMain::Close\n");
    testutil::PumpEvents(30);
    EXPECT_TRUE(area.Contains(frame->GetScreenRect()))
        << frame->GetSize().x << "x" << frame->GetSize().y << " on " << area.width << "x" << area.height;
}

// At the default size the render page scrolls down to its render buttons.
TEST_F(UserTest, RenderButtonsAreReachableAtTheDefaultSize) {
    ShowPage(Property_cls::Slot_Render);
    MultiInputPanel_cls* buttons = property->GetRenderPage()->GetButtonPanel();
    for (int id : {5055, 5056}) {
        SCOPED_TRACE(id);
        wxWindow* button = buttons->FindWindow(id);
        ASSERT_NE(button, nullptr);
        // The vertical scroll bar pulled to its end, then the horizontal one too.
        bool reached = false;
        for (int x : {0, 1 << 20}) {
            property->Scroll(x, 1 << 20);
            testutil::PumpEvents(20);
            const wxRect at = button->GetScreenRect();
            EXPECT_GE(at.height, 16) << "squeezed to a strip";
            reached = reached || property->GetScreenRect().Contains(at);
        }
        EXPECT_TRUE(reached) << "beyond the panel's end";
    }
}

// Icon-only buttons explain themselves; browse buttons are not blank.
TEST_F(UserTest, IconButtonsHaveTipsAndBrowseButtonsShowAnEllipsis) {
    gSceneObjCtrl->NewObject("Particle", "Dust");
    gSceneObjCtrl->SelectObject("Dust", false, true, false);
    ShowPage(Property_cls::Slot_Object);
    ASSERT_TRUE(
        testutil::PumpUntil([&] { return property->GetObjectPage()->mNameItem.GetValue() == "Dust"; }));
    int browse = 0;
    for (wxWindow* root : {static_cast<wxWindow*>(property), static_cast<wxWindow*>(timeline),
                           static_cast<wxWindow*>(view->GetNumericPanel()), static_cast<wxWindow*>(view)}) {
        for (wxWindow* w : Descendants(root)) {
            if (auto* b = dynamic_cast<BitmapPanel_cls*>(w)) {
                if (b->mSendsCommands && b->mCaption.Strip(wxString::both).empty()) {
                    EXPECT_FALSE(b->GetToolTipText().empty())
                        << "icon button " << b->GetId() << " in " << root->GetName();
                }
            }
            if (auto* b = dynamic_cast<wxButton*>(w)) {
                EXPECT_NE(b->GetLabel(), "..") << b->GetId();
                if (b->GetLabel() == wxString::FromUTF8("\xE2\x80\xA6")) ++browse;
            }
        }
    }
    EXPECT_GE(browse, 2); // the output path and the particle's files
}

// Buttons that are drawn rather than made of windows (the property panel's
// page icons, the timeline's row buttons) name themselves in a tool tip when
// the pointer rests on them, and say nothing elsewhere.
TEST_F(UserTest, DrawnButtonsNameThemselvesUnderThePointer) {
    IconSelector_cls* strip = property->GetSelector();
    for (int slot = 0; slot < static_cast<int>(strip->mCaptions.size()); ++slot) {
        const wxPoint at(slot * (strip->mIconWidth + 1) + strip->mIconWidth / 2,
                         strip->GetClientSize().y / 2);
        EXPECT_TRUE(HoverUntil(strip->ClientToScreen(at),
                               [&] { return strip->GetToolTipText() == strip->mCaptions[slot]; }))
            << "page icon " << slot << ": \"" << strip->GetToolTipText() << "\"";
    }
    const int pastIcons = static_cast<int>(strip->mCaptions.size()) * (strip->mIconWidth + 1) + 3;
    EXPECT_TRUE(HoverUntil(strip->ClientToScreen(wxPoint(pastIcons, strip->GetClientSize().y / 2)),
                           [&] { return strip->GetToolTipText().empty(); }))
        << "beyond the icons: " << strip->GetToolTipText();

    // The box's rows opened down to its position channels, with the
    // timeline tall enough to show them.
    TimelineParam_cls* list = timeline->mChannels;
    const int shortList = list->GetClientSize().y;
    frame->SetSize(wxGetDisplaySize());
    ASSERT_TRUE(testutil::PumpUntil([&] { return list->GetClientSize().y > shortList; }));
    testutil::PumpEvents(50);
    auto rowOf = [&](const wxString& path) {
        int row = wxNOT_FOUND;
        testutil::PumpUntil([&] {
            list->Refresh();
            list->Update();
            row = list->mRowPaths.Index(path);
            return row != wxNOT_FOUND;
        });
        return row;
    };
    auto centre = [&](const wxRect& r) {
        return list->ClientToScreen(wxPoint(r.x + r.width / 2, r.y + r.height / 2));
    };
    for (const char* path : {"Box", "Box::Position"}) {
        const int row = rowOf(path);
        ASSERT_NE(row, wxNOT_FOUND) << path;
        ClickAt(centre(list->mButtons[TLRowButton_Group][static_cast<size_t>(row)]));
        ASSERT_TRUE(testutil::PumpUntil([&] { return list->IsOpen(path); }, 3000)) << path;
    }
    ASSERT_NE(rowOf("Box::Position::x"), wxNOT_FOUND);
    std::vector<wxString> tips;
    for (int column = 0; column < TLRowButton_Count; ++column) {
        if (column == TLRowButton_TextButton) continue; // only with an expression
        SCOPED_TRACE(column);
        auto shown = [&](int row) {
            const wxRect& r = list->mButtons[column][static_cast<size_t>(row)];
            return !r.IsEmpty() && list->GetClientRect().Contains(r);
        };
        int row = 0;
        while (row < list->mRowCount && !shown(row))
            ++row;
        ASSERT_LT(row, list->mRowCount) << "no row shows the button";
        const wxRect r = list->mButtons[column][static_cast<size_t>(row)];
        ASSERT_TRUE(HoverUntil(centre(r), [&] { return !list->GetToolTipText().empty(); }));
        tips.push_back(list->GetToolTipText());
        // Off the button (out of the list, then back onto the same row far
        // right, where no button is), the tip goes.
        sim.MouseMove(list->ClientToScreen(wxPoint(list->GetClientSize().x - 60, -40)));
        testutil::PumpEvents(30);
        EXPECT_TRUE(
            HoverUntil(list->ClientToScreen(wxPoint(list->GetClientSize().x - 60, r.y + r.height / 2)),
                       [&] { return list->GetToolTipText().empty(); }));
    }
    std::sort(tips.begin(), tips.end());
    EXPECT_EQ(std::unique(tips.begin(), tips.end()), tips.end()) << "two kinds of button share a tip";
}

// The side panel's pickers list the scene: every object, or every camera.
TEST_F(UserTest, ObjectPickersListTheScenesObjectsAndCameras) {
    gSceneObjCtrl->NewObject("Camera", "Second Camera");
    std::vector<wxString> shown;
    view->GetPicker().presentMenu = [&](wxMenu* menu) {
        shown.clear();
        for (wxMenuItem* item : menu->GetMenuItems())
            if (!item->IsSeparator()) shown.push_back(item->GetItemLabelText());
    };
    GLNumericalPanel_cls* side = view->GetNumericPanel();
    struct Case {
        MultiInputPanel_cls* section;
        std::vector<wxString> expected;
    };
    const Case cases[] = {
        {side->objectSection, {"World", "Initial Light", "Box", "Camera", "Second Camera"}},
        {side->cameraSection, {"Camera", "Second Camera"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section->GetName());
        wxWindow* button = nullptr;
        for (size_t i = 0; i < c.section->GetRowCount(); ++i)
            if (wxWindow* w = c.section->GetRow(static_cast<int>(i)).mainControl)
                if (w->GetId() == 5117) button = w;
        ASSERT_NE(button, nullptr);
        shown.clear();
        Click(button);
        ASSERT_TRUE(testutil::PumpUntil([&] { return !shown.empty(); }, 3000));
        EXPECT_EQ(shown, c.expected);
    }
    view->GetPicker().presentMenu = nullptr;
}

} // namespace
