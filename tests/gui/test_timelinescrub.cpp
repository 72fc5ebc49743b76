// Dragging the time marker of the timeline in the real main window, with the
// real pointer: the 3D view draws the frame under the marker while the button
// is still held, also while an isosurface build cannot end on its worker, and
// the release records the whole drag as one step.
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/popupwin.h>

#include "common/blobscene.h"
#include "common/heldbuilds.h"
#include "common/mainwindowfixture.h"
#include "common/tempdir.h"
#include "common/userhands.h"
#include "common/volumefiles.h"
#include "core/clsundohistory.h"
#include "glcanvas/clsglcanvas.h"
#include "glcanvas/clsview3d.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsisosurface.h"
#include "sceneobj/dataviewer/clsvolumebox.h"
#include "sceneobj/object/clsisosurfprop.h"
#include "timeline/clsaactrl.h"
#include "timeline/clstimeline.h"
#include "timeline/clstimelinewa.h"
#include "widgetctrl/clsatostextctrl.h"

namespace {

using testutil::HeldBuilds;

class TimelineScrubTest : public testutil::MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        StartFrame();
        if (HasFatalFailure()) return;
        frame->Raise();
        timeline = FindPanel<Timeline_cls>("TIMELINE");
        auto* view = FindPanel<View3D_cls>("VIEW3D");
        ASSERT_NE(timeline, nullptr);
        ASSERT_NE(view, nullptr);
        canvas = view->GetCanvas();
        ASSERT_NE(canvas, nullptr);
        gTimeCtrl->mFrameMax.SetValue("100");
        gTimeCtrl->mSubFrameMax.SetValue("1");
        gTimeCtrl->mFrameCurrent.SetValue("10");
        gTimeCtrl->mSubFrameCurrent.SetValue("0");
        timeline->mAAMin.SetInt(0);
        timeline->mAAMax.SetInt(100);
        canvas->Bind(wxEVT_PAINT, &TimelineScrubTest::NotePaint, this);
        testutil::PumpEvents(60);
    }
    void TearDown() override {
        if (canvas) canvas->Unbind(wxEVT_PAINT, &TimelineScrubTest::NotePaint, this);
        // A test that stopped half-way lets go of the button and the mouse.
        duringDraw = nullptr;
        if (wxGetMouseState().LeftIsDown()) hands.sim.MouseUp();
        if (wxWindow* holder = wxWindow::GetCapture()) holder->ReleaseMouse();
        testutil::PumpEvents(20);
        HeldBuilds::Get().Set(true);
        Isosurface_cls::SetBuildHook(nullptr);
        MainWindowFixture::TearDown();
    }
    // The view draws the scene at the scene's current frame.
    void NotePaint(wxPaintEvent& event) {
        drawnFrames.push_back(static_cast<int>(gTimeCtrl->GetFrameCurrent()));
        if (timeline->mDragKind == TLDragKind_TimeSlider)
            seen.push_back({drawnFrames.back(), MarkerOnScreen()});
        if (duringDraw) {
            const std::function<void()> input = std::move(duringDraw);
            duringDraw = nullptr;
            input();
        }
        event.Skip();
    }
    // A volume box of a sphere blob and an isosurface of it whose threshold
    // changes with time, so every frame needs a surface of its own.
    void AddAnimatedIsosurface() {
        const testutil::BlobScene scene = testutil::AddBlobAndIsosurface(dir.Path("blob.df3"));
        ASSERT_TRUE(scene.volume && scene.iso);
        iso = scene.iso;
        iso->mVolumeLink.SetValue("Blob");
        ParamGroup* threshold = iso->GetIsosurfProp().FindParamGroup("Threshold");
        ASSERT_NE(threshold, nullptr);
        const double keys[10] = {0, 0.3, 0, 0, 0, 1, 0.8, 0, 0, 0};
        threshold->LoadKeyTable(2, keys);
    }
    // The screen point over the work-area strip at a frame.
    wxPoint StripPoint(int frameIndex) const {
        TimelineWA_cls* strip = timeline->mWorkArea;
        return strip->ClientToScreen(wxPoint(strip->TimeToX(frameIndex / 100.0, 0) + 1, 12));
    }
    // Drags the marker from the current frame over `frames` with the button
    // held; at each stop the view must draw that frame before the pointer goes on.
    void ScrubOver(const std::vector<int>& frames) {
        TimelineWA_cls* strip = timeline->mWorkArea;
        strip->Refresh();
        // The marker is pressed where the strip last drew it: wait until it
        // drew it at the current time.
        ASSERT_TRUE(testutil::PumpUntil(
            [&] {
                return !strip->mSliderRect.IsEmpty() &&
                       strip->mSliderRect.x == strip->TimeToX(gTimeCtrl->GetCurrentTime(false), 0) - 7;
            },
            5000))
            << "the strip draws the marker at the current time";
        const wxRect slider = strip->mSliderRect;
        const wxPoint marker = strip->ClientToScreen(wxPoint(slider.x + slider.width / 2, slider.y + 8));
        // On a busy machine the move can arrive after the press; the user
        // then presses again.
        bool held = false;
        for (int attempt = 0; attempt < 3 && !held; ++attempt) {
            hands.sim.MouseMove(marker);
            testutil::PumpEvents(30);
            hands.sim.MouseDown();
            held = testutil::PumpUntil([&] { return strip->IsScrubbing(); }, 2000);
            if (!held) {
                hands.sim.MouseUp();
                testutil::PumpEvents(30);
            }
        }
        ASSERT_TRUE(held) << "the press did not take the marker";
        for (int f : frames) {
            SCOPED_TRACE(f);
            drawnFrames.clear();
            hands.sim.MouseMove(StripPoint(f));
            EXPECT_TRUE(testutil::PumpUntil(
                [&] {
                    for (int drawn : drawnFrames)
                        if (drawn == f) return true;
                    return false;
                },
                5000))
                << "the view did not draw the frame under the held marker";
            EXPECT_EQ(gTimeCtrl->GetFrameCurrent(), f);
            EXPECT_EQ(timeline->mDragKind, TLDragKind_TimeSlider) << "the button is still held";
        }
    }

    testutil::TempDir dir;
    testutil::UserHands hands;
    Timeline_cls* timeline = nullptr;
    GLCanvas_cls* canvas = nullptr;
    Isosurface_cls* iso = nullptr;
    std::vector<int> drawnFrames;
    // What the user sees at each draw of the view during a drag: the frame
    // the view draws and the frame where the marker stands on the screen.
    struct Seen {
        int drawn;
        int marker;
    };
    std::vector<Seen> seen;
    // The frame of the red current-time line on the screen's picture of the
    // work-area strip (its bottom row, below the slider icon), or -1.
    int MarkerOnScreen() const {
        TimelineWA_cls* strip = timeline->mWorkArea;
        const int y = strip->GetClientSize().y - 1;
        const std::vector<wxColour> row =
            testutil::ScreenRowFromOutside(strip->ClientToScreen(wxPoint(0, y)), strip->GetClientSize().x);
        for (size_t x = 0; x < row.size(); ++x)
            if (row[x].Red() > 200 && row[x].Green() < 60 && row[x].Blue() < 60)
                return static_cast<int>(std::lround(strip->XToTime(static_cast<int>(x), 0) * 100));
        return -1;
    }
    // Run at the start of the view's next draw.
    std::function<void()> duringDraw;
};

// The view follows the marker while it is dragged; nothing is recorded until
// the release, which records one step, and one undo goes back to the frame
// where the drag began.
TEST_F(TimelineScrubTest, TheViewDrawsTheFrameUnderTheDraggedMarker) {
    UndoHistory_cls& history = *gUndoHistory;
    const int steps = history.GetCursor();
    ScrubOver({20, 35, 60, 45});
    if (HasFatalFailure()) return;
    EXPECT_EQ(history.GetCursor(), steps) << "a drag in progress records nothing";
    hands.sim.MouseUp();
    ASSERT_TRUE(testutil::PumpUntil([&] { return timeline->mDragKind == TLDragKind_None; }, 3000));
    EXPECT_EQ(gTimeCtrl->GetFrameCurrent(), 45);
    EXPECT_EQ(history.GetCursor(), steps + 1) << "the whole drag is one step";
    history.Undo();
    EXPECT_EQ(gTimeCtrl->GetFrameCurrent(), 10);
    drawnFrames.clear();
    EXPECT_TRUE(testutil::PumpUntil([&] { return !drawnFrames.empty() && drawnFrames.back() == 10; }, 5000));
}

// Released on the frame where it began (sub-frame and all), the drag leaves
// the scene there and records nothing.
TEST_F(TimelineScrubTest, ADragBackToItsStartRecordsNothing) {
    gTimeCtrl->mSubFrameMax.SetValue("4");
    gTimeCtrl->mSubFrameCurrent.SetValue("2");
    const int steps = gUndoHistory->GetCursor();
    ScrubOver({30, 10});
    if (HasFatalFailure()) return;
    hands.sim.MouseUp();
    ASSERT_TRUE(testutil::PumpUntil([&] { return timeline->mDragKind == TLDragKind_None; }, 3000));
    EXPECT_EQ(gTimeCtrl->GetFrameCurrent(), 10);
    EXPECT_EQ(gTimeCtrl->GetSubFrameCurrent(), 2);
    EXPECT_EQ(gUndoHistory->GetCursor(), steps);
}

// An isosurface whose surface changes with every frame and whose builds
// cannot end: the view still draws each frame under the marker (with the
// surface it has), instead of waiting for the build.
TEST_F(TimelineScrubTest, TheViewFollowsWhileAnIsosurfaceBuildRuns) {
    AddAnimatedIsosurface();
    if (HasFatalFailure()) return;
    HeldBuilds& gate = HeldBuilds::Get();
    gate.Set(false);
    Isosurface_cls::SetBuildHook(&HeldBuilds::Hold);
    canvas->Refresh(false);
    ASSERT_TRUE(testutil::PumpUntil([&] { return gate.Arrived() > 0; }, 5000))
        << "the first surface is being built on a worker";
    ScrubOver({25, 50, 75});
    if (HasFatalFailure()) return;
    EXPECT_TRUE(iso->IsBuilding()) << "the builds were held all along";
    hands.sim.MouseUp();
    ASSERT_TRUE(testutil::PumpUntil([&] { return timeline->mDragKind == TLDragKind_None; }, 3000));
    EXPECT_EQ(gTimeCtrl->GetFrameCurrent(), 75);
    gate.Set(true);
    EXPECT_TRUE(testutil::PumpUntil([&] { return !iso->IsBuilding(); }, 10000));
}

// The hand moves on while the view draws (each draw with input is held until
// the X server has taken the moves, as a heavy scene's draw holds the
// program): the marker, then the view, go straight to where the pointer is,
// not through the places it passed, and the release lands on the frame under
// the pointer where the button went up, as one step.
TEST_F(TimelineScrubTest, TheReleaseLandsUnderThePointerWhileTheViewDrawsSlowly) {
    const struct {
        const char* name;
        bool heldSurface;
        // The moves made during each draw; in the last draw the button goes
        // up after the first `releaseAfter` of them.
        std::vector<std::vector<int>> draws;
        int releaseAfter;
        int released;
    } cases[] = {
        {"moves and release within one draw", false, {{30, 20, 12, 8}}, 4, 8},
        {"the hand goes on after the release", false, {{30, 20, 12, 8, 15, 25}}, 4, 8},
        {"the release one draw after the moves", false, {{30, 20, 12}, {9}}, 1, 9},
        {"the release alone, then the hand goes on", false, {{30, 20, 12, 8}, {18}}, 0, 8},
        {"back past the start, then forward", false, {{5, 3}, {12, 17}}, 2, 17},
        {"over an isosurface whose builds are held", true, {{30, 22}, {15, 9, 40}}, 2, 9},
    };
    UndoHistory_cls& history = *gUndoHistory;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeldBuilds& gate = HeldBuilds::Get();
        if (c.heldSurface) {
            AddAnimatedIsosurface();
            if (HasFatalFailure()) break;
            gate.Set(false);
            Isosurface_cls::SetBuildHook(&HeldBuilds::Hold);
            canvas->Refresh(false);
            ASSERT_TRUE(testutil::PumpUntil([&] { return gate.Arrived() > 0; }, 5000))
                << "the first surface is being built on a worker";
        }
        // Each drag starts elsewhere: a press where the last one was, within
        // the double-click time, would take no marker.
        const int start = 10 + 4 * static_cast<int>(&c - cases);
        gTimeCtrl->mFrameCurrent.SetInt(start);
        const int steps = history.GetCursor();
        ScrubOver({41});
        if (HasFatalFailure()) break;
        int shown = 41;
        for (size_t d = 0; d < c.draws.size(); ++d) {
            const bool release = d + 1 == c.draws.size();
            std::vector<wxPoint> moves;
            for (int f : c.draws[d])
                moves.push_back(StripPoint(f));
            bool sent = false;
            duringDraw = [&] { sent = testutil::PointerFromOutside(moves, release ? c.releaseAfter : -1); };
            seen.clear();
            canvas->Refresh(false);
            if (release) {
                ASSERT_TRUE(
                    testutil::PumpUntil([&] { return timeline->mDragKind == TLDragKind_None; }, 10000))
                    << "the release ends the drag";
                ASSERT_TRUE(sent) << "the X test extension took the hand";
                break;
            }
            const int to = c.draws[d].back();
            ASSERT_TRUE(testutil::PumpUntil(
                [&] {
                    for (const Seen& s : seen)
                        if (s.drawn == to) return true;
                    return false;
                },
                10000))
                << "the view draws the frame the pointer went to";
            ASSERT_TRUE(sent) << "the X test extension took the hand";
            for (const Seen& s : seen) {
                EXPECT_TRUE(s.drawn == shown || s.drawn == to)
                    << "the view drew frame " << s.drawn << " on the way";
                if (s.drawn != to) continue;
                EXPECT_EQ(s.marker, to) << "the marker stood under the pointer while the view drew";
                break;
            }
            shown = to;
        }
        if (HasFatalFailure()) break;
        EXPECT_EQ(gTimeCtrl->GetFrameCurrent(), c.released) << "the frame under the pointer at the release";
        EXPECT_EQ(history.GetCursor(), steps + 1) << "the whole drag is one step";
        EXPECT_TRUE(testutil::PumpUntil([&] { return drawnFrames.back() == c.released; }, 5000))
            << "the view shows the frame of the release";
        EXPECT_TRUE(testutil::PumpUntil(
            [&] { return timeline->mFrameField->GetValue() == wxString::Format("%d", c.released); }, 5000))
            << "the frame field shows it";
        history.Undo();
        EXPECT_EQ(gTimeCtrl->GetFrameCurrent(), start) << "one undo goes back to where the drag began";
        if (c.heldSurface) {
            EXPECT_TRUE(iso->IsBuilding()) << "the builds were held all along";
            gate.Set(true);
            EXPECT_TRUE(testutil::PumpUntil([&] { return !iso->IsBuilding(); }, 10000));
        }
    }
}

// A popup takes the mouse while the marker is dragged (as a menu, a grab or
// a window switch does): the time stays on the frame the pointer was last
// over, which the view and the frame field show, recorded as a release would
// record it; the release that comes later changes nothing.
TEST_F(TimelineScrubTest, ADragCutOffByAPopupKeepsTheFrameItShows) {
    UndoHistory_cls& history = *gUndoHistory;
    const int steps = history.GetCursor();
    ScrubOver({41, 30});
    if (HasFatalFailure()) return;
    struct PopupGuard {
        wxPopupTransientWindow* w;
        ~PopupGuard() {
            if (w->IsShown()) w->Dismiss();
            w->Destroy();
        }
    } popup{new wxPopupTransientWindow(frame, wxBORDER_SIMPLE)};
    popup.w->SetSize(frame->ClientToScreen(wxPoint(40, 40)).x, frame->ClientToScreen(wxPoint(40, 40)).y, 160,
                     90);
    drawnFrames.clear();
    popup.w->Popup();
    // The hand goes on a little, on the same frame, as the popup opens.
    hands.sim.MouseMove(StripPoint(30) + wxPoint(0, 1));
    ASSERT_TRUE(testutil::PumpUntil([&] { return timeline->mDragKind == TLDragKind_None; }, 5000))
        << "the drag ends when the popup takes the mouse";
    EXPECT_FALSE(timeline->mWorkArea->IsScrubbing());
    EXPECT_EQ(gTimeCtrl->GetFrameCurrent(), 30);
    EXPECT_EQ(history.GetCursor(), steps + 1) << "recorded as the release records it";
    EXPECT_TRUE(testutil::PumpUntil([&] { return timeline->mFrameField->GetValue() == "30"; }, 5000));
    EXPECT_TRUE(testutil::PumpUntil([&] { return !drawnFrames.empty() && drawnFrames.back() == 30; }, 5000));
    for (int f : drawnFrames)
        EXPECT_EQ(f, 30) << "the view shows no other frame on the way";
    popup.w->Dismiss();
    testutil::PumpEvents(30);
    hands.sim.MouseUp();
    testutil::PumpEvents(60);
    EXPECT_EQ(gTimeCtrl->GetFrameCurrent(), 30) << "the late release changes nothing";
    EXPECT_EQ(history.GetCursor(), steps + 1);
    history.Undo();
    EXPECT_EQ(gTimeCtrl->GetFrameCurrent(), 10);
}

} // namespace
