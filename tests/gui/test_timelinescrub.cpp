// Dragging the time marker of the timeline in the real main window, with the
// real pointer: the 3D view draws the frame under the marker while the button
// is still held, also while an isosurface build cannot end on its worker, and
// the release records the whole drag as one step.
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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
        HeldBuilds::Get().Set(true);
        Isosurface_cls::SetBuildHook(nullptr);
        MainWindowFixture::TearDown();
    }
    // The view draws the scene at the scene's current frame.
    void NotePaint(wxPaintEvent& event) {
        drawnFrames.push_back(static_cast<int>(gTimeCtrl->GetFrameCurrent()));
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
        testutil::PumpEvents(40);
        ASSERT_FALSE(strip->mSliderRect.IsEmpty());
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

} // namespace
