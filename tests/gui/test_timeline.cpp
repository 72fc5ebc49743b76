// The timeline panel in the real main window: the strips, the play controls
// and the channel list, driven by mouse and command events and read back from
// what they draw.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/dataobj.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/spinctrl.h>

#include "sceneobj/clskeypath.h"
#include "misc/clsframemain.h"
#include "common/mainwindowfixture.h"
#include "common/guitestutil.h"
#include "common/userhands.h"
#include "core/clsundohistory.h"
#include "param/clsparam.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "simdata/clsparticlesequence.h"
#include "simdata/clsparticlesnap.h"
#include "timeline/clsplayctrl.h"
#include "timeline/clstimeline.h"
#include "timeline/clstimelineparam.h"
#include "timeline/clstimelinetics.h"
#include "timeline/clstimelinewa.h"

namespace {

// A scene object that shows the load state of a particle sequence it owns.
class DataObj : public SceneObj_cls {
public:
    DataObj(ParentObj_cls* parent, const wxString& name) : SceneObj_cls(parent) {
        mClassName = "Particle_cls";
        InitCommonSettings(name);
    }
    // The pointer goes to the member itself, so it holds good just as long as the object lives;
    // the particle test fills the same member directly to stage load states.
    DataSequence_cls* GetDataSequence() override { return &sequence; }
    ParticleSequence_cls sequence;
};

// Fixture for the tests below, which share one pattern: change state through the global
// controllers, draw a strip into a bitmap, aim a mouse event at the rectangles that draw left
// behind, then read back the time controller, the undo cursor, the row list or the pixels. A draw
// must come between a change and the use of any row index or rectangle, or the event may aim at an
// outdated layout.
class TimelineTest : public testutil::MainWindowFixture {
protected:
    // A fatal assertion here leaves SetUp early, and gtest then skips the test body, so the tests
    // may use the panel pointer without checking it again.
    void SetUp() override {
        MainWindowFixture::SetUp();
        StartFrame();
        timeline = FindPanel<Timeline_cls>("TIMELINE");
        ASSERT_NE(timeline, nullptr);
        testutil::PumpEvents(30);
    }
    // Time and History dereference the globals on each call instead of caching them, so they may
    // be called only while the main window's objects exist.
    static TimeCtrl& Time() { return *gTimeCtrl; }
    static UndoHistory_cls& History() { return *gUndoHistory; }

    // Draws synchronously into an off-screen bitmap of the strip's client size, independent of
    // paint events. The image is one result; the other is that the strip lays itself out, which
    // gives the hit rectangles and rows the tests read next. That is why some callers discard the
    // image.
    template <class Strip> static wxImage DrawStrip(Strip* strip) {
        const wxSize size = strip->GetClientSize();
        wxBitmap bitmap(size.x, size.y);
        wxMemoryDC dc(bitmap);
        strip->Draw(dc);
        // The bitmap must be released from the DC before its pixels are read; wxWidgets does not
        // support using a bitmap fully while it is still selected.
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    }
    // Hands a built event straight to the window's handler and returns once it is processed,
    // without touching the real pointer. The point is in client coordinates. leftHeld is the
    // button state a handler sees during the event, so it is true for a press or a dragging motion
    // and false for a release.
    static void Mouse(wxWindow* w, wxEventType type, wxPoint p, bool leftHeld) {
        wxMouseEvent e(type);
        e.m_x = p.x;
        e.m_y = p.y;
        e.m_leftDown = leftHeld;
        e.SetEventObject(w);
        e.SetId(w->GetId());
        w->GetEventHandler()->ProcessEvent(e);
    }
    static void Drag(wxWindow* w, wxPoint from, wxPoint to) {
        Mouse(w, wxEVT_LEFT_DOWN, from, true);
        Mouse(w, wxEVT_MOTION, to, true);
        Mouse(w, wxEVT_LEFT_UP, to, false);
    }
    // Sends the command to the given window as its source, with the id alone telling which control
    // or menu entry is meant. No button has to be found or pressed, but the window must be one
    // whose handlers, or whose parents' handlers, know the id.
    static void Command(wxWindow* w, wxEventType type, int id) {
        wxCommandEvent e(type, id);
        e.SetEventObject(w);
        w->GetEventHandler()->ProcessEvent(e);
    }
    // Integer division rounds down, so a rectangle at x 10 with width 5 gives 12, which is still
    // inside it. An empty rectangle gives its own corner, which is no use as a click target.
    static wxPoint Centre(const wxRect& r) { return wxPoint(r.x + r.width / 2, r.y + r.height / 2); }

    // Looks the full path up in the rows of the last layout and gives -1 when it is not listed.
    // After a change the list has to be drawn before the answer means anything.
    int RowOf(const wxString& path) const {
        const int i = timeline->mChannels->mRowPaths.Index(path);
        return i == wxNOT_FOUND ? -1 : i;
    }
    wxImage DrawChannels() { return DrawStrip(timeline->mChannels); }
    // Opens a closed row through its group button. The row must already be listed, so parents are
    // opened first: Box, then Box::Position. The assertions return from this helper alone; a
    // calling test records the failure but carries on.
    void OpenRow(const wxString& path) {
        DrawChannels();
        const int row = RowOf(path);
        ASSERT_GE(row, 0) << path;
        TimelineParam_cls* list = timeline->mChannels;
        Mouse(list, wxEVT_LEFT_DOWN, Centre(list->mButtons[TLRowButton_Group][static_cast<size_t>(row)]),
              true);
        // The release lands in the corner of the strip, away from the button, and the row must
        // still be open afterwards.
        Mouse(list, wxEVT_LEFT_UP, wxPoint(0, 0), false);
        ASSERT_TRUE(list->IsOpen(path)) << path;
    }
    // Looks the channel up anew on each call, so no reference outlives a deletion or an undo that
    // replaces the object. Both lookups are dereferenced unchecked: Box and its Position group
    // must exist.
    Param& BoxX() { return gSceneObjCtrl->mRoot.FindByName("Box")->FindParamGroup("Position", "")->mDims[0]; }
    // Makes the channel time dependent, then adds one key per time with ten times the time as its
    // value, so 0.2 gets the value 2. Times are fractions of the scene, where 0.2 is frame 20 of
    // 100. The channel already has a key at 0, so passing two times leaves three keys and the new
    // ones have the indices 1 and 2.
    void KeyBoxX(std::vector<double> times) {
        Param& x = BoxX();
        x.mTimeDepend.SetValue("1");
        for (double t : times)
            x.InsertKey(t * 10, t, RowPathToCommandPath("Box::Position::x"), 1, 1, true);
    }
    // Keeps the channel's own key order, which the paste test relies on when it picks times by
    // index.
    std::vector<double> BoxXTimes() {
        std::vector<double> out;
        for (const Key& k : BoxX().GetKeys())
            out.push_back(k.mTime);
        return out;
    }

    // Found by SetUp and owned by the window, so the fixture does not delete it.
    Timeline_cls* timeline = nullptr;
};

TEST_F(TimelineTest, StartUpLayoutShowsTheTimeline) {
    EXPECT_EQ(timeline->GetKind(), 0);
    EXPECT_TRUE(timeline->IsShownOnScreen());
    // The visible range ends at the scene's last frame when the program starts.
    EXPECT_EQ(timeline->mAAMax.GetInt(), Time().GetFrameMax());
    wxString layout;
    frame->WriteLayout(layout);
    // One search string spans three lines, so the panel name, the start of its settings block and
    // its first setting must follow each other in exactly this order.
    EXPECT_TRUE(layout.Contains("wxPanelEX::TIMELINE\nConfItemList::Begin::TimeLine\nAAMin=0\n"));
    EXPECT_GT(timeline->mChannels->GetClientSize().y, 0);
}

TEST_F(TimelineTest, ClickInTheRulerSetsTheCurrentFrame) {
    TimelineTics_cls* ruler = timeline->mRuler;
    // The cases build on each other: the frame left by one is the starting frame of the next. That
    // is how the last case comes to click the frame that is already current.
    const struct {
        const char* name;
        int frame;
    } cases[] = {{"middle", 30}, {"first frame", 0}, {"last frame", 100}, {"same frame again", 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DrawStrip(ruler);
        const int before = Time().GetFrameCurrent();
        const int steps = History().GetCursor();
        // Frame 30 of a scene of 100 is time 0.3. The click falls one pixel to the right of the
        // frame's own x and must still resolve to that frame.
        Mouse(ruler, wxEVT_LEFT_DOWN, wxPoint(ruler->TimeToX(c.frame / 100.0, 0) + 1, 8), true);
        // The release is far off at x 0. The frame must stay where the press put it, so the
        // release itself must not set a frame.
        Mouse(ruler, wxEVT_LEFT_UP, wxPoint(0, 8), false);
        EXPECT_EQ(Time().GetFrameCurrent(), c.frame);
        // An undo here would take back the previous case's step, as this click must not have added
        // one of its own.
        if (before == c.frame) {
            EXPECT_EQ(History().GetCursor(), steps); // nothing recorded
            continue;
        }
        History().Undo();
        EXPECT_EQ(Time().GetFrameCurrent(), before);
        // Puts the clicked frame back so that the next case starts from it.
        History().Redo();
    }
}

TEST_F(TimelineTest, DraggingWorkAreaHandlesChangesTheWorkAreaWithUndo) {
    TimelineWA_cls* strip = timeline->mWorkArea;
    // Every case starts from a work area of 20 to 40, and "to" is the frame where the pointer is
    // released. For the region the distance counts: it is grabbed at its middle, frame 30, so a
    // release at 40 shifts it by 10 to 30 and 50. A release at 99 would shift it by 69 to 89 and
    // 109; it stops at the scene's end with its length of 20 kept, giving 80 and 100.
    const struct {
        const char* name;
        TLDragMode mode;
        int to;
        int waMin, waMax;
    } cases[] = {
        {"end handle out to 60", TLDragMode_End, 60, 20, 60},
        {"start handle onto the end: one frame", TLDragMode_Start, 40, 40, 40},
        {"start handle past the end stops at it", TLDragMode_Start, 70, 40, 40},
        {"region by 10 frames", TLDragMode_Region, 40, 30, 50},
        {"region near the scene's end stays inside", TLDragMode_Region, 99, 80, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Time().SetWAMin(20);
        Time().SetWAMax(40);
        // The handles have to be laid out for the work area just set, or the press would aim at
        // where the previous case left them.
        DrawStrip(strip);
        // This is a reference into the strip, not a copy, so it changes with later layouts. It is
        // used for the press alone, directly after the draw.
        const wxRect& handle = c.mode == TLDragMode_End     ? strip->mEndRect
                               : c.mode == TLDragMode_Start ? strip->mStartRect
                                                            : strip->mRegionRect;
        const wxPoint to(strip->TimeToX(c.to / 100.0, 0) + 1, 10);
        Mouse(strip, wxEVT_LEFT_DOWN, Centre(handle), true);
        Mouse(strip, wxEVT_MOTION, to, true);
        // A preview only while the button is held.
        EXPECT_NE(timeline->mDragKind, 0);
        EXPECT_EQ(Time().GetWAMin(), 20);
        EXPECT_EQ(Time().GetWAMax(), 40);
        // Taken while the button is still held, so the comparison below counts just what the
        // release records.
        const int steps = History().GetCursor();
        Mouse(strip, wxEVT_LEFT_UP, to, false);
        EXPECT_EQ(timeline->mDragKind, 0);
        EXPECT_EQ(Time().GetWAMin(), c.waMin);
        EXPECT_EQ(Time().GetWAMax(), c.waMax);
        if (c.waMin == 20 && c.waMax == 40) continue;
        EXPECT_GT(History().GetCursor(), steps);
        History().Undo(); // one undo step takes the whole drag back
        EXPECT_EQ(Time().GetWAMin(), 20);
        EXPECT_EQ(Time().GetWAMax(), 40);
    }
}

TEST_F(TimelineTest, PlayStopAndStepButtonsDriveTheTimeController) {
    // The buttons are driven by id. The assertions show the pairing: 5166 sets the direction to 1
    // and 5163 to -1, and pressing the button of the running direction sets it to 0.
    PlayCtrl_cls* play = timeline->mPlay;
    Command(play, wxEVT_BUTTON, 5166);
    EXPECT_EQ(Time().mPlayDirection, 1);
    Command(play, wxEVT_BUTTON, 5166);
    EXPECT_EQ(Time().mPlayDirection, 0) << "the running direction's button stops";
    Command(play, wxEVT_BUTTON, 5166);
    // Pressed while playing forward, so the direction must flip from 1 to -1 at once, without a
    // stop between.
    Command(play, wxEVT_BUTTON, 5163);
    EXPECT_EQ(Time().mPlayDirection, -1) << "backward reverses";
    Command(play, wxEVT_BUTTON, 5163);
    EXPECT_EQ(Time().mPlayDirection, 0);

    // With 4 subframes to a frame and a stepping of 2, one step from frame 10, subframe 0 reaches
    // 10 and 2. The next would reach subframe 4, which is the following frame, so it gives 11 and
    // 0. One step back returns to 10 and 2.
    Time().mSubFrameMax.SetValue("4");
    Time().mSubFrameStepping.SetValue("2");
    Time().SetFrameCurrent(10);
    Time().SetSubFrameCurrent(0);
    // Each row starts where the one before ended, so the order matters. The last two jump to the
    // ends of the scene, and both must also reset the subframe to 0.
    const struct {
        int id, frame, sub;
    } steps[] = {{5165, 10, 2}, {5165, 11, 0}, {5164, 10, 2}, {5167, 100, 0}, {5162, 0, 0}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.id);
        Command(play, wxEVT_BUTTON, s.id);
        EXPECT_EQ(Time().GetFrameCurrent(), s.frame);
        EXPECT_EQ(Time().GetSubFrameCurrent(), s.sub);
    }
}

TEST_F(TimelineTest, OutputModeAndSpinEditsAreUndoable) {
    PlayCtrl_cls* play = timeline->mPlay;
    play->mOutputMode->SetValue("Image");
    // Setting the text from code does not send the selection event, so it is sent by hand.
    Command(play, wxEVT_COMBOBOX, 5002);
    EXPECT_EQ(Time().mInterpolateComposite.GetInt(), 1);
    History().Undo();
    EXPECT_EQ(Time().mInterpolateComposite.GetInt(), 0);
    // The undo changes the time controller's value; the refresh then brings the combo box in line
    // with it, and the value 0 must read as "Data".
    timeline->OnRefresh("TIMELINE");
    EXPECT_EQ(play->mOutputMode->GetValue(), "Data");

    const int steps = History().GetCursor();
    // The control is given the value the controller already holds, so the event below reports an
    // edit that changes nothing. Without a comparison in the handler it would add an empty undo
    // step.
    play->mInterval->SetValue(Time().GetSubFrameMax());
    wxSpinEvent same(wxEVT_SPINCTRL, 5158);
    play->GetEventHandler()->ProcessEvent(same);
    EXPECT_EQ(History().GetCursor(), steps) << "the value it already shows records nothing";
}

TEST_F(TimelineTest, ChannelListShowsObjectsGroupsChannelsAndKeys) {
    DrawChannels();
    TimelineParam_cls* list = timeline->mChannels;
    for (const char* name : {"World", "Initial Light", "Box", "Camera"})
        EXPECT_GE(RowOf(name), 0) << name;
    // The list closes with a row of its own after the last object.
    EXPECT_EQ(list->mRowPaths.Last(), "End");
    EXPECT_EQ(RowOf("Box::Position"), -1) << "rows start closed";

    OpenRow("Box");
    OpenRow("Box::Position");
    // Tall enough that the channel rows are in view (rows out of view draw no keys).
    list->SetSize(list->GetSize().x, 400);
    KeyBoxX({0.2, 0.5});
    const wxImage image = DrawChannels();
    for (const char* path : {"Box::Position", "Box::RotationEuler", "Box::Scale", "Box::Position::x",
                             "Box::Position::y", "Box::Position::z"})
        EXPECT_GE(RowOf(path), 0) << path;
    // The index is looked up after the last draw, because adding or opening rows shifts it.
    const size_t row = static_cast<size_t>(RowOf("Box::Position::x"));
    // The channel's own key at 0 comes first.
    ASSERT_EQ(list->mKeyRects[row].size(), 3u);
    // The x where the time area of the rows begins. It is passed to TimeToX as the offset; the
    // ruler and the work-area strip pass 0 instead.
    const int sash = static_cast<int>(timeline->mSashX.GetInt());
    const int top = list->RowTop(static_cast<int>(row));
    const int rowH = timeline->GetRowHeight();
    // Starts at 1 to pass over the channel's own key at 0. The stored key indices tie each mark
    // back to its key in the channel, which is what a click on a mark needs.
    for (size_t k = 1; k < 3; ++k) {
        const double t = k == 1 ? 0.2 : 0.5;
        EXPECT_EQ(Centre(list->mKeyRects[row][k]).x, list->TimeToX(t, sash));
        EXPECT_EQ(list->mKeyIndices[row][k], static_cast<int>(k));
    }
    // A mark differs from the row's plain background beside it.
    const int markX = list->TimeToX(0.2, sash);
    // Time 0.35 lies midway between the keys at 0.2 and 0.5, so this pixel shows the bare row at
    // the same height as the mark.
    const int plainX = list->TimeToX(0.35, sash);
    const int y = top + rowH / 2;
    const wxColour plain(image.GetRed(plainX, y), image.GetGreen(plainX, y), image.GetBlue(plainX, y));
    // Counts over the seven pixels from -3 to 3 around the mark, so the check does not depend on
    // its exact shape; one pixel unlike the background is enough.
    int differing = 0;
    for (int dx = -3; dx <= 3; ++dx)
        differing += wxColour(image.GetRed(markX + dx, y), image.GetGreen(markX + dx, y),
                              image.GetBlue(markX + dx, y)) != plain;
    EXPECT_GT(differing, 0);

    // A click on a key mark selects that key.
    Mouse(list, wxEVT_LEFT_DOWN, Centre(list->mKeyRects[row][2]), true);
    Mouse(list, wxEVT_LEFT_UP, wxPoint(0, 0), false);
    EXPECT_FALSE(BoxX().GetKey(1).mSelected);
    EXPECT_TRUE(BoxX().GetKey(2).mSelected);
}

// The clock button of a channel row keys the channel in time (all channels of
// the linked group), and the key toggle inserts or deletes a key at the
// current frame; each click is one undo step.
TEST_F(TimelineTest, TimeButtonAndKeyToggleKeyAChannelAtTheCurrentFrame) {
    OpenRow("Box");
    OpenRow("Box::Position");
    TimelineParam_cls* list = timeline->mChannels;
    list->SetSize(list->GetSize().x, 400);
    ParamGroup& position = *gSceneObjCtrl->mRoot.FindByName("Box")->FindParamGroup("Position", "");
    // Draws before each click because the previous one may have changed the rows. An empty
    // rectangle is refused, since its centre would be a point outside the button. The assertions
    // leave the lambda alone, not the test.
    auto click = [&](TLRowButton column, const char* path) {
        DrawChannels();
        const int row = RowOf(path);
        ASSERT_GE(row, 0) << path;
        const wxRect& r = list->mButtons[column][static_cast<size_t>(row)];
        ASSERT_FALSE(r.IsEmpty()) << path;
        Mouse(list, wxEVT_LEFT_DOWN, Centre(r), true);
        Mouse(list, wxEVT_LEFT_UP, Centre(r), false);
    };
    // Counts the keys of each channel in the group, so that a click on one channel can be seen to
    // act on all of them.
    auto keyCounts = [&] {
        std::vector<int> n;
        for (Param& channel : position.mDims)
            n.push_back(channel.KeyCount());
        return n;
    };
    ASSERT_FALSE(BoxX().IsTimeDependent());
    // The key toggle of a channel that is not keyed in time does nothing.
    Time().SetFrameCurrent(30);
    // Stays the same over the click: a refused toggle must leave neither a key nor an undo step. A
    // constant channel still counts one key, hence 1 for each channel below.
    const int before = History().GetCursor();
    click(TLRowButton_KeyToggle, "Box::Position::x");
    EXPECT_EQ(keyCounts(), (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(History().GetCursor(), before);

    click(TLRowButton_Time, "Box::Position::x");
    for (Param& channel : position.mDims)
        EXPECT_TRUE(channel.IsTimeDependent()) << channel.GetName();
    History().Undo();
    for (Param& channel : position.mDims)
        EXPECT_FALSE(channel.IsTimeDependent()) << "one undo step for the group";
    // The toggles below need the channels keyed in time again, as the first click showed that they
    // do nothing otherwise.
    History().Redo();

    // Frame 30 is time 0.3. The value is read before the key exists, to show that inserting it
    // does not bend the channel there.
    const double valueBefore = BoxX().ValueAt(0.3);
    click(TLRowButton_KeyToggle, "Box::Position::x");
    EXPECT_EQ(keyCounts(), (std::vector<int>{2, 2, 2}));
    EXPECT_TRUE(BoxX().HasKeyAt(0.3));
    EXPECT_DOUBLE_EQ(BoxX().ValueAt(0.3), valueBefore) << "a new key holds the value there";
    // A second click takes the key away again; the key at 0 stays.
    click(TLRowButton_KeyToggle, "Box::Position::y");
    EXPECT_EQ(keyCounts(), (std::vector<int>{1, 1, 1}));
    // Brings back the keys at 0.3, so that each channel has two and the deletion at frame 0 can be
    // told apart from them.
    History().Undo();
    EXPECT_EQ(keyCounts(), (std::vector<int>{2, 2, 2}));
    Time().SetFrameCurrent(0);
    click(TLRowButton_KeyToggle, "Box::Position::x");
    EXPECT_EQ(keyCounts(), (std::vector<int>{1, 1, 1}));
    EXPECT_TRUE(BoxX().HasKeyAt(0.3)) << "only the key at the current frame goes";
    EXPECT_FALSE(BoxX().HasKeyAt(0.0));
}

// The list keeps its rows from paint to paint: whatever a row comes from,
// changed between two paints, shows in the next one.
TEST_F(TimelineTest, ChannelListRowsFollowChangesBetweenPaints) {
    TimelineParam_cls* list = timeline->mChannels;
    list->SetSize(list->GetSize().x, 400);
    // These pointers are held across all cases, which works because none of them deletes Box.
    SceneObj_cls* box = gSceneObjCtrl->mRoot.FindByName("Box");
    ASSERT_NE(box, nullptr);
    ParamGroup* position = box->FindParamGroup("Position", "");
    ASSERT_NE(position, nullptr);
    OpenRow("Box");
    // One change made between two paints, with the path to look for afterwards and whether it must
    // be listed. The changes capture the test's locals by reference and so must run inside the
    // test body.
    struct Case {
        const char* what;
        std::function<void()> change;
        const char* row;
        bool listed;
    };
    // The cases are cumulative and cannot be reordered freely. The shy group, for instance, is
    // hidden because mKilroy is still 1 from the first case, and the rename needs the object
    // inserted just before it. Closing Box comes last, as it takes Box::Position out of the list.
    const Case cases[] = {
        {"a shy object while shy rows hide",
         [&] {
             timeline->mKilroy.SetInt(1);
             box->mShy.SetValue("1");
         },
         "Box", false},
        {"the object no longer shy", [&] { box->mShy.SetValue("0"); }, "Box", true},
        {"a shy group", [&] { position->mShy.SetValue("1"); }, "Box::Position", false},
        {"the group no longer shy, shy rows shown",
         [&] {
             position->mShy.SetValue("0");
             timeline->mKilroy.SetInt(0);
         },
         "Box::Position", true},
        {"only rows keyed in time", [&] { timeline->mTimeDepend.SetInt(1); }, "Box", false},
        {"a channel keyed in time", [&] { BoxX().mTimeDepend.SetValue("1"); }, "Box", true},
        {"the channel constant again", [&] { BoxX().mTimeDepend.SetValue("0"); }, "Box", false},
        {"every row again", [&] { timeline->mTimeDepend.SetInt(0); }, "Box", true},
        {"only selected rows, none selected",
         [&] {
             gSceneObjCtrl->SelectObject(wxString(), false, false, false);
             timeline->mSelectOnly.SetInt(1);
         },
         "Box", false},
        {"the object selected", [&] { gSceneObjCtrl->SelectObject("Box", false, false, false); }, "Box",
         true},
        {"another object selected instead",
         [&] { gSceneObjCtrl->SelectObject("Camera", false, false, false); }, "Box", false},
        {"every row once more", [&] { timeline->mSelectOnly.SetInt(0); }, "Box", true},
        {"a new object",
         [&] {
             gSceneObjCtrl->mRoot.InsertChild(std::make_unique<DataObj>(&gSceneObjCtrl->mRoot, "Fresh"), 0);
         },
         "Fresh", true},
        {"the object renamed", [&] { gSceneObjCtrl->RenameObject("Fresh", "Renamed"); }, "Renamed", true},
        {"no row under the old name", [] {}, "Fresh", false},
        {"the open row closed", [&] { list->ToggleOpen("Box"); }, "Box::Position", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first draw lets the list settle on its rows before the change. Without it, rows kept
        // wrongly from an earlier paint could go unnoticed.
        DrawChannels();
        c.change();
        DrawChannels();
        const int row = RowOf(c.row);
        EXPECT_EQ(row >= 0, c.listed);
        // A row that is listed must also have been laid out, not merely named.
        if (row >= 0) {
            EXPECT_FALSE(list->mNameRects[static_cast<size_t>(row)].IsEmpty());
        }
    }
}

// The rows of the channel list point at the objects, groups and channels they
// show: an object deleted by the program's Delete while its channels are
// listed is laid out anew before the next paint draws a row, and its rows
// come back when the deletion is undone.
TEST_F(TimelineTest, ChannelRowsOfADeletedObjectAreLaidOutAgainBeforeTheirPaint) {
    TimelineParam_cls* list = timeline->mChannels;
    list->SetSize(list->GetSize().x, 400);
    OpenRow("Box");
    OpenRow("Box::Position");
    DrawChannels();
    ASSERT_GE(RowOf("Box::Position::x"), 0);

    // The deletion acts on the selection, so Box has to be selected first.
    gSceneObjCtrl->SelectObject("Box", false, false, false);
    gSceneObjCtrl->DeleteSelected();
    ASSERT_EQ(gSceneObjCtrl->mRoot.FindByName("Box"), nullptr);
    // Asks the window itself for a paint, besides the off-screen draw below, so that the ordinary
    // paint route also meets the deleted object.
    list->Refresh();
    list->Update();
    DrawChannels();
    EXPECT_EQ(RowOf("Box"), -1);
    EXPECT_EQ(RowOf("Box::Position::x"), -1);

    History().Undo();
    ASSERT_NE(gSceneObjCtrl->mRoot.FindByName("Box"), nullptr);
    DrawChannels();
    EXPECT_GE(RowOf("Box"), 0);
    // Only Box is opened again. Box::Position is not, and its channels must still appear, because
    // its open state outlasted the deletion.
    OpenRow("Box");
    DrawChannels();
    EXPECT_GE(RowOf("Box::Position::x"), 0) << "the object's own rows, open as they were";
    testutil::PumpEvents(20);
}

// A paint fetches the icons of the rows it draws, not of the rows out of
// sight; those keep their hit rectangles all the same.
TEST_F(TimelineTest, ChannelListFetchesIconsOfRowsInSightOnly) {
    TimelineParam_cls* list = timeline->mChannels;
    OpenRow("Box");
    OpenRow("Box::Position");
    list->SetSize(list->GetSize().x, timeline->GetRowHeight()); // the first row alone in sight
    DrawChannels();
    // Makes sure that most rows are out of sight; otherwise a short list would pass the count
    // below without showing anything.
    ASSERT_GT(list->mRowCount, 5);
    // Fetches are counted by the lines they print on standard output. Just one draw may stand
    // between the capture and its readback, as any other line printed there would be counted too.
    testing::internal::CaptureStdout();
    DrawChannels();
    const wxString out = testing::internal::GetCapturedStdout();
    EXPECT_LE(out.Freq('\n'), 2u) << out; // the first row's two buttons
    // This row is far below the single visible one, so it stands for the rows that get a hit
    // rectangle but no icon.
    const int z = RowOf("Box::Position::z");
    ASSERT_GE(z, 0);
    EXPECT_FALSE(list->mButtons[TLRowButton_KeyToggle][static_cast<size_t>(z)].IsEmpty());
}

TEST_F(TimelineTest, ClicksBelowTheLastRowAndOddFontSizesAreHarmless) {
    DrawChannels();
    TimelineParam_cls* list = timeline->mChannels;
    // A copy rather than a reference, so that it keeps the state from before the click.
    const wxArrayString open = list->mOpenRows;
    const auto selection = gSceneObjCtrl->GetSelection();
    // The index one past the last row gives the lower edge of the list; two pixels further down
    // there is no row.
    const int below = list->RowTop(list->mRowCount) + 2;
    Mouse(list, wxEVT_LEFT_DOWN, wxPoint(20, below), true);
    Mouse(list, wxEVT_LEFT_UP, wxPoint(20, below), false);
    EXPECT_EQ(list->mOpenRows, open);
    EXPECT_EQ(gSceneObjCtrl->GetSelection(), selection);
    EXPECT_EQ(list->RowAt(below), -1);
    EXPECT_EQ(list->RowAt(-5), -1);

    // The setting stores whatever text it is given, and the index is limited when read: 99 comes
    // down to 6, -4 comes up to 0, text that is not a number gives 0, and 3 is in range and passes
    // unchanged.
    const struct {
        const char* text;
        int index;
    } fonts[] = {{"99", 6}, {"-4", 0}, {"abc", 0}, {"3", 3}};
    for (const auto& f : fonts) {
        SCOPED_TRACE(f.text);
        timeline->mFontSize.SetValue(f.text);
        EXPECT_EQ(timeline->GetFontIndex(), f.index);
        EXPECT_GT(timeline->GetRowHeight(), 0);
        DrawChannels();
    }
    // At either end of the range a further step must leave the setting itself unchanged, not just
    // the index read from it.
    timeline->mFontSize.SetValue("6");
    timeline->ChangeFontSize(1);
    EXPECT_EQ(timeline->mFontSize.GetInt(), 6);
    timeline->mFontSize.SetValue("0");
    timeline->ChangeFontSize(-1);
    EXPECT_EQ(timeline->mFontSize.GetInt(), 0);
}

TEST_F(TimelineTest, CopyPasteAndDeleteSelectedKeysFromThePanelMenu) {
    KeyBoxX({0.2, 0.3}); // after the channel's own key at 0
    DeselectKeysExceptPath(wxString());
    // Selects the keys by index, 1 at time 0.2 and then 2 at 0.3. The second call must add to the
    // selection rather than replace it, since the paste below brings two keys.
    SelectKeyByPath("Box::Position::x", 1, true, false, 1e-6);
    SelectKeyByPath("Box::Position::x", 2, true, true, 1e-6);
    Command(timeline, wxEVT_MENU, 6094);
    wxString text;
    // Reads the text from the system clipboard, which has to be opened first and closed again
    // before the paste command needs it.
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTextDataObject data;
    EXPECT_TRUE(wxTheClipboard->GetData(data));
    wxTheClipboard->Close();
    text = data.GetText();
    // The header carries the time of the earliest copied key. Pasting places the keys relative to
    // it: at frame 50 the key from 0.2 goes to 0.5, and the one from 0.3 goes to 0.5 + 0.1 = 0.6.
    EXPECT_TRUE(text.StartsWith("CopySelectedKeys::Offset::0.2\n")) << text;

    Time().SetFrameCurrent(50);
    Command(timeline, wxEVT_MENU, 6095);
    std::vector<double> times = BoxXTimes();
    // Three keys and two pasted ones. The pasted times are later than the others, so they stand at
    // the indices 3 and 4.
    ASSERT_EQ(times.size(), 5u);
    EXPECT_NEAR(times[3], 0.5, 1e-9);
    EXPECT_NEAR(times[4], 0.6, 1e-9);
    EXPECT_FALSE(BoxX().GetKey(1).mSelected) << "the channel's earlier selection is dropped";
    EXPECT_TRUE(BoxX().GetKey(4).mSelected);
    History().Undo();
    EXPECT_EQ(BoxXTimes().size(), 3u) << "one undo step takes the whole paste back";

    DeselectKeysExceptPath(wxString());
    SelectKeyByPath("Box::Position::x", 1, true, false, 1e-6);
    // Deletes the selected key at 0.2, which leaves those at 0 and 0.3.
    Command(timeline, wxEVT_MENU, 6030);
    times = BoxXTimes();
    ASSERT_EQ(times.size(), 2u);
    EXPECT_NEAR(times[1], 0.3, 1e-9);
    History().Undo();
    EXPECT_EQ(BoxXTimes().size(), 3u);

    // A text without the header pastes nothing and records nothing.
    const int steps = History().GetCursor();
    EXPECT_FALSE(Timeline_cls::PasteKeyText("CopyParamGroup::Box::Position\ndim::0\n0.9::0::1::1::1\nend\n"));
    EXPECT_EQ(History().GetCursor(), steps);
}

// A visible range without a span (the scene shortened under its start, or
// both ends on one frame) maps no time: the work-area strip shows no marker
// or handle and neither it nor the ruler moves the frame when dragged or
// clicked. With a span again the same drag moves the frame.
TEST_F(TimelineTest, AnEmptyVisibleRangeShowsNoMarkerAndTakesNoDrag) {
    // Sends input through the window system instead of handing events to the strip. Positions are
    // therefore screen coordinates, and the event loop has to run before an effect can be seen.
    testutil::UserHands hands;
    TimelineWA_cls* strip = timeline->mWorkArea;
    TimelineTics_cls* ruler = timeline->mRuler;
    // Set once, before the loop. The case that moves the frame has to stay last, because the
    // others expect to find it at 40.
    Time().mFrameCurrent.SetValue("40");
    const struct {
        const char* name;
        int aaMin, aaMax;
        bool moves;
    } cases[] = {
        {"start and end on one frame", 50, 50, false},
        {"end before start", 60, 30, false},
        {"a span again", 0, 100, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        timeline->mAAMin.SetInt(c.aaMin);
        timeline->mAAMax.SetInt(c.aaMax);
        timeline->OnRefresh("ALL");
        testutil::PumpEvents(40);
        const wxImage image = DrawStrip(strip);
        EXPECT_EQ(strip->mSliderRect.IsEmpty(), !c.moves);
        EXPECT_EQ(strip->mStartRect.IsEmpty(), !c.moves);
        // Searches the whole strip for pure red, the colour of the current-time line. The check
        // for its absence works as long as nothing else in the strip is drawn in that colour.
        bool red = false;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                red = red ||
                      (image.GetRed(x, y) == 255 && image.GetGreen(x, y) == 0 && image.GetBlue(x, y) == 0);
        EXPECT_EQ(red, c.moves) << "the current-time line";

        const int steps = History().GetCursor();
        // Pressed where the marker stands on a usable strip, dragged 40 pixels on.
        const wxPoint from = strip->ClientToScreen(c.moves ? Centre(strip->mSliderRect)
                                                           : wxPoint(strip->GetClientSize().x / 2, 12));
        hands.sim.MouseMove(from);
        testutil::PumpEvents(20);
        hands.sim.MouseDown();
        testutil::PumpEvents(20);
        hands.sim.MouseMove(from + wxPoint(40, 0));
        testutil::PumpEvents(20);
        hands.sim.MouseUp();
        // Waits until the drag has ended and the mouse capture is released; a drag still open
        // would swallow the clicks that follow.
        ASSERT_TRUE(testutil::PumpUntil([&] { return timeline->mDragKind == 0 && !strip->HasCapture(); }));
        EXPECT_EQ(Time().GetFrameCurrent() != 40, c.moves);
        EXPECT_EQ(History().GetCursor() != steps, c.moves);
        if (c.moves) continue;
        hands.ClickAt(ruler->ClientToScreen(wxPoint(ruler->GetClientSize().x / 3, 8)));
        EXPECT_EQ(Time().GetFrameCurrent(), 40) << "a click in the ruler";
        EXPECT_EQ(History().GetCursor(), steps);
    }
}

// A channel list scrolled to its last row, then made taller: it shows no
// gap under the last row (all rows from the top when they all fit), and the
// wheel still scrolls what does not fit.
TEST_F(TimelineTest, AChannelListMadeTallerKeepsItsRowsInReach) {
    testutil::UserHands hands;
    TimelineParam_cls* list = timeline->mChannels;
    OpenRow("Box");
    OpenRow("Box::Position");
    const int rowH = timeline->GetRowHeight();
    const int rows = list->mRowCount;
    ASSERT_GT(rows, 5);
    const int width = list->GetSize().x;
    // The first height has room for more than the whole list, so the offset must return to 0. The
    // second is two rows short, so the list must stay scrolled, but with its end at the bottom
    // edge.
    const struct {
        const char* name;
        int rowsInSight;
    } cases[] = {{"every row fits", rows + 3}, {"still two rows short", rows - 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two rows in sight leave most of the list hidden, so that each case can begin from a list
        // scrolled to its end.
        list->SetSize(width, 2 * rowH);
        list->Refresh();
        testutil::PumpEvents(40);
        const wxPoint centre = list->ClientToScreen(wxPoint(width / 2, rowH));
        ASSERT_TRUE(hands.Wheel(centre, rows)) << "no X test extension";
        // The list's content ends a little below its last row.
        const int content = list->mContentH;
        ASSERT_GE(content, rows * rowH);
        // The offset is 0 at the top and negative when scrolled, and its lowest value is the
        // height in sight minus the content. With rows of 20 pixels and a content of 210 that is
        // 40 - 210 = -170. Both sides are whole numbers, so the exact comparison of floats holds.
        ASSERT_TRUE(testutil::PumpUntil([&] {
            return list->mOffset == static_cast<float>(2 * rowH - content);
        })) << "the wheel took the list to its end: offset "
            << list->mOffset;
        list->SetSize(width, c.rowsInSight * rowH);
        list->Refresh();
        testutil::PumpEvents(40);
        DrawChannels();
        // With the same numbers and ten rows, a height of 13 rows gives 260 - 210 = 50, which is
        // cut to 0, and 8 rows give 160 - 210 = -50.
        const float lowest = static_cast<float>(std::min(0, c.rowsInSight * rowH - content));
        EXPECT_EQ(list->mOffset, lowest) << "the end of the list at the bottom, no gap under it";
        // The integer division drops the small margin under the last row: 210 / 20 - 1 = 9, the
        // index of the last of ten rows. This needs a margin smaller than one row.
        EXPECT_LE(list->RowTop(content / rowH - 1) + rowH, list->GetClientSize().y)
            << "the last row in sight";
        // Towards the first row again with the wheel.
        ASSERT_TRUE(hands.Wheel(list->ClientToScreen(wxPoint(width / 2, rowH)), -rows));
        EXPECT_TRUE(testutil::PumpUntil([&] { return list->mOffset == 0.0f; }));
        DrawChannels();
        EXPECT_EQ(list->RowAt(0), 0);
    }
}

TEST_F(TimelineTest, ParticleLoadStateMarksReadPendingAndMissingSteps) {
    auto object = std::make_unique<DataObj>(&gSceneObjCtrl->mRoot, "Particles");
    // Taken before the object is moved into the scene. Moving the unique_ptr passes on ownership
    // but leaves the object at its address, so the reference stays valid.
    ParticleSequence_cls& seq = object->sequence;
    gSceneObjCtrl->mRoot.InsertChild(std::move(object), 0); // the first row, in view
    // The sequence is staged by hand with six records and no files, so the load states are exactly
    // those set here and no reading thread is needed.
    seq.isSequence = true;
    seq.FileSequence_cls::mFileCount = 6;
    seq.snaps.resize(6);
    // Steps 0 and 1 read (0 with its links to 1 done), 2 pending, 3 missing.
    seq.GetSnap(0)->PublishLoaded();
    static_cast<ParticleSnap_cls*>(seq.snaps[0].get())->linksToNextDone = 1;
    seq.GetSnap(1)->PublishLoaded();
    seq.GetSnap(2)->readRequested = 1;
    // A range of ten frames makes each step wide enough for a pixel at its middle to belong
    // clearly to that step.
    timeline->mAAMin.SetInt(0);
    timeline->mAAMax.SetInt(10);

    const wxImage image = DrawChannels();
    seq.snaps[2]->readRequested = 0; // no read will come; the record may go
    TimelineParam_cls* list = timeline->mChannels;
    const int row = RowOf("Particles");
    ASSERT_GE(row, 0);
    const int sash = static_cast<int>(timeline->mSashX.GetInt());
    // The load state is sampled two pixels above the lower edge of the object's row.
    const int y = list->RowTop(row) + timeline->GetRowHeight() - 2;
    // Samples midway between the start of a step and the start of the next, so step 2 is read
    // between the times 0.02 and 0.03, clear of both borders.
    const auto colourAt = [&](int frame) {
        const int x = (list->TimeToX(frame / 100.0, sash) + list->TimeToX((frame + 1) / 100.0, sash)) / 2;
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };
    EXPECT_EQ(colourAt(0), wxColour(255, 255, 0)) << "read, links complete";
    EXPECT_EQ(colourAt(1), wxColour(0, 255, 255)) << "read";
    const wxColour pending = colourAt(2), missing = colourAt(3);
    // Red is ruled out as well, so that neither step can be taken for the current-time line or
    // some other mark.
    for (const wxColour& c : {pending, missing}) {
        EXPECT_NE(c, wxColour(255, 255, 0));
        EXPECT_NE(c, wxColour(0, 255, 255));
        EXPECT_NE(c, wxColour(255, 0, 0));
    }
    EXPECT_EQ(pending, missing) << "a step not yet read shows the row's background";
}

} // namespace
