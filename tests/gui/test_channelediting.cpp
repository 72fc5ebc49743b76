// Editing in the timeline's channel list and the key dialogs, driven by real
// pointer moves, clicks and key presses in the real main window.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/splitter.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "common/mainwindowfixture.h"
#include "common/guitestutil.h"
#include "common/modalhands.h"
#include "common/userhands.h"
#include "common/usermessages.h"
#include "core/clsundohistory.h"
#include "filter/clsfilterctrl.h"
#include "misc/clsframemain.h"
#include "param/clsattribute.h"
#include "param/clsparam.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "panel/clssplittablewindow.h"
#include "timeline/clsparamdialog.h"
#include "timeline/clstimeline.h"
#include "timeline/clstimelineparam.h"

namespace {

// A copy of the key fields that edits and undo must preserve. The comparison is exact, with no
// tolerance, so an undo has to bring back the very same numbers. Selection is left out, so
// selecting a key does not count as a change.
struct KeyState {
    double time;
    double value;
    int type;
    double ease;
    bool operator==(const KeyState& o) const {
        return time == o.time && value == o.value && type == o.type && ease == o.ease;
    }
};

// Keeps the channel's own key order, so comparing two snapshots also notices keys that have
// changed places.
std::vector<KeyState> KeysOf(const Param& channel) {
    std::vector<KeyState> out;
    for (const Key& k : channel.GetKeys())
        out.push_back({k.mTime, k.mValue, k.mType, k.mEase});
    return out;
}

// Cancels any modal dialog a test does not expect, so that a gesture taken
// for another (a double click) fails the test instead of hanging it.
class UnexpectedDialogs : public wxModalDialogHook {
public:
    // The hook works from construction to destruction. As a member of the fixture it is already in
    // force while SetUp starts the main window.
    UnexpectedDialogs() { Register(); }
    ~UnexpectedDialogs() override { Unregister(); }
    int Enter(wxDialog*) override {
        // wxID_NONE lets the dialog open as usual. Any other result keeps it from being shown and
        // becomes what ShowModal returns, so the caller sees a cancel.
        if (expected) return wxID_NONE;
        ++unexpected;
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
    // Stays true until it is set back, so a test that sets it early gets no check on later
    // dialogs. It has to be set before the gesture that opens the dialog.
    bool expected = false;
    int unexpected = 0;
};

// Runs the real main window and turns channel paths into places to click. A test keys its channels
// with KeyChannel, unfolds rows with Open, and gets screen points from KeyPoint, ButtonPoint or
// TimePoint, which hands then clicks or drags. Those points come from tables that the list fills
// when it draws, so Paint has to run after a change of rows or keys and before the next point is
// asked for. Results are read from the channels and from the undo history.
class ChannelEditTest : public testutil::MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        StartFrame();
        timeline = FindPanel<Timeline_cls>("TIMELINE");
        ASSERT_NE(timeline, nullptr);
        list = timeline->mChannels;
        // Room for the rows: the 3D view above the timeline gives way.
        MoveSash(timeline->GetParentSplitter(), 1, 60);
        frame->Raise();
        // The new sash position reaches the list only once layout events have run, so the wait is
        // for the height itself. Without it rows could lie outside the visible area and the clicks
        // would miss them.
        ASSERT_TRUE(testutil::PumpUntil([this] { return list->GetClientSize().y > 300; }))
            << list->GetClientSize().y;
        // With 100 frames, frame n lies at time n / 100: frame 40 is 0.4. The helpers and the
        // expected times in the tests rely on this.
        Time().SetFrameMax(100);
        // Comes last, so that a test starts with an empty history and its cursor at 0.
        History().Clear();
    }
    void TearDown() override {
        EXPECT_EQ(dialogs.unexpected, 0) << "a gesture opened a dialog";
        MainWindowFixture::TearDown();
    }
    static TimeCtrl& Time() { return *gTimeCtrl; }
    static UndoHistory_cls& History() { return *gUndoHistory; }
    // Gives the live channel inside the group, not a copy. For "Position" the dimensions 0, 1 and
    // 2 are x, y and z.
    static Param& Channel(const wxString& object, const char* group, int dim) {
        return Object(object)->FindParamGroup(group, "")->mDims[static_cast<size_t>(dim)];
    }
    // Keys the channel at the frames (and nothing else); the path is the
    // channel's path under its object.
    static void KeyChannel(Param& channel, const wxString& path, std::vector<std::pair<int, double>> keys) {
        // The insert and delete calls take this command path, built from the owner kind and the
        // row path, and not the row path itself.
        const wxString command = KeyCommandPath(KeyOwner::SceneObject, path);
        channel.mTimeDepend.SetValue("1");
        for (auto [frame, value] : keys)
            channel.InsertKey(value, frame / 100.0, command, 1, 1, true);
        // The channel's first key stays from construction: drop it unless keyed.
        while (channel.KeyCount() > static_cast<int>(keys.size()))
            for (int i = 0; i < channel.KeyCount(); ++i) {
                // A key is wanted when its time matches one of the requested frames; SameTime
                // makes the comparison, so rounding in frame / 100.0 is left to the channel's own
                // rule.
                bool wanted = false;
                for (auto [frame, value] : keys)
                    wanted |= Param::SameTime(channel.GetKey(i).mTime, frame / 100.0);
                if (!wanted) {
                    channel.DeleteKeyAt(channel.GetKey(i).mTime, command, true);
                    // Deleting a key shifts the indices behind it, so the scan starts again from
                    // the first key as long as there are too many.
                    break;
                }
            }
        // The keys just made are preparation; with the history empty, the first undo in a test
        // reaches the gesture under test.
        History().Clear();
    }
    // Fills the list's tables as its paint does, and shows it.
    void Paint() {
        list->Refresh(false);
        list->Update();
        const wxSize size = list->GetClientSize();
        // At least one pixel each way, because a bitmap of zero size is not valid and could not be
        // drawn into.
        wxBitmap bitmap(std::max(1, size.x), std::max(1, size.y));
        wxMemoryDC dc(bitmap);
        // Drawing into a bitmap fills the tables here and now, whether or not the window system
        // has delivered a paint event.
        list->Draw(dc);
        dc.SelectObject(wxNullBitmap);
        testutil::PumpEvents(20);
    }
    void Open(std::initializer_list<const char*> paths) {
        // ToggleOpen would close a row that is already open, so only closed ones are toggled. This
        // lets a test with several cases call Open in each of them.
        for (const char* p : paths)
            if (!list->IsOpen(p)) list->ToggleOpen(p);
        Paint();
    }
    // Looks the path up among the rows of the last paint; -1 means that the row is not there, for
    // instance because its parent is closed.
    int Row(const wxString& path) {
        const int i = list->mRowPaths.Index(path);
        return i == wxNOT_FOUND ? -1 : i;
    }
    // Screen point of key k (by index in the channel) on a row.
    wxPoint KeyPoint(const wxString& path, int key) {
        const int row = Row(path);
        EXPECT_GE(row, 0) << path;
        if (row < 0) return wxPoint();
        // For a row, the key indices and the key rectangles run in parallel: the rectangle at
        // position i belongs to the channel's key indices[i]. The position itself is not the key's
        // index.
        const auto& indices = list->mKeyIndices[static_cast<size_t>(row)];
        for (size_t i = 0; i < indices.size(); ++i)
            if (indices[i] == key)
                return list->ClientToScreen(Centre(list->mKeyRects[static_cast<size_t>(row)][i]));
        // Records the failure but returns a point all the same, so the test goes on and the
        // message names the key and the row.
        ADD_FAILURE() << "no key " << key << " drawn on " << path;
        return wxPoint();
    }
    // The column is one of the TLRowButton values; the buttons are stored by column first and row
    // second.
    wxPoint ButtonPoint(const wxString& path, int column) {
        const int row = Row(path);
        EXPECT_GE(row, 0) << path;
        if (row < 0) return wxPoint();
        return list->ClientToScreen(Centre(list->mButtons[column][static_cast<size_t>(row)]));
    }
    wxPoint TimePoint(const wxString& path, int frameNumber) {
        const int row = Row(path);
        const int sash = static_cast<int>(timeline->mSashX.GetInt());
        // Lies three pixels below the row's top. Callers add an offset when they need another
        // height in the row.
        return list->ClientToScreen(wxPoint(list->TimeToX(frameNumber / 100.0, sash), list->RowTop(row) + 3));
    }
    static wxPoint Centre(const wxRect& r) { return wxPoint(r.x + r.width / 2, r.y + r.height / 2); }
    void DoubleClickAt(const wxPoint& p) {
        hands.sim.MouseMove(p);
        // Lets the move arrive before the double click, so that the list already knows where the
        // pointer is.
        testutil::PumpEvents(20);
        hands.sim.MouseDblClick();
    }
    void DragFromTo(const wxPoint& a, const wxPoint& b, int modifierKey = 0) {
        hands.DragFromTo(a, b, 4, modifierKey);
    }
    void ClickWith(const wxPoint& p, int modifierKey) {
        // The modifier goes down before the press and comes up after it, so the whole click
        // carries it. A value of 0 means a plain click.
        if (modifierKey) hands.sim.KeyDown(modifierKey);
        hands.ClickAt(p);
        if (modifierKey) hands.sim.KeyUp(modifierKey);
        testutil::PumpEvents(20);
    }
    // Types into a dialog row's field.
    void TypeInto(MultiInputPanel_cls* panel, const ConfItem& item, const char* text) {
        wxTextCtrl* field = testutil::UserHands::TextAt(panel, item);
        ASSERT_NE(field, nullptr);
        hands.ClickIntoField(field);
        // A fatal failure inside the click helper only leaves that helper, so it has to be asked
        // for here, or the text would be typed into whatever has the focus.
        if (HasFatalFailure()) return;
        hands.Type(text);
        ASSERT_TRUE(testutil::UserHands::Shows(field, text)) << "typed characters did not arrive";
    }
    void Press(wxDialog* dialog, int id) {
        // Finds the button by its id, such as wxID_OK, so the label does not matter, and then uses
        // a real click.
        auto* button = dynamic_cast<wxButton*>(dialog->FindWindow(id));
        ASSERT_NE(button, nullptr);
        hands.Click(button);
    }

    Timeline_cls* timeline = nullptr;
    TimelineParam_cls* list = nullptr;
    testutil::UserHands hands;
    UnexpectedDialogs dialogs;
};

const char* const kBoxX = "Box::Position::x";

TEST_F(ChannelEditTest, DoubleClickOnAKeyEditsItInTheKeyDialog) {
    // The expected times follow from the scene's 100 frames: a typed 250 is held at frame 100,
    // time 1.0, and -5 at frame 0, time 0.0. The cancelled case expects the key where it was, at
    // 0.1 with value 1.
    const struct {
        const char* name;
        const char* frame;
        const char* value;
        bool ok;
        double time; // where the key ends up
        double endValue;
    } cases[] = {
        {"typed frame and value move the key", "20", "3", true, 0.2, 3.0},
        {"cancel changes nothing", "20", "3", false, 0.1, 1.0},
        {"a frame past the scene's end keeps the key at the end", "250", "3", true, 1.0, 3.0},
        {"a negative frame keeps the key at the start", "-5", "1", true, 0.0, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Param& x = Channel("Box", "Position", 0);
        x.SetKeys({});
        KeyChannel(x, kBoxX, {{10, 1.0}, {40, 4.0}, {70, 7.0}});
        Open({"Box", "Box::Position"});
        const std::vector<KeyState> before = KeysOf(x);
        const int steps = History().GetCursor();
        dialogs.expected = true;
        // Has to exist before the double click, since the dialog is modal and the hands must be
        // ready to fill it in while it is open.
        testutil::ModalHands modal([&](wxDialog* dialog) {
            MultiInputPanel_cls* panel = gParamDialog->GetPanel();
            ASSERT_NE(panel, nullptr);
            // The dialog must open on the key that was hit: key 0 lies at time 0.1, which is frame
            // 10.
            EXPECT_EQ(gParamDialog->mFrame.GetInt(), 10);
            TypeInto(panel, gParamDialog->mFrame, c.frame);
            TypeInto(panel, gParamDialog->mValue, c.value);
            Press(dialog, c.ok ? wxID_OK : wxID_CANCEL);
        });
        DoubleClickAt(KeyPoint(kBoxX, 0));
        ASSERT_TRUE(testutil::PumpUntil([&] { return modal.closed == 1; }));
        EXPECT_FALSE(modal.leftOpen);
        const int k = x.FindKeyAt(c.time);
        ASSERT_GE(k, 0);
        EXPECT_DOUBLE_EQ(x.GetKey(k).mValue, c.endValue);
        // Still three keys: the edited key was moved, not copied to the new frame.
        EXPECT_EQ(x.KeyCount(), 3);
        // A cancelled dialog must leave no undo step either. The case ends here because there is
        // nothing to undo.
        if (!c.ok) {
            EXPECT_EQ(KeysOf(x), before);
            EXPECT_EQ(History().GetCursor(), steps);
            continue;
        }
        const std::vector<KeyState> after = KeysOf(x);
        // A single undo has to restore both frame and value, so the dialog's two changes form one
        // step.
        History().Undo();
        EXPECT_EQ(KeysOf(x), before);
        History().Redo();
        EXPECT_EQ(KeysOf(x), after);
    }
}

TEST_F(ChannelEditTest, GroupDialogOnAWideLinkedGroupChangesEveryChannel) {
    SceneObj_cls* box = Object("Box");
    const wxArrayString dims = [] {
        wxArrayString a;
        for (const char* n : {"a", "b", "c", "d", "e"})
            a.Add(n);
        return a;
    }();
    auto attribute = std::make_unique<Attribute_cls>("Wide_cls", "Wide");
    attribute->AddParamGroup(std::make_unique<ParamGroup>("Spread", dims), 0, 0, 0);
    // Taken before the attribute is moved into the box. Moving the owning pointer does not move
    // the group, so the address stays good.
    ParamGroup* group = attribute->mGroups.back().get();
    box->AttachAttribute(std::move(attribute));
    group->mLinked.SetValue("1");
    // Channel i gets 1 + i at frame 30 and 10 + i at frame 50, so each channel has its own values
    // and a mix-up between them would show.
    for (size_t i = 0; i < group->mDims.size(); ++i) {
        Param& dim = group->mDims[i];
        dim.SetKeys({});
        KeyChannel(dim, "Box::Wide::Spread::" + dim.GetName(), {{30, 1.0 + i}, {50, 10.0 + i}});
    }
    Open({"Box", "Box::Wide", "Box::Wide::Spread"});
    std::vector<std::vector<KeyState>> before;
    for (const Param& dim : group->mDims)
        before.push_back(KeysOf(dim));

    dialogs.expected = true;
    testutil::ModalHands modal([&](wxDialog* dialog) {
        MultiInputPanel_cls* panel = gParamGroupDialog->GetPanel();
        ASSERT_NE(panel, nullptr);
        // Index 4 is the fifth channel, beyond the three of an ordinary position group.
        ASSERT_NE(gParamGroupDialog->GetValueItem(4), nullptr) << "every channel has a value row";
        TypeInto(panel, gParamGroupDialog->mFrame, "60");
        TypeInto(panel, *gParamGroupDialog->GetValueItem(4), "99");
        Press(dialog, wxID_OK);
    });
    // Key 1 is the one at frame 50. The double click hits only channel e, yet the frame typed
    // applies to the whole linked group.
    DoubleClickAt(KeyPoint("Box::Wide::Spread::e", 1));
    ASSERT_TRUE(testutil::PumpUntil([&] { return modal.closed == 1; }));
    for (size_t i = 0; i < group->mDims.size(); ++i) {
        SCOPED_TRACE(i);
        const Param& dim = group->mDims[i];
        const int k = dim.FindKeyAt(0.6);
        ASSERT_GE(k, 0) << "each channel's key moves to frame 60";
        // Only the channel whose row was filled in takes 99; the others carry their own value
        // along, so channel 2 still has 12 at frame 60.
        EXPECT_DOUBLE_EQ(dim.GetKey(k).mValue, i == 4 ? 99.0 : 10.0 + i);
        // Nothing may remain at frame 50, or the key would have been copied instead of moved.
        EXPECT_LT(dim.FindKeyAt(0.5), 0);
    }
    // One undo has to bring back the keys of all five channels.
    History().Undo();
    for (size_t i = 0; i < group->mDims.size(); ++i)
        EXPECT_EQ(KeysOf(group->mDims[i]), before[i]) << i;
}

// The dialog edits the channel of the row's owner, whatever the names say.
TEST_F(ChannelEditTest, KeyDialogEditsTheOwnerOfTheRow) {
    const struct {
        const char* name;
        bool filter;
    } cases[] = {{"an object named like the filter header", false}, {"a scene filter", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Param* channel = nullptr;
        wxString path;
        if (c.filter) {
            ASSERT_TRUE(gFilterCtrl->NewFilter("Blur_cls", "Blur"));
            // The row path starts with the header's text, while the key commands below name the
            // owner as "FilterCtrl". The dialog has to get from one to the other.
            path = "Scene Filter::Blur::Width::W";
            channel = gFilterCtrl->FindParam("Blur::Width::W");
            ASSERT_NE(channel, nullptr);
            channel->SetKeys({});
            channel->mTimeDepend.SetValue("1");
            // Times 0.1 and 0.4 are frames 10 and 40, the same places as in the object case, so
            // the checks at the end serve both.
            channel->InsertKey(0.5, 0.1, "FilterCtrl::Blur::Width::W", 1, 1, true);
            channel->InsertKey(0.7, 0.4, "FilterCtrl::Blur::Width::W", 1, 1, true);
            Open({"Scene Filter", "Scene Filter::Blur", "Scene Filter::Blur::Width"});
        } else {
            // The object's row paths now begin with the same text as the filter header's. The name
            // is not changed back, so the filter case runs with such an object still in the scene.
            gSceneObjCtrl->RenameObject("Box", "Scene Filter");
            path = "Scene Filter::Position::x";
            channel = &Channel("Scene Filter", "Position", 0);
            channel->SetKeys({});
            KeyChannel(*channel, path, {{10, 1.0}, {40, 4.0}});
            Open({"Scene Filter", "Scene Filter::Position"});
        }
        // Drops the steps made while preparing, so that the single undo below takes back the
        // dialog's edit.
        History().Clear();
        dialogs.expected = true;
        testutil::ModalHands modal([&](wxDialog* dialog) {
            // A linked group of one channel takes the group dialog.
            if (gParamDialog->GetPanel())
                TypeInto(gParamDialog->GetPanel(), gParamDialog->mFrame, "25");
            else
                TypeInto(gParamGroupDialog->GetPanel(), gParamGroupDialog->mFrame, "25");
            Press(dialog, wxID_OK);
        });
        DoubleClickAt(KeyPoint(path, 0));
        ASSERT_TRUE(testutil::PumpUntil([&] { return modal.closed == 1; }));
        // Frame 25 is time 0.25. The key must have left 0.1 on this very channel, which shows that
        // the edit went to the right owner.
        EXPECT_GE(channel->FindKeyAt(0.25), 0);
        EXPECT_LT(channel->FindKeyAt(0.1), 0);
        History().Undo();
        EXPECT_GE(channel->FindKeyAt(0.1), 0);
        // Removes the filter while the fixture is still up; the object case has none to remove.
        if (c.filter) gFilterCtrl->Clear();
    }
}

TEST_F(ChannelEditTest, ClicksSelectKeysAndSetTheirType) {
    Param& x = Channel("Box", "Position", 0);
    Param& y = Channel("Box", "Position", 1);
    x.SetKeys({});
    y.SetKeys({});
    KeyChannel(x, kBoxX, {{10, 1.0}, {40, 4.0}, {70, 7.0}});
    KeyChannel(y, "Box::Position::y", {{20, 2.0}, {60, 6.0}});
    Open({"Box", "Box::Position"});
    // Flattens both channels into one list: the first three entries are the keys of x at frames
    // 10, 40 and 70, the last two those of y at 20 and 60.
    const auto selected = [&] {
        std::vector<int> out;
        for (const Param* p : {&x, &y})
            for (const Key& k : p->GetKeys())
                out.push_back(k.mSelected ? 1 : 0);
        return out;
    };
    hands.ClickAt(KeyPoint(kBoxX, 1));
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 0, 0, 0}));
    ClickWith(KeyPoint("Box::Position::y", 0), WXK_SHIFT);
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 0, 1, 0})) << "Shift adds";
    // Shift only adds to the selection; the key's type must stay as it was.
    EXPECT_EQ(y.GetKey(0).mType, KeyType_Linear);
    hands.ClickAt(KeyPoint(kBoxX, 2));
    EXPECT_EQ(selected(), (std::vector<int>{0, 0, 1, 0, 0})) << "a click selects one key alone";
    ClickWith(KeyPoint(kBoxX, 2), WXK_CONTROL);
    EXPECT_EQ(x.GetKey(2).mType, KeyType_Hermite) << "Ctrl toggles Hermite";
    // A press in an empty part of a key area drags a band that adds keys.
    Paint();
    // The band starts just under the top of row x at frame 5 and ends in row y at frame 65. It
    // covers 10 and 40 of x and 20 and 60 of y, but stops short of the key at 70, which was the
    // selected one until the press.
    const wxPoint from = TimePoint(kBoxX, 5) - wxPoint(0, 2);
    const wxPoint to = TimePoint("Box::Position::y", 65) + wxPoint(0, 8);
    DragFromTo(from, to);
    EXPECT_EQ(selected(), (std::vector<int>{1, 1, 0, 1, 1})) << "the press cleared, the band added";
    // A click in an empty part clears every key selection.
    hands.ClickAt(TimePoint(kBoxX, 90) + wxPoint(0, 4));
    EXPECT_EQ(selected(), (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST_F(ChannelEditTest, DraggingSelectedKeysMovesThemAsOneUndoStep) {
    // The keys at 40 and 70 are selected, the one at 10 is not and stays at 0.1. Going to 50
    // shifts both by ten frames. Going far past the end, the shift stops at thirty, where 70
    // reaches 100, so 40 lands on 70 and the distance between the two is kept.
    const struct {
        const char* name;
        int toFrame; // where the pointer goes from frame 40
        std::vector<double> times;
    } cases[] = {
        {"ten frames later, on whole frames", 50, {0.1, 0.5, 0.8}},
        {"past the scene's end the last key stops at it", 200, {0.1, 0.7, 1.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Param& x = Channel("Box", "Position", 0);
        x.SetKeys({});
        KeyChannel(x, kBoxX, {{10, 1.0}, {40, 4.0}, {70, 7.0}});
        Open({"Box", "Box::Position"});
        const std::vector<KeyState> before = KeysOf(x);
        // A press away from the last case's, so that no two make a double click.
        hands.ClickAt(TimePoint("Box::Position::z", 90) + wxPoint(0, 4));
        hands.ClickAt(KeyPoint(kBoxX, 1));
        ClickWith(KeyPoint(kBoxX, 2), WXK_SHIFT);
        // Selecting has changed the list, so the tables are filled again before the drag's start
        // is read from them.
        Paint();
        const int steps = History().GetCursor();
        const wxPoint from = KeyPoint(kBoxX, 1);
        // The added offset cancels the height of TimePoint, which leaves the end point level with
        // the start: the drag is purely horizontal.
        wxPoint to = TimePoint(kBoxX, std::min(c.toFrame, 100)) + wxPoint(0, from.y - TimePoint(kBoxX, 0).y);
        // TimePoint is asked for frame 100 at most; the 200 extra pixels then carry the pointer
        // beyond the scene's end.
        if (c.toFrame > 100) to.x += 200;
        // Puts the pointer slightly off the frame. The expected times are still whole frames to
        // within 1e-9, so the drag has to snap.
        to.x += 1;
        DragFromTo(from, to);
        std::vector<double> times;
        for (const Key& k : x.GetKeys())
            times.push_back(k.mTime);
        ASSERT_EQ(times.size(), c.times.size());
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(times[i], c.times[i], 1e-9) << i;
        EXPECT_GT(History().GetCursor(), steps);
        History().Undo(); // the whole drag is one step
        EXPECT_EQ(KeysOf(x), before);
    }
}

TEST_F(ChannelEditTest, TypedValuesGoToTheCurrentFrameAndTabMovesOn) {
    Param& x = Channel("Box", "Position", 0);
    Param& y = Channel("Box", "Position", 1);
    x.SetKeys({});
    y.SetKeys({});
    KeyChannel(x, kBoxX, {{10, 1.0}, {40, 4.0}});
    KeyChannel(y, "Box::Position::y", {{10, 2.0}, {40, 5.0}});
    // Both channels have their key 1 at this frame, so a typed value changes an existing key.
    Time().SetFrameCurrent(40);
    Open({"Box", "Box::Position"});
    const int rowX = Row(kBoxX);
    hands.ClickAt(list->ClientToScreen(Centre(list->mValueRects[static_cast<size_t>(rowX)])));
    // First the box has to exist, then it has to have the focus; characters typed earlier would go
    // to another window.
    ASSERT_TRUE(testutil::PumpUntil([&] { return list->mValueBox.get() != nullptr; }));
    ASSERT_TRUE(testutil::PumpUntil([&] { return wxWindow::FindFocus() == list->mValueBox.get(); }));
    hands.Type("2*6");
    ASSERT_TRUE(testutil::UserHands::Shows(list->mValueBox.get(), "2*6"));
    hands.Press(WXK_TAB);
    // The expression is worked out before it is stored: "2*6" becomes 12.
    ASSERT_TRUE(testutil::PumpUntil([&] { return x.GetKey(1).mValue == 12.0; }));
    // The box opens on the next channel's value.
    ASSERT_TRUE(testutil::PumpUntil([&] {
        // The identity begins with the channel's path, which tells the new box for y from the one
        // for x that Tab has just left.
        return list->mValueBox.get() && list->mValueIdentity.StartsWith("Box::Position::y::") &&
               wxWindow::FindFocus() == list->mValueBox.get();
    }));
    // Taken after Tab, so the step for x is already counted and any further step could only come
    // from the typo.
    const std::vector<KeyState> before = KeysOf(y);
    const int steps = History().GetCursor();
    testutil::UserMessages told;
    hands.Type("4o");
    ASSERT_TRUE(testutil::UserHands::Shows(list->mValueBox.get(), "4o"));
    hands.Press(WXK_RETURN);
    ASSERT_TRUE(testutil::PumpUntil([&] { return list->mValueBox.get() == nullptr; }));
    EXPECT_EQ(KeysOf(y), before) << "a typo leaves the value";
    EXPECT_EQ(History().GetCursor(), steps);
    // Told as every numeric field tells it, once the box has gone.
    ASSERT_TRUE(testutil::PumpUntil([&] { return !told.told.empty(); }, 3000));
    EXPECT_EQ(told.told.size(), 1u);
    // The message quotes the text, names the channel and gives the value kept, 5, which y has at
    // frame 40.
    EXPECT_EQ(told.told[0].text, "\"4o\" typed into \"y\" is not a number; the field keeps 5.");
    // One undo takes x from 12 back to 4. Had the typo left a step of its own, this undo would
    // have been spent on that.
    History().Undo();
    EXPECT_EQ(x.GetKey(1).mValue, 4.0);
}

// A channel's value is used as a float: a number beyond one typed into the
// value box is told, and the key keeps its value, where it used to become
// infinite on its way to the view; a large number within a float is taken.
TEST_F(ChannelEditTest, ANumberBeyondAFloatTypedAsAValueIsToldAndTheKeyKept) {
    // A float ends near 3.40282e38 on either side: 1e39 and -3.5e38 lie beyond and leave the key
    // at 4, while 5000000000 lies well within and is stored.
    const struct {
        int axis;
        const char* name;
        const char* typed;
        double value; // the key's value afterwards
        bool told;
    } cases[] = {
        {0, "x", "1e39", 4.0, true}, {1, "y", "-3.5e38", 4.0, true}, {2, "z", "5000000000", 5e9, false}};
    // The three channels are keyed before the first box opens, because Tab goes from one to the
    // next without a pause for setting up.
    for (const auto& c : cases) {
        Param& channel = Channel("Box", "Position", c.axis);
        channel.SetKeys({});
        KeyChannel(channel, wxString("Box::Position::") + c.name, {{10, 1.0}, {40, 4.0}});
    }
    Time().SetFrameCurrent(40);
    Open({"Box", "Box::Position"});
    hands.ClickAt(list->ClientToScreen(Centre(list->mValueRects[static_cast<size_t>(Row(kBoxX))])));
    // Tab takes each box's text and opens the next channel's box.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(testutil::PumpUntil([&] {
            return list->mValueBox.get() &&
                   list->mValueIdentity.StartsWith(wxString("Box::Position::") + c.name + "::") &&
                   wxWindow::FindFocus() == list->mValueBox.get();
        }));
        // Created anew in each round, so a message from the channel before is not counted again.
        testutil::UserMessages told;
        hands.Type(c.typed);
        ASSERT_TRUE(testutil::UserHands::Shows(list->mValueBox.get(), c.typed));
        // The last channel is closed with Return, as no further case needs a box.
        hands.Press(c.axis < 2 ? WXK_TAB : WXK_RETURN);
        const Param& channel = Channel("Box", "Position", c.axis);
        if (!c.told) {
            // An accepted value is waited for through the key itself, since no message comes that
            // could mark the end.
            ASSERT_TRUE(testutil::PumpUntil([&] { return channel.GetKey(1).mValue == c.value; }));
            EXPECT_TRUE(told.told.empty());
            continue;
        }
        ASSERT_TRUE(testutil::PumpUntil([&] { return !told.told.empty(); }, 3000));
        EXPECT_EQ(channel.GetKey(1).mValue, c.value);
        EXPECT_EQ(told.told.size(), 1u);
        EXPECT_EQ(told.told[0].title, "Number out of range");
        EXPECT_EQ(told.told[0].text,
                  wxString::Format("\"%s\" typed into \"%s\" is beyond what the field holds "
                                   "(-3.40282e+38 to 3.40282e+38); the field keeps 4.",
                                   c.typed, c.name));
    }
}

TEST_F(ChannelEditTest, RowButtonsAndKeysInsertDeleteAndSwitch) {
    Param& x = Channel("Box", "Position", 0);
    x.SetKeys({});
    KeyChannel(x, kBoxX, {{10, 1.0}, {40, 4.0}});
    // Frame 25 lies between the keys at 10 and 40, so it has no key of its own and a neighbour on
    // each side.
    Time().SetFrameCurrent(25);
    History().Clear();
    Open({"Box", "Box::Position"});
    ParamGroup* position = Object("Box")->FindParamGroup("Position", "");

    // The key toggle inserts a key at the current frame; again, deletes it.
    hands.ClickAt(ButtonPoint(kBoxX, TLRowButton_KeyToggle));
    EXPECT_GE(x.FindKeyAt(0.25), 0);
    // Each click can change the rows, so the tables are filled again before the next button's
    // place is read.
    Paint();
    hands.ClickAt(ButtonPoint(kBoxX, TLRowButton_KeyToggle));
    EXPECT_LT(x.FindKeyAt(0.25), 0);
    // Previous and next key move the current frame.
    Paint();
    hands.ClickAt(ButtonPoint(kBoxX, TLRowButton_NextKey));
    // From frame 25 the next key is at 40. From there the previous one is at 10, because the key
    // at 25 is gone again.
    EXPECT_EQ(Time().GetFrameCurrent(), 40);
    Paint();
    hands.ClickAt(ButtonPoint(kBoxX, TLRowButton_PrevKey));
    EXPECT_EQ(Time().GetFrameCurrent(), 10);
    // Link, shy and expression switch with undo.
    const struct {
        const char* name;
        int column;
        ConfItem* item;
    } switches[] = {{"link", TLRowButton_Link, &position->mLinked},
                    {"shy", TLRowButton_Shy, &position->mShy},
                    {"expression", TLRowButton_Expression, &position->mUseExpr}};
    for (const auto& s : switches) {
        SCOPED_TRACE(s.name);
        Paint();
        // The state before the click is read, not assumed, so the check holds whichever way the
        // switch stood.
        const long long was = s.item->GetInt();
        const int steps = History().GetCursor();
        // These three belong to the group, so the button on the group's row is clicked and not one
        // on a channel's row.
        hands.ClickAt(ButtonPoint("Box::Position", s.column));
        EXPECT_EQ(s.item->GetInt(), was ? 0 : 1);
        EXPECT_GT(History().GetCursor(), steps);
        History().Undo();
        EXPECT_EQ(s.item->GetInt(), was);
    }
    // Delete removes the selected keys.
    Paint();
    // Key 1 is the one at frame 40; after the deletion only the key at frame 10 may remain.
    hands.ClickAt(KeyPoint(kBoxX, 1));
    ASSERT_TRUE(x.GetKey(1).mSelected);
    hands.Press(WXK_DELETE);
    ASSERT_TRUE(testutil::PumpUntil([&] { return x.KeyCount() == 1; }));
    EXPECT_GE(x.FindKeyAt(0.1), 0);
    // The group toggle closes the row.
    Paint();
    hands.ClickAt(ButtonPoint("Box::Position", TLRowButton_Group));
    EXPECT_FALSE(list->IsOpen("Box::Position"));
}

// A channel that is not animated is one constant, kept in its key at frame 0.
// At frame 23 its key box waits for the clock; the clock animates the linked
// group in one step and leaves that key where it is; the key box then keys
// frame 23 in every channel of the group, each keeping its value, as one step.
TEST_F(ChannelEditTest, AConstantChannelIsKeyedAtTheCurrentFrameOnceItsClockIsOn) {
    // Three different values, each exact in binary, so that a value taken from the wrong channel
    // shows and exact comparison is sound.
    const double constants[3] = {2.5, -1.25, 4.0};
    for (int d = 0; d < 3; ++d) {
        Param& c = Channel("Box", "Position", d);
        Key k;
        k.mTime = 0.0;
        k.mValue = constants[d];
        c.SetKeys({k});
        c.mTimeDepend.SetValue("0");
    }
    Time().SetFrameCurrent(23);
    History().Clear();
    Open({"Box", "Box::Position"});
    Param& x = Channel("Box", "Position", 0);
    // What an untouched channel looks like: its one key at time 0 with its constant, linear, with
    // an ease of 1.
    const auto single = [&](int d) {
        return std::vector<KeyState>{{0.0, constants[d], KeyType_Linear, 1.0}};
    };

    // The key box of a constant channel changes nothing.
    hands.ClickAt(ButtonPoint(kBoxX, TLRowButton_KeyToggle));
    for (int d = 0; d < 3; ++d) {
        EXPECT_FALSE(Channel("Box", "Position", d).IsTimeDependent()) << d;
        EXPECT_EQ(KeysOf(Channel("Box", "Position", d)), single(d)) << d;
    }
    // Not even an empty undo step may come from the click.
    EXPECT_EQ(History().GetCursor(), 0);

    // The clock animates the whole linked group in one step; the key stays at 0.
    Paint();
    // Only the button on row x is clicked; the loop then expects y and z to have followed through
    // the link.
    hands.ClickAt(ButtonPoint(kBoxX, TLRowButton_Time));
    for (int d = 0; d < 3; ++d) {
        EXPECT_TRUE(Channel("Box", "Position", d).IsTimeDependent()) << d;
        EXPECT_EQ(KeysOf(Channel("Box", "Position", d)), single(d)) << d;
    }
    // Remembered so that the first undo below can be shown to stop exactly between the clock and
    // the keying.
    const int afterClock = History().GetCursor();
    EXPECT_GT(afterClock, 0);

    // Now the key box keys frame 23 in every channel with its value.
    Paint();
    hands.ClickAt(ButtonPoint(kBoxX, TLRowButton_KeyToggle));
    for (int d = 0; d < 3; ++d) {
        const Param& c = Channel("Box", "Position", d);
        const int k = c.FindKeyAt(0.23);
        ASSERT_GE(k, 0) << d;
        // Two keys: the old one at frame 0 and the new one at frame 23.
        EXPECT_EQ(c.KeyCount(), 2) << d;
        EXPECT_DOUBLE_EQ(c.GetKey(k).mValue, constants[d]) << d;
        EXPECT_EQ(c.ValueAt(0.23), constants[d]) << d;
    }
    // One undo takes the three keys away, a second one the clock.
    History().Undo();
    for (int d = 0; d < 3; ++d) {
        EXPECT_EQ(KeysOf(Channel("Box", "Position", d)), single(d)) << d;
        EXPECT_TRUE(Channel("Box", "Position", d).IsTimeDependent()) << d;
    }
    EXPECT_EQ(History().GetCursor(), afterClock);
    History().Undo();
    for (int d = 0; d < 3; ++d)
        EXPECT_FALSE(Channel("Box", "Position", d).IsTimeDependent()) << d;
    EXPECT_EQ(History().GetCursor(), 0);
    // The value at frame 23 is again the constant alone, as before the first click.
    EXPECT_EQ(x.ValueAt(0.23), constants[0]);
}

TEST_F(ChannelEditTest, SashDragResizesTheNameColumn) {
    Open({"Box"});
    const int W = list->GetClientSize().x;
    // The name column may not go under 180 pixels, nor leave less than 180 for the keys: dragging
    // to 40 gives 180, and dragging past the right edge gives W - 180.
    const struct {
        const char* name;
        int to; // client x
        int expected;
    } cases[] = {{"to 260", 260, 260}, {"too far left", 40, 180}, {"too far right", W + 50, W - 180}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with the sash at 200, which is where the drag takes hold of it.
        timeline->mSashX.SetInt(200);
        Paint();
        const int y = list->RowTop(Row("Box")) + 4;
        hands.ClickAt(list->ClientToScreen(wxPoint(W - 60, y))); // no double click with the last press
        const int steps = History().GetCursor();
        DragFromTo(list->ClientToScreen(wxPoint(200, y)), list->ClientToScreen(wxPoint(c.to, y)));
        // In a list narrower than 360 pixels, W - 180 would fall under the lower limit; the lower
        // limit then wins.
        EXPECT_EQ(timeline->mSashX.GetInt(), std::max(180, c.expected));
        EXPECT_EQ(History().GetCursor(), steps) << "not an undo step";
    }
}

TEST_F(ChannelEditTest, PressesBelowTheLastRowChangeNothing) {
    Param& x = Channel("Box", "Position", 0);
    x.SetKeys({});
    KeyChannel(x, kBoxX, {{10, 1.0}, {40, 4.0}});
    Open({"Box", "Box::Position"});
    // Open has made sure that both rows are open, so these toggles surely close them. Fewer rows
    // leave room beneath the last one.
    list->ToggleOpen("Box::Position");
    list->ToggleOpen("Box");
    Paint();
    // The top of the row after the last one is where the rows end; four pixels more is clearly
    // below them.
    const int below = list->RowTop(list->mRowCount) + 4;
    ASSERT_LT(below, list->GetClientSize().y) << "the list needs room below its rows";
    // Gives the presses something to lose: if one of them changed the selection, the active object
    // would no longer be Box.
    gSceneObjCtrl->SelectObject("Box", false, false, false);
    const std::vector<KeyState> keys = KeysOf(x);
    const int steps = History().GetCursor();
    for (int column : {40, 150}) {
        const wxPoint p = list->ClientToScreen(wxPoint(column, below));
        hands.ClickAt(p);
        // A click and a double click are both tried at the same point, as the second could also
        // start a rename.
        DoubleClickAt(p);
        testutil::PumpEvents(50);
    }
    EXPECT_EQ(gSceneObjCtrl->GetActiveObject(), Object("Box"));
    EXPECT_EQ(KeysOf(x), keys);
    EXPECT_EQ(History().GetCursor(), steps);
    EXPECT_FALSE(list->renaming);
}

} // namespace

namespace {

using SceneConfigureTest = ChannelEditTest;

TEST_F(SceneConfigureTest, RibbonToolChangesLengthWorkAreaAndKeysAsOneStep) {
    // A key's time is a share of the scene's length. Remapped, frame 50 of 100 becomes 100 of 200
    // and stays at 0.5; kept at its frame it becomes 50 of 200, which is 0.25. In the last case a
    // start of 70 is held at the new length of 50, so the work area begins and ends there.
    const struct {
        const char* name;
        const char* length;
        const char* waStart;
        bool keepFrames; // "do not remap"
        int frameMax, waMin, waMax;
        double keyTime; // of the key at frame 50 of 100
    } cases[] = {
        {"remapped keys keep their place in the scene", "200", "0", false, 200, 0, 200, 0.5},
        {"kept keys keep their frame", "200", "0", true, 200, 0, 200, 0.25},
        {"a work-area start past the new length is kept inside it", "50", "70", false, 50, 50, 50, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the keys are made, because KeyChannel divides its frames by 100.
        Time().SetFrameMax(100);
        Time().SetWAMin(0);
        Time().SetWAMax(100);
        Param& x = Channel("Box", "Position", 0);
        x.SetKeys({});
        KeyChannel(x, kBoxX, {{50, 5.0}, {100, 9.0}});
        const std::vector<KeyState> before = KeysOf(x);
        dialogs.expected = true;
        testutil::ModalHands modal([&](wxDialog* dialog) {
            auto* panel =
                dynamic_cast<MultiInputPanel_cls*>(wxWindow::FindWindowByName("Scene Config", dialog));
            ASSERT_NE(panel, nullptr);
            // The rows are addressed by position below: 0 is the length, 2 the work area's start,
            // 3 its end and 4 the remap choice. A changed layout should fail here and not type
            // into the wrong field.
            ASSERT_EQ(panel->GetRowCount(), 5u);
            TypeInto(panel, *panel->GetRow(0).item, c.length);
            TypeInto(panel, *panel->GetRow(2).item, c.waStart);
            if (c.keepFrames) {
                // Tab leaves the work area's end for the remap choice.
                TypeInto(panel, *panel->GetRow(3).item, "-1");
                hands.Press(WXK_TAB);
                wxWindow* choice = panel->GetRow(4).mainControl;
                // The Down key goes to the focused window, so it is sent only once the choice has
                // the focus.
                ASSERT_TRUE(testutil::PumpUntil([&] { return wxWindow::FindFocus() == choice; }));
                hands.Press(WXK_DOWN);
                ASSERT_TRUE(testutil::PumpUntil([&] { return panel->GetRow(4).item->GetInt() == 1; }));
            }
            Press(dialog, wxID_OK);
        });
        hands.ClickTool(frame, 5009);
        ASSERT_TRUE(testutil::PumpUntil([&] { return modal.closed == 1; }));
        // Set back at once, so that a dialog opening after this point counts as unexpected again.
        dialogs.expected = false;
        EXPECT_EQ(Time().GetFrameMax(), c.frameMax);
        EXPECT_EQ(Time().GetWAMin(), c.waMin);
        EXPECT_EQ(Time().GetWAMax(), c.waMax);
        EXPECT_NEAR(x.GetKey(0).mTime, c.keyTime, 1e-9);
        // Length, work area and keys come back together, which shows that the dialog made a single
        // step.
        History().Undo();
        EXPECT_EQ(Time().GetFrameMax(), 100);
        EXPECT_EQ(Time().GetWAMax(), 100);
        EXPECT_EQ(KeysOf(x), before);
    }
}

} // namespace
