// The timeline's time axis as the user meets it in the real main window: a
// narrowed panel keeps the whole visible range in view and in reach, "Zoom
// Minus" comes back to the whole scene, and the rows of volume data show
// which steps are in memory and which one would go first.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "app/clspreference.h"
#include "common/guitestutil.h"
#include "common/mainwindowfixture.h"
#include "common/tempdir.h"
#include "common/userhands.h"
#include "common/volumefiles.h"
#include "core/clsapphooks.h"
#include "core/clscommandids.h"
#include "panel/clssplittablewindow.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsvolumebox.h"
#include "simdata/clsdatasequence.h"
#include "simdata/clssnapheader.h"
#include "timeline/clsplayctrl.h"
#include "timeline/clstimeline.h"
#include "timeline/clstimelineaa.h"
#include "timeline/clstimelineparam.h"
#include "timeline/clstimelinetics.h"
#include "timeline/clstimelinewa.h"

namespace {

class TimelineAxisTest : public testutil::MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        StartFrame();
        if (HasFatalFailure()) return;
        timeline = FindPanel<Timeline_cls>("TIMELINE");
        ASSERT_NE(timeline, nullptr);
        testutil::PumpEvents(30);
    }
    void SetScene(int frames, int current) {
        gTimeCtrl->mFrameMax.SetInt(frames);
        gTimeCtrl->mFrameCurrent.SetInt(current);
        timeline->mAAMin.SetInt(0);
        timeline->mAAMax.SetInt(frames);
        timeline->OnRefresh("ALL");
    }
    void Menu(int id) {
        wxCommandEvent e(wxEVT_MENU, id);
        e.SetEventObject(timeline);
        timeline->GetEventHandler()->ProcessEvent(e);
    }
    // The channel list as it draws itself.
    wxImage DrawChannels() {
        TimelineParam_cls* list = timeline->mChannels;
        const wxSize size = list->GetClientSize();
        wxBitmap bitmap(size.x, size.y);
        wxMemoryDC dc(bitmap);
        list->Draw(dc);
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    }
    // What each frame of an object's row shows, in the middle of the frame:
    // "light" (128, 255, 128), "green" (0, 255, 0), "red" or the colour's text.
    std::vector<std::string> RowColours(const wxString& name, int frames) {
        const wxImage image = DrawChannels();
        TimelineParam_cls* list = timeline->mChannels;
        std::vector<std::string> out;
        const int row = list->mRowPaths.Index(name);
        if (row == wxNOT_FOUND) return out;
        const int sash = static_cast<int>(timeline->mSashX.GetInt());
        const int y = list->RowTop(row) + timeline->GetRowHeight() - 2;
        for (int f = 0; f < frames; ++f) {
            const int x = (list->TimeToX(f / static_cast<double>(frames), sash) +
                           list->TimeToX((f + 1) / static_cast<double>(frames), sash)) /
                          2;
            const wxColour c(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
            out.push_back(c == wxColour(128, 255, 128) ? "light"
                          : c == wxColour(0, 255, 0)   ? "green"
                          : c == wxColour(255, 0, 0)   ? "red"
                                                       : c.GetAsString(wxC2S_CSS_SYNTAX).ToStdString());
        }
        return out;
    }
    VolumeBox_cls* AddVolume(const char* name) {
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        return static_cast<VolumeBox_cls*>(
            root->AppendChild(SceneObjFactory::Create("VolumeBox_cls", root, "ANY", name)));
    }
    static bool AllLoaded(DataSequence_cls* seq, int steps) {
        for (int s = 0; s < steps; ++s) {
            const SnapHeader* r = seq->PeekSnap(s);
            if (!r || !r->IsLoaded()) return false;
        }
        return true;
    }

    testutil::TempDir dir;
    testutil::UserHands hands;
    Timeline_cls* timeline = nullptr;
};

// The panel narrowed (its splitter's sash moved left): the strips shrink with
// it, so the scene's last frame stays inside the panel, and a click on the
// ruler's right end goes to it.
TEST_F(TimelineAxisTest, ANarrowedPanelKeepsTheWholeRangeInView) {
    SetScene(81, 0);
    testutil::PumpEvents(30);
    for (const int width : {600, 420, 260}) {
        SCOPED_TRACE(width);
        MoveSash(timeline->GetParentSplitter(), 2, width);
        const auto inside = [this](wxWindow* w) {
            return timeline->GetScreenRect().Contains(w->GetScreenRect());
        };
        ASSERT_TRUE(testutil::PumpUntil(
            [&] { return timeline->GetSize().x <= width && inside(timeline->mRuler); }, 5000))
            << "the ruler ends inside the panel";
        EXPECT_TRUE(inside(timeline->mRangeStrip));
        EXPECT_TRUE(inside(timeline->mWorkArea));
        EXPECT_TRUE(inside(timeline->mChannels));
        EXPECT_GE(timeline->mPlay->GetSize().x, timeline->mPlay->GetBestSize().x)
            << "the play controls are cut off by the panel's edge, not squeezed";
        TimelineTics_cls* ruler = timeline->mRuler;
        ruler->Refresh();
        testutil::PumpEvents(30);
        const int end = ruler->TimeToX(1.0, 0);
        EXPECT_GT(end, 0);
        EXPECT_LT(end, ruler->GetClientSize().x) << "frame 81 is drawn";
        gTimeCtrl->SetFrameCurrent(0);
        hands.ClickAt(ruler->ClientToScreen(wxPoint(end, 8)));
        EXPECT_TRUE(testutil::PumpUntil([] { return gTimeCtrl->GetFrameCurrent() == 81; }, 5000))
            << "a click on the ruler's end goes to the scene's last frame";
    }
}

// "Zoom Plus" narrows the visible range around the current frame and "Zoom
// Minus" widens it again, back to the whole scene from frame 0 whatever the
// rounding of the zoom in and wherever the current frame sits in the range.
TEST_F(TimelineAxisTest, ZoomMinusComesBackToTheWholeScene) {
    const int in = CommandId::kZoomPlus, out = CommandId::kZoomMinus;
    const struct {
        const char* name;
        int frames, current, lo, hi;
        std::vector<int> commands;
        std::vector<std::pair<int, int>> ranges; // after each command
    } cases[] = {
        {"in and out again", 100, 40, 0, 100, {in, out}, {{20, 70}, {0, 100}}},
        {"in and out on odd spans", 81, 41, 0, 81, {in, out}, {{20, 61}, {0, 81}}},
        {"twice in and twice out",
         81,
         41,
         0,
         81,
         {in, in, out, out},
         {{20, 61}, {30, 51}, {19, 61}, {0, 81}}},
        {"the current frame on the range's start",
         81,
         30,
         30,
         50,
         {out, out, out},
         {{30, 70}, {1, 81}, {0, 81}}},
        {"the current frame on the range's end",
         81,
         50,
         30,
         50,
         {out, out, out},
         {{10, 50}, {0, 80}, {0, 81}}},
        {"the current frame left of the range", 100, 10, 20, 60, {in}, {{10, 35}}},
        {"in on a range of two frames changes nothing", 81, 41, 40, 42, {in}, {{40, 42}}},
        {"out on the whole scene changes nothing", 81, 41, 0, 81, {out}, {{0, 81}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetScene(c.frames, c.current);
        timeline->mAAMin.SetInt(c.lo);
        timeline->mAAMax.SetInt(c.hi);
        for (size_t i = 0; i < c.commands.size(); ++i) {
            Menu(c.commands[i]);
            EXPECT_EQ(timeline->mAAMin.GetInt(), c.ranges[i].first) << "after command " << i;
            EXPECT_EQ(timeline->mAAMax.GetInt(), c.ranges[i].second) << "after command " << i;
        }
    }
}

// A volume's row shows its steps in memory: light green where the frame's
// step is loaded, green where the next step is loaded too, red on the frames
// of the one step that would be freed first when memory runs short. A slice
// stack of one time step is never freed, so none of its row is red; a series
// shorter than the scene shows its last file on every later frame, and that
// step is not the first to go while any of those frames is near the current
// frame.
TEST_F(TimelineAxisTest, VolumeRowsShowTheStepsInMemory) {
    MoveSash(timeline->GetParentSplitter(), 1, 60); // room for the rows
    SetScene(20, 0);
    gPreference->mPrefetchLength.SetValue("10");

    for (int z = 0; z < 4; ++z)
        ASSERT_TRUE(testutil::WriteGreySlice(dir.Path(wxString::Format("head00_%04d.png", z).utf8_string()),
                                             8, 8, 8, [](int i, int j) { return (i + j) * 8; }));
    VolumeBox_cls* stack = AddVolume("Stack");
    ASSERT_NE(stack, nullptr);
    stack->mZStack.SetValue("1");
    stack->mPath.SetValue(dir.Path("head%02d_%04d.png"));
    for (int s = 0; s < 6; ++s)
        ASSERT_TRUE(testutil::WriteFile(
            dir.Path(wxString::Format("series_%04d.df3", s).utf8_string()),
            testutil::Df3Bytes(8, 8, 8, 1, [s](int64_t i) { return (i * 7 + s) % 250; })));
    VolumeBox_cls* series = AddVolume("Series");
    ASSERT_NE(series, nullptr);
    series->mDataSequence.SetValue("1");
    series->mPath.SetValue(dir.Path("series_0000.df3"));
    AppHooks::PostRequest("ALL");
    ASSERT_TRUE(testutil::PumpUntil([&] { return AllLoaded(stack->GetDataSequence(), 1); }, 10000))
        << "the slice stack is read";
    ASSERT_TRUE(testutil::PumpUntil([&] { return AllLoaded(series->GetDataSequence(), 6); }, 20000))
        << "the six files are read ahead";

    const std::vector<std::string> stackRow = RowColours("Stack", 20);
    ASSERT_EQ(stackRow.size(), 20u);
    for (int f = 0; f < 20; ++f)
        EXPECT_EQ(stackRow[static_cast<size_t>(f)], "light") << "slice stack, frame " << f;

    const std::vector<std::string> atStart = RowColours("Series", 20);
    ASSERT_EQ(atStart.size(), 20u);
    for (int f = 0; f < 20; ++f)
        EXPECT_EQ(atStart[static_cast<size_t>(f)], f < 5 ? "green" : "light")
            << "series at frame 0, frame " << f;

    gTimeCtrl->SetFrameCurrent(15);
    testutil::PumpEvents(30);
    const std::vector<std::string> pastEnd = RowColours("Series", 20);
    ASSERT_EQ(pastEnd.size(), 20u);
    int reds = 0;
    for (int f = 0; f < 20; ++f) {
        const std::string& c = pastEnd[static_cast<size_t>(f)];
        if (f >= 5) {
            EXPECT_EQ(c, "light") << "the last file, shown at the current frame: frame " << f;
            continue;
        }
        if (c == "red")
            ++reds;
        else
            EXPECT_EQ(c, "green") << "series at frame 15, frame " << f;
    }
    EXPECT_EQ(reds, 1) << "one step, far from the current frame, would go first";
}

} // namespace
