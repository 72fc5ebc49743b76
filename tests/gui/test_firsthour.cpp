// A new user's first hour with the program, driven only through the
// toolkit as the user drives it: start with an empty settings folder, open
// the README's example project from the ribbon, select the cube in the
// timeline, type a new name and a position into the program's fields, render
// 30 frames through the project's camera with no further input, look at the
// files (the camera's angle decides the framing; no guide is burnt in),
// change something, close answering "Save", start again, open the project
// from the recent menu and find the change.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/timer.h>

#include "common/pngpixels.h"
#include "common/runningprogram.h"
#include "common/tempdir.h"
#include "common/useranswers.h"
#include "common/userhands.h"
#include "core/clscommandids.h"
#include "mygl/clsimagesavering.h"
#include "panel/clspanelbar.h"
#include "filter/clsrenderoutputsettings.h"
#include "glcanvas/clsglnumericalpanel.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "property/clspropertyobject.h"
#include "property/clspropertyrender.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/object/clscamera.h"
#include "sceneobj/object/clscameraprop.h"
#include "timeline/clstimelineparam.h"
#include "widgetctrl/clsbitmappanel.h"

namespace {

constexpr int kFrames = 30;

// The source tree, from this file's own path (the build names sources by
// their full path).
std::string SourceRoot() {
    wxFileName here(wxString::FromUTF8(__FILE__));
    here.RemoveLastDir(); // gui
    here.RemoveLastDir(); // tests
    return here.GetPath().utf8_string();
}

std::string Numbered(const testutil::TempDir& dir, const char* stem, int n) {
    char name[32];
    std::snprintf(name, sizeof name, "%s_%04d.png", stem, n);
    return dir.Path(name);
}

int CountFiles(const testutil::TempDir& dir, const char* stem, int upTo) {
    int n = 0;
    for (int f = 0; f < upTo; ++f)
        if (access(Numbered(dir, stem, f).c_str(), F_OK) == 0) ++n;
    return n;
}

// A display toggle on the 3D view's bar (grid 5137, guides 5138, lights 5139).
wxWindow* ViewToggle(wxWindow* view, int id) {
    std::function<wxWindow*(wxWindow*)> find = [&](wxWindow* w) -> wxWindow* {
        if (w->GetId() == id && dynamic_cast<BitmapPanel_cls*>(w)) return w;
        for (wxWindow* c : w->GetChildren())
            if (wxWindow* f = find(c)) return f;
        return nullptr;
    };
    return find(view);
}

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

class FirstHour : public testutil::UserHands {
public:
    explicit FirstHour(testutil::RunningProgram& program) : run(program) {}

    // Clicks an object's name in the timeline's channel list.
    void SelectInTimeline(const wxString& name) {
        TimelineParam_cls* list = run.timeline->mChannels;
        int row = wxNOT_FOUND;
        // The list lays out its rows while it paints.
        ASSERT_TRUE(testutil::PumpUntil([&] {
            list->Refresh();
            list->Update();
            row = list->mRowPaths.Index(name);
            return row != wxNOT_FOUND;
        })) << name
            << " is not in the timeline";
        const wxRect r = list->mNameRects[static_cast<size_t>(row)];
        ASSERT_TRUE(list->GetClientRect().Contains(wxPoint(r.x + 4, r.y + r.height / 2)));
        ClickAt(list->ClientToScreen(wxPoint(r.x + 4, r.y + r.height / 2)));
    }
    // Types the three components of a vector row of the 3D view's side panel.
    void TypeVector(const ConfItem& item, const char* object, const char* group, const double (&xyz)[3]) {
        GLNumericalPanel_cls* side = run.view->GetNumericPanel();
        for (size_t k = 0; k < 3; ++k) {
            const wxString text = wxString::FromCDouble(xyz[k]);
            TypeAndReturn(TextAt(side->objectSection, item, k), text.utf8_str());
            ASSERT_TRUE(testutil::PumpUntil(
                [&] { return std::fabs(GroupValue(object, group, k) - xyz[k]) < 1e-6; }, 3000))
                << "component " << k << " was not applied";
        }
    }
    // Frames 0 .. count - 1 to numbered PNG files; Render Anim is clicked and
    // the run goes on by itself until its files are on disk.
    void RenderAnim(const testutil::TempDir& shots, const char* stem, int count) {
        gTimeCtrl->mWAMin.SetValue("0");
        gTimeCtrl->mWAMax.SetValue(wxString::Format("%d", count));
        gTimeCtrl->mSubFrameMax.SetValue("1");
        RenderOutputSettings& out = *gRenderOutputSettings;
        out.mSizeIndex.SetValue("0");
        out.mWidth.SetValue("96");
        out.mHeight.SetValue("64");
        out.mFileFormat.SetValue(wxString::FromUTF8(shots.Path(std::string(stem) + "_%04d.png")));
        out.GetFileSequence().SetFileName(out.mFileFormat.GetValue(), 0);
        ShowPage(run.property, Property_cls::Slot_Render);
        if (::testing::Test::HasFatalFailure()) return;
        wxWindow* anim = run.property->GetRenderPage()->FindWindow(5056);
        ASSERT_NE(anim, nullptr);
        ScrollTo(run.property, anim);
        ASSERT_TRUE(testutil::RunningProgram::ClickOn(anim));
        ASSERT_TRUE(testutil::PumpUntil([] { return gTimeCtrl->mOutputMode; }, 5000))
            << "the click started no run";
        // From here on nothing but the program's own events.
        EXPECT_TRUE(
            testutil::RunEventLoopUntil([&] { return CountFiles(shots, stem, count) == count; }, 120000))
            << CountFiles(shots, stem, count) << " of " << count << " frames written";
        ASSERT_TRUE(testutil::PumpUntil([] { return !gTimeCtrl->mOutputMode; }, 20000));
        gImageSaveRing->WaitAll();
    }

    testutil::RunningProgram& run;
};

TEST(FirstHourTest, OpenTypeRenderThroughTheCameraSaveAndFindTheChange) {
    testutil::TempDir settings; // the empty home of a first start
    testutil::TempDir data;
    testutil::TempDir shots;
    const wxLogLevel oldLevel = wxLog::GetLogLevel();
    const std::string folder = data.Path("example");
    const std::string command =
        "python3 '" + SourceRoot() + "/examples/make_example.py' '" + folder + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const wxString project = wxString::FromUTF8(folder + "/example.mvx");
    const double typed[3] = {0.25, -0.5, -0.9};
    const double moved[3] = {0.25, -0.5, 0.75};

    {
        SCOPED_TRACE("first start");
        testutil::RunningProgram run(settings.Root());
        ASSERT_TRUE(run.started);
        FirstHour user(run);
        // The window takes the whole screen, as a user's first move is, so
        // the timeline shows the example's rows.
        const wxSize start = run.frame->GetSize();
        run.frame->SetSize(wxGetDisplaySize());
        ASSERT_TRUE(testutil::PumpUntil([&] { return run.frame->GetSize() != start; }));
        testutil::PumpEvents(50);
        run.frame->Raise();

        // The example through the Open tool and its file dialog.
        {
            testutil::DialogAnswers answers;
            answers.chosen = project;
            user.ClickTool(run.frame, 5005);
            ASSERT_TRUE(testutil::PumpUntil(
                [&] {
                    return gSceneObjCtrl->mRoot.FindByName("Cube") &&
                           run.controller->mLastFileMVX.mValue == project;
                },
                20000))
                << "the example did not open";
            EXPECT_EQ(answers.titles.size(), 1u);
            EXPECT_TRUE(answers.messages.empty()) << answers.messages[0];
        }
        testutil::PumpEvents(50);
        ASSERT_TRUE(run.FindPanels());

        // The cube picked in the timeline, renamed on the object page and
        // placed in the 3D view's side panel, all typed.
        user.SelectInTimeline("Cube");
        user.ShowPage(run.property, Property_cls::Slot_Object);
        PropertyObject_cls* page = run.property->GetObjectPage();
        ASSERT_TRUE(testutil::PumpUntil([&] { return page->mNameItem.GetValue() == "Cube"; }, 3000))
            << "the click in the timeline did not select the cube";
        user.TypeAndReturn(testutil::UserHands::TextAt(page->GetNamePanel(), page->mNameItem), "Crate");
        ASSERT_TRUE(
            testutil::PumpUntil([] { return gSceneObjCtrl->mRoot.FindByName("Crate") != nullptr; }, 3000));
        user.TypeVector(run.view->objPos, "Crate", "Position", typed);
        ASSERT_FALSE(HasFatalFailure());

        // The view looks through the project's camera ("Follow" in its
        // camera menu); the ground grid is switched off on the view's bar.
        wxCommandEvent follow(wxEVT_MENU, 6105);
        run.view->GetEventHandler()->ProcessEvent(follow);
        ASSERT_NE(run.view->follow.GetInt(), 0);
        user.Click(ViewToggle(run.view, 5137));
        ASSERT_TRUE(testutil::PumpUntil([&] { return run.view->dispGrid.GetInt() == 0; }, 3000));
        SceneObj_cls* found = gSceneObjCtrl->mRoot.FindByName("Camera");
        ASSERT_TRUE(found && found->IsClass("Camera_cls"));
        CameraProp_cls& camera = static_cast<Camera_cls*>(found)->GetCameraProp();
        // Guides on, as a new view and a new camera have them.
        ASSERT_EQ(camera.mPassepartout.GetInt(), 1);
        ASSERT_EQ(run.view->dispGuideObj.GetInt(), 1);
        ASSERT_EQ(run.view->dispLightCam.GetInt(), 1);

        user.RenderAnim(shots, "anim", kFrames);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ(CountFiles(shots, "anim", kFrames + 1), kFrames) << "nothing past the work area";
        for (int f = 0; f < kFrames; f += 29)
            EXPECT_GT(testutil::ForegroundPixels(testutil::ReadFile(Numbered(shots, "anim", f))), 50)
                << "frame " << f << " shows nothing";

        // Frame 0 once more with every guide off is the same image: no
        // passepartout and no light marker went into the file.
        camera.mPassepartout.SetValue("0");
        user.Click(ViewToggle(run.view, 5138));
        user.Click(ViewToggle(run.view, 5139));
        ASSERT_TRUE(testutil::PumpUntil(
            [&] { return run.view->dispGuideObj.GetInt() == 0 && run.view->dispLightCam.GetInt() == 0; },
            3000));
        user.RenderAnim(shots, "plain", 1);
        const std::string guided = testutil::ReadFile(Numbered(shots, "anim", 0));
        const std::string plain = testutil::ReadFile(Numbered(shots, "plain", 0));
        EXPECT_TRUE(!plain.empty() && plain == guided) << "guides in a saved frame";

        // The camera's angle, not the view's, decides the framing: at 80
        // degrees instead of 35 the data fill a far smaller part.
        run.view->viewAngle.SetValue("35");
        camera.FindParamGroup("AngleV")->SetInitialValues(80, 0, 0, 0);
        user.RenderAnim(shots, "wide", 1);
        const long narrow = testutil::ForegroundExtent(plain);
        const long wide = testutil::ForegroundExtent(testutil::ReadFile(Numbered(shots, "wide", 0)));
        EXPECT_GT(wide, 0);
        EXPECT_LT(wide, narrow / 2) << "35 degrees: " << narrow << ", 80 degrees: " << wide;

        // One more change, then the window is closed and the question
        // answered "Save".
        user.TypeVector(run.view->objPos, "Crate", "Position", moved);
        ASSERT_TRUE(testutil::PumpUntil([&] { return run.frame->GetTitle().StartsWith("*"); }, 3000))
            << run.frame->GetTitle();
        run.Quit(wxID_YES);
    }
    const std::string saved = testutil::ReadFile(folder + "/example.mvx");
    EXPECT_NE(saved.find("Crate"), std::string::npos) << "the close did not save";

    {
        SCOPED_TRACE("second start");
        testutil::RunningProgram run(settings.Root());
        ASSERT_TRUE(run.started);
        FirstHour user(run);
        run.frame->Raise();
        ASSERT_FALSE(run.controller->mRecentFiles.empty());
        ASSERT_EQ(run.controller->mRecentFiles[0], project);

        // The recent menu of the Open Recent tool, its first entry chosen
        // with the keyboard once the menu is up. Should the keys go astray,
        // Escape closes the menu after a while, so the test fails instead of
        // waiting in the menu for ever.
        wxTimer closer;
        closer.Bind(wxEVT_TIMER, [&user](wxTimerEvent&) { user.Press(WXK_ESCAPE); });
        const FrameMain_cls::MenuShower oldShower = FrameMain_cls::SetMenuShower(
            [&user, &closer](FrameMain_cls&, wxRibbonToolBarEvent& event, wxMenu& menu) {
                menu.Bind(wxEVT_MENU_OPEN, [&user, &closer](wxMenuEvent& opened) {
                    opened.Skip();
                    closer.StartOnce(10000);
                    wxTheApp->CallAfter([&user] {
                        user.Press(WXK_DOWN);
                        user.Press(WXK_RETURN);
                    });
                });
                event.PopupMenu(&menu);
            });
        user.ClickTool(run.frame, 5006, true);
        const bool opened =
            testutil::PumpUntil([] { return gSceneObjCtrl->mRoot.FindByName("Crate") != nullptr; }, 20000);
        closer.Stop();
        FrameMain_cls::SetMenuShower(oldShower);
        ASSERT_TRUE(opened) << "the recent menu did not open the project";
        EXPECT_EQ(run.controller->mLastFileMVX.mValue, project);
        EXPECT_EQ(gSceneObjCtrl->mRoot.FindByName("Cube"), nullptr);
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(GroupValue("Crate", "Position", k), moved[k], 1e-6) << "component " << k;
        EXPECT_FALSE(run.frame->GetTitle().StartsWith("*")) << run.frame->GetTitle();
        run.Quit();
    }
    wxLog::SetLogLevel(oldLevel);
}

} // namespace

namespace {

template <class T> void CollectWindows(wxWindow* root, std::vector<T*>& out) {
    if (auto* w = dynamic_cast<T*>(root)) out.push_back(w);
    for (wxWindow* child : root->GetChildren())
        CollectWindows(child, out);
}

// The part of a window's screen rectangle that its parents leave visible.
wxRect VisiblePart(wxWindow* window) {
    wxRect r = window->GetScreenRect();
    for (wxWindow* p = window->GetParent(); p && !p->IsTopLevel(); p = p->GetParent())
        r.Intersect(wxRect(p->ClientToScreen(wxPoint(0, 0)), p->GetClientSize()));
    return r;
}

std::vector<View3D_cls*> Views(wxWindow* frame) {
    std::vector<View3D_cls*> views;
    CollectWindows(frame, views);
    return views;
}

} // namespace

// However narrow a panel gets, the buttons that split and close it stay whole
// on its bar: after start-up in a small window, and after the user splits the
// 3D view side by side, where the close button of the new view must still
// take a click.
TEST(FirstHourTest, PanelButtonsStayInReachAfterASplit) {
    testutil::TempDir settings;
    testutil::RunningProgram run(settings.Root());
    ASSERT_TRUE(run.started);
    auto expectButtonsWhole = [&](const char* when) {
        std::vector<PanelBar_cls*> bars;
        CollectWindows(run.frame, bars);
        ASSERT_FALSE(bars.empty());
        for (PanelBar_cls* bar : bars) {
            // A panel that scrolls sideways (the property panel) scrolls
            // its bar with its pages: the buttons are reached by scrolling.
            if (!bar->IsShownOnScreen() || bar->GetParent()->HasScrollbar(wxHORIZONTAL)) continue;
            for (int id : {CommandId::kSplitSideBySide, CommandId::kClosePanel}) {
                wxWindow* button = bar->FindWindow(id);
                ASSERT_NE(button, nullptr);
                EXPECT_EQ(VisiblePart(button), button->GetScreenRect())
                    << when << ": button " << id << " of a bar " << bar->GetClientSize().x
                    << " pixels wide in " << bar->GetParent()->GetName() << " is cut off";
            }
        }
    };
    expectButtonsWhole("at start-up");

    ASSERT_EQ(Views(run.frame).size(), 1u);
    ASSERT_TRUE(
        testutil::RunningProgram::ClickOn(run.view->GetBar()->FindWindow(CommandId::kSplitSideBySide)));
    ASSERT_TRUE(testutil::PumpUntil([&] { return Views(run.frame).size() == 2; }, 5000))
        << "the click split nothing";
    testutil::PumpEvents(20);
    expectButtonsWhole("after the split");

    std::vector<View3D_cls*> views = Views(run.frame);
    View3D_cls* added = views[0] == run.view ? views[1] : views[0];
    ASSERT_TRUE(testutil::RunningProgram::ClickOn(added->GetBar()->FindWindow(CommandId::kClosePanel)));
    EXPECT_TRUE(testutil::PumpUntil([&] { return Views(run.frame).size() == 1; }, 5000))
        << "the close button of the new view took no click";
}
