// The graph editor in the real main window: linked to the start-up box's
// position, driven by real pointer and key events, its plot read back from
// what it draws.
#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/dataobj.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "common/globalsfixture.h"
#include "common/guitestutil.h"
#include "common/popupmenuhands.h"
#include "common/userhands.h"
#include "core/clsapphooks.h"
#include "core/clscommandids.h"
#include "core/clslinesource.h"
#include "core/clsundohistory.h"
#include "filter/clsfilterctrl.h"
#include "misc/clsframemain.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clspanelfactory.h"
#include "panel/clspanelkind.h"
#include "panel/clssplittablewindow.h"
#include "param/clscolorprovider.h"
#include "param/clsparam.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "timeline/clsgrapheditor.h"
#include "timeline/clsgrapheditortics.h"
#include "timeline/clsgraphnavicurrent.h"
#include "timeline/clsgraphnumericalpanel.h"
#include "timeline/clsgraphpanel.h"
#include "timeline/clstimeline.h"
#include "widgetctrl/clsbitmappanel.h"
#include "widgetctrl/clsshortcuttable.h"

namespace {

// Drives a graph editor panel inside a real main window and checks both the parameter data and the
// painted pixels. A test keys channels of a parameter group, links the editor to the group and
// then acts through simulated input, command events or direct calls. Screen positions come from
// the plot's own conversions and from the marker rectangles of its last drawing, so a drawing has
// to come before a key is looked up. Simulated input takes effect only when events are pumped, so
// the tests wait for the expected state before they check the rest.
const char* const kBoxPosition = "SceneObjCtrl::Obj::Box::Position";

// The frame is made after the base set-up and destroyed before the base tear-down, since the
// editor works on globals such as gSceneObjCtrl and gTimeCtrl. Each test starts with a new frame
// holding one unlinked graph editor.
class GraphEditorTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        FirstIdlePending = 1;
        frame = new FrameMain_cls();
        ASSERT_TRUE(testutil::PumpUntil([this] { return frame->IsShown(); }));
        frame->SetSize(wxRect(0, 0, 1400, 1000));
        testutil::PumpEvents(30);
        // A layout of one graph editor panel.
        ReadLayout("FrameMain::0::1400::1000\nSplittableWindow::Panel\nwxPanelEX::GRAPH\n"
                   "SplittableWindow::Close\nFrameMain::Close\n");
        // A failed ASSERT inside ReadLayout returns from ReadLayout only, so the editor is checked
        // again here before it is used.
        ASSERT_NE(editor, nullptr);
        // The panel gets its size while events are handled. Waiting for a height above 80 pixels
        // gives the later conversions between values and pixels enough resolution.
        ASSERT_TRUE(testutil::PumpUntil([this] { return editor->mPlot->GetClientSize().y > 80; }))
            << "plot height " << editor->mPlot->GetClientSize().y;
    }
    // Empties the clipboard first, so that keys copied by one test are not there for the next.
    // Destroy on a top-level window puts the deletion off until the event loop is idle; the pump
    // lets it happen while the globals still exist.
    void TearDown() override {
        if (wxTheClipboard->Open()) {
            wxTheClipboard->Clear();
            wxTheClipboard->Close();
        }
        if (frame) frame->Destroy();
        testutil::PumpEvents(30);
        GlobalsFixture::TearDown();
    }
    // Takes the first line off the text itself, because the frame expects the rest of that line as
    // an argument. "FrameMain::" has 11 characters, so "FrameMain::0::1400::1000" passes on
    // "0::1400::1000"; the frame reads the remaining lines from the same source. The editor is
    // looked up anew afterwards, so a pointer taken before the call should not be used after it.
    void ReadLayout(const wxString& text) {
        LineSource lines(text);
        wxString line;
        ASSERT_TRUE(lines.ReadLine(line));
        ASSERT_TRUE(line.StartsWith("FrameMain::"));
        frame->ReadLayout(lines, line.Mid(11));
        editor = FindEditor();
    }
    // Searches the frame's windows by name; the cast turns a window of another type into null,
    // which callers check for.
    GraphEditor_cls* FindEditor() const {
        return dynamic_cast<GraphEditor_cls*>(wxWindow::FindWindowByName("GRAPH", frame));
    }
    // Looks the group up on each call instead of keeping a pointer. The scene has to hold the box,
    // as the result is dereferenced directly.
    static ParamGroup& Position() { return *gSceneObjCtrl->FindParamGroupByPath(kBoxPosition); }
    static wxString ChannelPath(int i) {
        return wxString(kBoxPosition) + "::" + Position().mDims[static_cast<size_t>(i)].GetName();
    }
    // Keys at the frames with the values given for each channel; no undo.
    static void KeyChannel(int i, const std::vector<std::pair<int, double>>& keys,
                           int type = KeyType_Linear) {
        Param& p = Position().mDims[static_cast<size_t>(i)];
        p.mTimeDepend.SetValue("1");
        std::vector<Key> list;
        // Key times are fractions of the scene's length: with a frame maximum of 100, frame 20
        // becomes time 0.2.
        const double n = gTimeCtrl->GetFrameMax();
        for (const auto& k : keys) {
            Key key;
            key.mTime = k.first / n;
            key.mValue = k.second;
            key.mType = type;
            list.push_back(key);
        }
        // SetKeys replaces the whole key list, so a test can call KeyChannel again, also in a
        // loop, and start from exactly the keys given.
        p.SetKeys(list);
    }
    // Links through the SelectParamGroup broadcast, which an editor that is not pinned follows.
    // The fixed range of -1 to 11 leaves a margin around test values between 0 and 10 and makes
    // pixel distances predictable. The last Paint fills the marker lists for the new group and
    // range.
    void Link() {
        AppHooks::Broadcast("SelectParamGroup", kBoxPosition);
        ASSERT_EQ(editor->GetLinkPath(), kBoxPosition);
        editor->mValueRuler->SetValueRange(-1.0, 11.0);
        editor->RefreshStrips();
        testutil::PumpEvents(30);
        Paint();
    }
    // Draws the plot into a bitmap of its client size rather than grabbing the screen, so pixel
    // (x, y) of the image is client point (x, y) and nothing on the screen can cover it.
    wxImage Paint() {
        const wxSize size = editor->mPlot->GetClientSize();
        wxBitmap bitmap(size.x, size.y, 24);
        wxMemoryDC dc(bitmap);
        editor->mPlot->Draw(dc);
        // The bitmap has to be released from the DC before its contents are converted.
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    }
    // Screen point of key k of channel i, from the last drawing.
    wxPoint KeyOnScreen(int i, int k) {
        // Draws again so that the marker lists match the current keys, value range and window
        // size.
        Paint();
        // The two lists run in parallel: keys[r] is the key index that belongs to the rectangle
        // rects[r]. The position r need not equal the key index, hence the search.
        const auto& rects = editor->mPlot->GetMarkerRects()[static_cast<size_t>(i)];
        const auto& keys = editor->mPlot->GetMarkerKeys()[static_cast<size_t>(i)];
        for (size_t r = 0; r < rects.size(); ++r)
            if (keys[r] == k) {
                const wxRect& m = rects[r];
                // A marker's centre, the exact point of its key, lies 3 pixels right of and below
                // its corner.
                return editor->mPlot->ClientToScreen(wxPoint(m.x + 3, m.y + 3));
            }
        // ADD_FAILURE does not leave the test, so a point is still returned; it is (0, 0) and
        // marks no key.
        ADD_FAILURE() << "no marker for key " << k << " of channel " << i;
        return wxPoint();
    }
    // Looks for an exact colour match in a square of 2 * radius + 1 pixels a side, so radius 0
    // tests a single pixel. Pixels outside the image are skipped, which makes a point far outside
    // give false.
    static bool HasColourNear(const wxImage& image, int x, int y, const wxColour& c, int radius) {
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                const int px = x + dx, py = y + dy;
                if (px < 0 || py < 0 || px >= image.GetWidth() || py >= image.GetHeight()) continue;
                if (image.GetRed(px, py) == c.Red() && image.GetGreen(px, py) == c.Green() &&
                    image.GetBlue(px, py) == c.Blue())
                    return true;
            }
        return false;
    }
    // Goes to the end in two motions, so the window sees a movement with the button held before it
    // reaches the target. Events are pumped after each step, so that press, motions and release
    // are handled one at a time and in order.
    void Drag(wxPoint from, wxPoint to, int button = wxMOUSE_BTN_LEFT) {
        hands.sim.MouseMove(from);
        testutil::PumpEvents(20);
        hands.sim.MouseDown(button);
        testutil::PumpEvents(20);
        hands.sim.MouseMove((from + to) / 2);
        testutil::PumpEvents(20);
        hands.sim.MouseMove(to);
        testutil::PumpEvents(20);
        hands.sim.MouseUp(button);
        testutil::PumpEvents(40);
    }
    // Without the cast the integer division would give 0 for each frame below the maximum.
    static double TimeOfFrame(int f) { return f / static_cast<double>(gTimeCtrl->GetFrameMax()); }

    FrameMain_cls* frame = nullptr;
    // A window inside the frame, which owns it; it goes when the frame is destroyed and is never
    // deleted here.
    GraphEditor_cls* editor = nullptr;
    testutil::UserHands hands;
};

// Gives the three channels the values 1, 5 and 9 at frame 10 and one more at frame 60, then
// compares markers and pixels with the positions the plot computes for those times and values. The
// curves are far enough apart for each colour to be found at its own height.
TEST_F(GraphEditorTest, LinkedGroupIsPlottedInTheChannelColoursAtItsKeys) {
    EXPECT_TRUE(PanelFactory::IsRegistered("GRAPH"));
    EXPECT_EQ(editor->GetKind(), PanelKind_GRAPH);
    const std::vector<double> values = {1.0, 5.0, 9.0};
    for (int i = 0; i < 3; ++i)
        KeyChannel(i, {{10, values[static_cast<size_t>(i)]}, {60, values[static_cast<size_t>(i)] + 1}});
    Link();
    gTimeCtrl->SetFrameCurrent(30);
    // The navigator is set away from the scene's current frame, so the red and the white line fall
    // on different columns.
    editor->mNaviCurrent.SetValue("0.8");
    const wxImage image = Paint();
    GraphPanel_cls* plot = editor->mPlot;
    const struct {
        const char* name;
        double time;
        wxColour colour;
    } lines[] = {{"the scene's time in red", TimeOfFrame(30), wxColour(255, 0, 0)},
                 {"the navigator in white", 0.8, wxColour(255, 255, 255)}};
    // Each line is tested near the top, in the middle and near the bottom with radius 0, so it has
    // to run the full height on exactly the computed column.
    for (const auto& l : lines)
        for (int y : {3, image.GetHeight() / 2, image.GetHeight() - 4})
            EXPECT_TRUE(HasColourNear(image, plot->TimeToX(l.time), y, l.colour, 0)) << l.name << " at " << y;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const Param& p = Position().mDims[static_cast<size_t>(i)];
        ASSERT_EQ(plot->GetMarkerRects()[static_cast<size_t>(i)].size(), 2u);
        for (int k = 0; k < 2; ++k) {
            const wxRect m = plot->GetMarkerRects()[static_cast<size_t>(i)][static_cast<size_t>(k)];
            EXPECT_EQ(m.x + 3, plot->TimeToX(p.GetKey(k).mTime));
            EXPECT_EQ(m.y + 3, plot->ValueToY(p.GetKey(k).mValue));
        }
        // Between the keys the curve runs in the channel's colour where the
        // channel's value is.
        const int x = (plot->TimeToX(TimeOfFrame(10)) + plot->TimeToX(TimeOfFrame(60))) / 2;
        // The value is taken at the time of pixel column x, not at frame 35, because rounding to
        // whole pixels shifts the time a little.
        const double v = p.ValueAt(plot->XToTime(x));
        EXPECT_TRUE(HasColourNear(image, x, plot->ValueToY(v), GraphPanel_cls::kChannelColours[i], 2));
        // The counter-check 2.0 higher up must miss the curve. With a range of 12 on a plot more
        // than 80 pixels high, 2.0 is at least 13 pixels, well beyond the radius of 2.
        EXPECT_FALSE(HasColourNear(image, x, plot->ValueToY(v + 2.0), GraphPanel_cls::kChannelColours[i], 2));
    }
    EXPECT_EQ(editor->mChannelLabels[2]->GetLabel(), Position().mDims[2].GetName());
    // Position has three channels, so the fourth label is a placeholder.
    EXPECT_EQ(editor->mChannelLabels[3]->GetLabel(), "--");
    EXPECT_FALSE(editor->mChannelLabels[3]->IsEnabled());
}

TEST_F(GraphEditorTest, ClickSelectsAKeyAndADragMovesItAsOneUndoStep) {
    KeyChannel(0, {{20, 2.0}, {50, 4.0}, {80, 6.0}});
    Link();
    const wxPoint key = KeyOnScreen(0, 1);
    hands.ClickAt(key);
    ASSERT_TRUE(testutil::PumpUntil([] { return Position().mDims[0].GetKey(1).mSelected; }));
    EXPECT_FALSE(Position().mDims[0].GetKey(0).mSelected);
    // The click also makes the key's channel the active one, here channel 0.
    EXPECT_EQ(editor->mActiveParamIndex.GetInt(), 0);

    // A click far off ends the chance of a double click (which opens the key
    // dialog) and clears the selection; the drag's press selects the key again.
    const wxRect plot = editor->mPlot->GetScreenRect();
    hands.ClickAt(wxPoint(plot.x + 8, plot.y + 8));
    ASSERT_TRUE(testutil::PumpUntil([] { return !Position().mDims[0].GetKey(1).mSelected; }));
    // Taken after the clicks that only select, so the cursor check concerns the drag alone.
    const int cursor = gUndoHistory->GetCursor();
    // The distance of ten frames in pixels, which depends on the plot's width.
    const int dx = editor->mPlot->TimeToX(TimeOfFrame(60)) - editor->mPlot->TimeToX(TimeOfFrame(50));
    Drag(key, key + wxPoint(dx, 1));
    // The first motion of the drag already carries the key to about frame 55, so the wait asks for
    // a time beyond that.
    ASSERT_TRUE(testutil::PumpUntil([] { return Position().mDims[0].GetKey(1).mTime > TimeOfFrame(55); }));
    // The pixel distance is rounded, yet the time has to match to 1e-9: the drag is expected to
    // land on a whole frame.
    EXPECT_NEAR(Position().mDims[0].GetKey(1).mTime, TimeOfFrame(60), 1e-9);
    EXPECT_DOUBLE_EQ(Position().mDims[0].GetKey(1).mValue, 4.0) << "a drift of one pixel moves in time only";
    EXPECT_NE(gUndoHistory->GetCursor(), cursor);
    // A single Undo must bring back both the time and the cursor. If each motion of the drag had
    // been recorded, one call would not reach the start.
    gUndoHistory->Undo();
    EXPECT_NEAR(Position().mDims[0].GetKey(1).mTime, TimeOfFrame(50), 1e-9);
    EXPECT_EQ(gUndoHistory->GetCursor(), cursor);
}

// A click with modifier keys held also sets the clicked key's type.
TEST_F(GraphEditorTest, ModifierClicksSetTheKeyType) {
    KeyChannel(0, {{20, 2.0}, {50, 4.0}, {80, 6.0}}, KeyType_Hermite);
    // Key 0 is made linear by hand, because the first case would change nothing on a key that is
    // Hermite already.
    Position().mDims[0].EditKey(0, [](Key& k) { k.mType = KeyType_Linear; });
    Link();
    // The cases build on one another, as the keys are not reset between them. The second leaves
    // key 1 selected, and the shift click of the third adds key 2 to it, which gives {false, true,
    // true}.
    const struct {
        const char* name;
        int key;
        std::vector<int> modifiers;
        int type;
        std::vector<bool> selected;
    } cases[] = {
        {"ctrl makes a linear key Hermite", 0, {WXK_CONTROL}, KeyType_Hermite, {true, false, false}},
        {"ctrl with alt makes a step", 1, {WXK_CONTROL, WXK_ALT}, KeyType_Step, {false, true, false}},
        {"shift adds a Hermite key and makes it linear", 2, {WXK_SHIFT}, KeyType_Linear, {false, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hands.sim.MouseMove(KeyOnScreen(0, c.key));
        testutil::PumpEvents(10);
        for (int key : c.modifiers)
            hands.sim.KeyDown(key);
        testutil::PumpEvents(10);
        hands.sim.MouseClick();
        testutil::PumpEvents(10);
        // The modifiers are released before the first check that can end the test, so a failure
        // leaves no key held down.
        for (int key : c.modifiers)
            hands.sim.KeyUp(key);
        const Param& x = Position().mDims[0];
        ASSERT_TRUE(testutil::PumpUntil([&] { return x.GetKey(c.key).mType == c.type; }))
            << "type " << x.GetKey(c.key).mType;
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(x.GetKey(k).mSelected, c.selected[static_cast<size_t>(k)]) << "key " << k;
    }
}

// Keeps all four keys at one value, so they lie in a row and the band only has to be right in
// time: it must take the two middle keys and leave the outer ones.
TEST_F(GraphEditorTest, RubberBandSelectsAndTheDeleteShortcutDeletes) {
    KeyChannel(0, {{20, 2.0}, {40, 2.0}, {60, 2.0}, {80, 2.0}});
    Link();
    const wxPoint a = KeyOnScreen(0, 1), b = KeyOnScreen(0, 2);
    // The band starts 12 pixels left of and 20 above key 1, on empty ground. A press on the marker
    // itself would start moving the key instead.
    Drag(a + wxPoint(-12, -20), b + wxPoint(12, 20));
    ASSERT_TRUE(testutil::PumpUntil([] { return Position().mDims[0].GetKey(2).mSelected; }));
    const Param& x = Position().mDims[0];
    EXPECT_FALSE(x.GetKey(0).mSelected);
    EXPECT_TRUE(x.GetKey(1).mSelected);
    EXPECT_FALSE(x.GetKey(3).mSelected);

    // The "Delete" entry of the shortcut table, Ctrl+X by default.
    editor->mPlot->SetFocus();
    testutil::PumpEvents(20);
    hands.Press('x', wxMOD_CONTROL);
    ASSERT_TRUE(testutil::PumpUntil([] { return Position().mDims[0].KeyCount() == 2; }));
    // With keys 1 and 2 gone, the key of frame 80 moves up from index 3 to index 1.
    EXPECT_NEAR(Position().mDims[0].GetKey(1).mTime, TimeOfFrame(80), 1e-9);
}

TEST_F(GraphEditorTest, WheelZoomKeepsTheCentreAndLongZoomDragsKeepAPositiveSpan) {
    KeyChannel(0, {{20, 2.0}, {80, 6.0}});
    Link();
    GraphPanel_cls* plot = editor->mPlot;
    // A full step of 120 multiplies the span by 1.2 or 0.8: a range of 0 to 10 becomes -1 to 11 or
    // 1 to 9, with 5 still in the middle. Half a step leaves it as it is.
    const struct {
        const char* name;
        int rotation;
        double factor;
    } wheels[] = {
        {"one step up widens", 120, 1.2}, {"one step down narrows", -120, 0.8}, {"half a step", 60, 1.0}};
    for (const auto& w : wheels) {
        SCOPED_TRACE(w.name);
        editor->mValueRuler->SetValueRange(0.0, 10.0);
        editor->RefreshStrips();
        // The event is built by hand and handled at once by ProcessEvent, which lets the test
        // state a rotation of half a step and needs no pumping.
        wxMouseEvent e(wxEVT_MOUSEWHEEL);
        e.m_wheelDelta = 120;
        e.m_wheelRotation = w.rotation;
        e.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
        e.SetEventObject(plot);
        plot->GetEventHandler()->ProcessEvent(e);
        double lo = 0, hi = 0;
        editor->mValueRuler->GetValueRange(lo, hi);
        EXPECT_NEAR((lo + hi) / 2, 5.0, 1e-5);
        EXPECT_NEAR(hi - lo, 10.0 * w.factor, 1e-4);
    }
    // Middle-button drags from the top to the bottom zoom in as far as one
    // motion allows, on the plot and on the value ruler.
    for (wxWindow* target : {static_cast<wxWindow*>(plot), static_cast<wxWindow*>(editor->mValueRuler)}) {
        editor->mValueRuler->SetValueRange(0.0, 10.0);
        editor->RefreshStrips();
        const wxRect r = target->GetScreenRect();
        // The range is not reset between the three drags, so each one narrows what the last one
        // left. That is how a span could shrink to zero or turn over.
        for (int repeat = 0; repeat < 3; ++repeat) {
            hands.sim.MouseMove(wxPoint(r.x + r.width / 2, r.y + 2));
            testutil::PumpEvents(20);
            hands.sim.MouseDown(wxMOUSE_BTN_MIDDLE);
            testutil::PumpEvents(20);
            // Almost the whole height is crossed in one motion, unlike in Drag, which stops
            // halfway.
            hands.sim.MouseMove(wxPoint(r.x + r.width / 2, r.GetBottom() - 2));
            testutil::PumpEvents(20);
            hands.sim.MouseUp(wxMOUSE_BTN_MIDDLE);
            testutil::PumpEvents(20);
        }
        double lo = 0, hi = 0;
        editor->mValueRuler->GetValueRange(lo, hi);
        EXPECT_GT(hi - lo, 0.0);
        EXPECT_LT(hi - lo, 10.0);
        plot->GetValueRange(lo, hi);
        EXPECT_GT(hi - lo, 0.0);
        Paint();
        // Pixel rows count downwards, so the lower value has the larger y. Equality is allowed
        // here, since both ends pass through rounding to whole pixels.
        EXPECT_GE(plot->ValueToY(lo), plot->ValueToY(hi));
    }
}

// Covers the two strips beside the plot: the ruler, whose range the plot has to follow, and the
// navigator, which is moved by its slider only.
TEST_F(GraphEditorTest, ValueRulerPansAndTheNavigatorSetsItsPosition) {
    KeyChannel(0, {{20, 2.0}, {80, 6.0}});
    Link();
    editor->mValueRuler->SetValueRange(0.0, 10.0);
    editor->RefreshStrips();
    const wxRect r = editor->mValueRuler->GetScreenRect();
    Drag(wxPoint(r.x + 40, r.y + r.height / 2), wxPoint(r.x + 40, r.y + r.height / 2 - 30));
    double lo = 0, hi = 0;
    editor->mValueRuler->GetValueRange(lo, hi);
    EXPECT_NEAR(hi - lo, 10.0, 1e-4) << "a pan keeps the span";
    EXPECT_LT(lo, 0.0) << "an upward drag moves the range down";
    double plo = 0, phi = 0;
    editor->mPlot->GetValueRange(plo, phi);
    EXPECT_DOUBLE_EQ(plo, lo);

    GraphNaviCurrent_cls* navi = editor->mNavigator;
    navi->Refresh();
    testutil::PumpEvents(40);
    // The slider stands at time 0, so the press at frame 70 is well clear of it.
    hands.ClickAt(navi->ClientToScreen(wxPoint(navi->TimeToX(TimeOfFrame(70), 0), 12)));
    EXPECT_EQ(editor->mNaviCurrent.GetDouble(), 0.0) << "a press beside the slider does nothing";
    // The frame label sits right of the slider, left of it in the strip's last 30 percent.
    const wxColour weak = gColorProvider->GetColour("TextWeak");
    // The two times lie on either side of 0.7, where the label changes sides; the conditions below
    // pick the side that must have text and the one that must have none.
    for (double at : {0.2, 0.9}) {
        SCOPED_TRACE(at);
        editor->mNaviCurrent.SetValue(wxString::FromCDouble(at));
        const wxSize size = navi->GetClientSize();
        wxBitmap bitmap(size.x, size.y, 24);
        {
            // The block ends the DC's life, which releases the bitmap before it is converted.
            wxMemoryDC dc(bitmap);
            navi->Draw(dc);
        }
        const wxImage image = bitmap.ConvertToImage();
        int left = 0, right = 0;
        // Counts the pixels in the label's colour on each side of the slider's left edge. Only an
        // exact match counts, so blended edges of the letters are left out.
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                if (wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) == weak)
                    ++(x < navi->mSliderRect.x ? left : right);
        EXPECT_GT(at < 0.7 ? right : left, 0);
        EXPECT_EQ(at < 0.7 ? left : right, 0);
    }
    editor->mNaviCurrent.SetValue("0");
    // The slider's rectangle is read below to find the point to grab, so the strip has to be
    // repainted first with the navigator back at 0.
    navi->Refresh();
    testutil::PumpEvents(20);
    const wxPoint slider = navi->ClientToScreen(wxPoint(navi->mSliderRect.x + 7, navi->mSliderRect.y + 8));
    const int target = navi->TimeToX(TimeOfFrame(40), 0);
    Drag(slider, navi->ClientToScreen(wxPoint(target, 12)));
    // The slider is released at the pixel of frame 40 and has to give that frame's time exactly,
    // without the rounding of the pixel position.
    EXPECT_NEAR(editor->mNaviCurrent.GetDouble(), TimeOfFrame(40), 1e-9);
}

// Types into the side panel one row after the other. Each step waits for the key to change before
// the next row is used, and the later steps check that the earlier entries are still there.
TEST_F(GraphEditorTest, TypedSidePanelValuesChangeTheActiveKey) {
    KeyChannel(0, {{20, 2.0}, {50, 4.0}, {80, 6.0}}, KeyType_Hermite);
    KeyChannel(1, {{20, 1.0}, {80, 1.0}});
    Link();
    hands.Click(editor->mShowPanelButton);
    ASSERT_TRUE(testutil::PumpUntil([this] { return editor->mNumPanel->IsShownOnScreen(); }));
    hands.ClickAt(KeyOnScreen(0, 1));
    ASSERT_TRUE(testutil::PumpUntil([] { return Position().mDims[0].GetKey(1).mSelected; }));
    // Lets the rows catch up with the newly selected key before anything is typed; a row filled in
    // later could replace the typed text.
    testutil::PumpUntil([this] { return editor->mActiveKeyValue.GetValue() == "4"; });
    MultiInputPanel_cls* keys = editor->mNumPanel->activeKeySection;
    hands.TypeAndReturn(testutil::UserHands::TextAt(keys, editor->mActiveKeyValue), "7.5");
    ASSERT_TRUE(testutil::PumpUntil([] { return Position().mDims[0].GetKey(1).mValue == 7.5; }));
    hands.TypeAndReturn(testutil::UserHands::TextAt(keys, editor->mActiveKeyEaseFactor), "0.25");
    ASSERT_TRUE(testutil::PumpUntil([] { return Position().mDims[0].GetKey(1).mEase == 0.25; }));
    // This row holds the time as a fraction of the scene. The move from 0.5 to 0.3 stays behind
    // the first key at 0.2, so the key keeps index 1, and the count of three shows that it was
    // moved and not copied.
    hands.TypeAndReturn(testutil::UserHands::TextAt(keys, editor->mActiveKeyXnorm), "0.3");
    ASSERT_TRUE(testutil::PumpUntil(
        [] { return Position().mDims[0].KeyCount() == 3 && Position().mDims[0].GetKey(1).mTime < 0.35; }));
    EXPECT_NEAR(Position().mDims[0].GetKey(1).mTime, 0.3, 1e-9);
    EXPECT_EQ(Position().mDims[0].GetKey(1).mEase, 0.25);
    // The type row is a choice: one step up from "Hermite (AUTO)" is "Linear".
    auto* type = dynamic_cast<wxComboBox*>(keys->GetRow(editor->mNumPanel->typeRow).mainControl);
    ASSERT_NE(type, nullptr);
    type->SetFocus();
    ASSERT_TRUE(testutil::PumpUntil([type] { return type->HasFocus(); }));
    hands.Press(WXK_UP);
    ASSERT_TRUE(testutil::PumpUntil([] { return Position().mDims[0].GetKey(1).mType == KeyType_Linear; }));
    EXPECT_EQ(Position().mDims[0].GetKey(0).mType, KeyType_Hermite) << "only the active key";
    MultiInputPanel_cls* values = editor->mNumPanel->parameterSection;
    // Channel 1 has no key at 0.65, where its two keys of 1.0 give the value 1. Entering 3 there
    // must create a key.
    editor->mNaviCurrent.SetValue("0.65");
    // The navigator was set directly, so the rows are brought to its new time before typing
    // starts.
    editor->RefreshEditor();
    hands.TypeAndReturn(testutil::UserHands::TextAt(values, editor->mCurrent[1]), "3");
    ASSERT_TRUE(testutil::PumpUntil([] { return Position().mDims[1].HasKeyAt(0.65); }));
    EXPECT_DOUBLE_EQ(Position().mDims[1].ValueAt(0.65), 3.0);
}

// Moves typed into the active-key rows that carry the key past its
// neighbours: the typed ease factor belongs to the key that moved.
TEST_F(GraphEditorTest, TypedEaseLandsOnTheMovedKey) {
    // Each key's value is its frame divided by 10, so a key can be told apart after a move: the
    // one from frame 30 still has 3.0 at frame 70. The first two moves end on a frame that has a
    // key already, and the key found there must be the moved one.
    const struct {
        const char* name;
        int from;
        int to;
    } moves[] = {{"past the next key", 30, 70},
                 {"past two keys", 10, 90},
                 {"back past the previous", 70, 20},
                 {"no reordering", 50, 55}};
    for (const auto& m : moves) {
        SCOPED_TRACE(m.name);
        std::vector<std::pair<int, double>> keys = {{10, 1.0}, {30, 3.0}, {50, 5.0}, {70, 7.0}, {90, 9.0}};
        KeyChannel(0, keys, KeyType_Hermite);
        Link();
        Param& x = Position().mDims[0];
        const int index = x.FindKeyAt(TimeOfFrame(m.from));
        ASSERT_GE(index, 0);
        x.SelectKey(index, true, false, -1);
        editor->mActiveParamIndex.SetInt(0);
        // Fills the rows from the selected key first; the two values set next then count as what
        // the user typed.
        editor->UpdateFields();
        editor->mActiveKeyXnorm.SetValue(wxString::FromCDouble(TimeOfFrame(m.to)));
        editor->mActiveKeyEaseFactor.SetValue("0.5");
        // Applies time and ease in a single call. The new time can change the key's index, so an
        // ease written to the old index would land on a neighbour.
        editor->ApplyActiveKeyFields();
        // The index from before the move may now belong to another key, so the key is looked up by
        // its new time.
        const int moved = x.FindKeyAt(TimeOfFrame(m.to));
        ASSERT_GE(moved, 0);
        EXPECT_EQ(x.GetKey(moved).mEase, 0.5);
        EXPECT_DOUBLE_EQ(x.GetKey(moved).mValue, m.from / 10.0);
        for (int k = 0; k < x.KeyCount(); ++k)
            if (k != moved) {
                // KeyChannel leaves the ease alone, so an untouched key still has the default of
                // 1.0.
                EXPECT_EQ(x.GetKey(k).mEase, 1.0) << "key " << k;
            }
    }
}

// The rows show six digits: entering one row leaves the numbers of the other
// rows as the key has them, not as they were shown.
TEST_F(GraphEditorTest, EnteringOneRowKeepsTheKeysOtherNumbers) {
    // The value has more than six significant digits, so the row can only show it rounded, as
    // 1234.57.
    KeyChannel(0, {{10, 1234.5678}, {50, 2.0}}, KeyType_Hermite);
    Link();
    Param& x = Position().mDims[0];
    x.SelectKey(0, true, false, -1);
    editor->mActiveParamIndex.SetInt(0);
    editor->UpdateFields();
    ASSERT_EQ(editor->mActiveKeyValue.GetValue(), "1234.57");
    editor->mActiveKeyEaseFactor.SetValue("0.5");
    editor->ApplyActiveKeyFields();
    EXPECT_EQ(x.GetKey(0).mEase, 0.5);
    EXPECT_DOUBLE_EQ(x.GetKey(0).mValue, 1234.5678);
    // Time 0.1 is frame 10, where the first key stands, so the row of current values shows that
    // same rounded number.
    editor->mNaviCurrent.SetValue("0.1");
    editor->UpdateFields();
    const int cursor = gUndoHistory->GetCursor();
    editor->ApplyCurrentValues(true);
    EXPECT_EQ(gUndoHistory->GetCursor(), cursor) << "the shown value, entered again, is no edit";
    EXPECT_DOUBLE_EQ(x.GetKey(0).mValue, 1234.5678);
}

TEST_F(GraphEditorTest, ExtrapolationCopyPasteAndChannelSwitches) {
    Position().mLinked.SetValue("0"); // channels are selected one by one
    KeyChannel(0, {{20, 2.0}, {40, 4.0}});
    KeyChannel(1, {{20, 1.0}, {40, 3.0}});
    Link();
    // Sends the command straight to the editor's handler, as if the entry had been chosen.
    // ProcessEvent returns after the command is handled, so the checks that follow need no
    // waiting.
    auto menu = [this](int id) {
        wxCommandEvent e(wxEVT_MENU, id);
        e.SetEventObject(editor);
        editor->GetEventHandler()->ProcessEvent(e);
    };
    menu(CommandId::kExtrapolateAllOn);
    EXPECT_TRUE(Position().mDims[0].IsExtrapolated());
    // Channel 2 has no selected key and was not keyed here; "all" has to reach it too.
    EXPECT_TRUE(Position().mDims[2].IsExtrapolated());
    menu(CommandId::kExtrapolateAllOff);
    EXPECT_FALSE(Position().mDims[0].IsExtrapolated());
    Position().mDims[1].SelectKey(0, true, false, -1);
    menu(CommandId::kExtrapolateOn);
    EXPECT_FALSE(Position().mDims[0].IsExtrapolated()) << "no selected key in x";
    EXPECT_TRUE(Position().mDims[1].IsExtrapolated());

    // The third argument adds the key to the selection instead of replacing it, so both keys of
    // channel 1 are copied.
    Position().mDims[1].SelectKey(1, true, true, -1);
    menu(CommandId::kCopyKey);
    wxString copied;
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTextDataObject data;
    EXPECT_TRUE(wxTheClipboard->GetData(data));
    copied = data.GetText();
    wxTheClipboard->Close();
    // The offset is the time of the first copied key, frame 20. Pasting at 0.7 shifts the keys by
    // 0.7 - 0.2 = 0.5, so those from 0.2 and 0.4 arrive at 0.7 and 0.9 with their values 1 and 3.
    EXPECT_TRUE(copied.StartsWith("CopySelectedKeys::Offset::0.2\n"));
    editor->mNaviCurrent.SetValue("0.7");
    menu(CommandId::kPasteKey);
    EXPECT_EQ(Position().mDims[1].KeyCount(), 4);
    EXPECT_DOUBLE_EQ(Position().mDims[1].ValueAt(0.7), 1.0);
    EXPECT_DOUBLE_EQ(Position().mDims[1].ValueAt(0.9), 3.0);
    EXPECT_EQ(Position().mDims[0].KeyCount(), 2) << "only the copied channel's keys";

    // Pasting keys of another group does nothing here.
    EXPECT_TRUE(
        editor->PasteKeyText("CopySelectedKeys::Offset::0\nCopyParamGroup::SceneObjCtrl::Obj::Box::Scale\n"
                             "dim::0\n0::1::5::1::1\nEndCopyParamGroup\n"));
    // The text was accepted although it names the Scale group while the editor shows Position, so
    // the result alone does not tell whether keys were added; the count does.
    EXPECT_EQ(Position().mDims[0].KeyCount(), 2);

    // Without a selected key "Copy Key" leaves the clipboard alone.
    for (Param& p : Position().mDims)
        p.DeselectAllKeys();
    ASSERT_TRUE(wxTheClipboard->Open());
    // The clipboard takes ownership of the data object, so it is not deleted here.
    wxTheClipboard->SetData(new wxTextDataObject("kept"));
    wxTheClipboard->Close();
    menu(CommandId::kCopyKey);
    ASSERT_TRUE(wxTheClipboard->Open());
    EXPECT_TRUE(wxTheClipboard->GetData(data));
    wxTheClipboard->Close();
    EXPECT_EQ(data.GetText(), "kept");

    hands.Click(editor->mLockButtons[1]);
    ASSERT_TRUE(testutil::PumpUntil([] { return Position().mDims[1].mLocked.GetInt() == 1; }));
    editor->UpdateChannelButtons();
    Paint();
    EXPECT_TRUE(editor->mPlot->GetMarkerRects()[1].empty()) << "a locked channel's keys take no clicks";
    hands.Click(editor->mLockButtons[1]);
    ASSERT_TRUE(testutil::PumpUntil([] { return Position().mDims[1].mLocked.GetInt() == 0; }));
}

TEST_F(GraphEditorTest, RenamedObjectsKeepEveryLinkRight) {
    // Only the object's own part of the path may change, and only on a full match. With
    // "Scale::Size" the third part of "SceneObjCtrl::Obj::Scale::Material::Scale" changes and the
    // last stays. "Bo" must not match "Box", an object named "Obj" must not be confused with the
    // fixed part before it, and a filter path is left alone.
    const struct {
        const char* link;
        const char* rename;
        const char* expected;
    } cases[] = {
        {"SceneObjCtrl::Obj::Color::ColorCurve::Range", "Color::Tint",
         "SceneObjCtrl::Obj::Tint::ColorCurve::Range"},
        {"SceneObjCtrl::Obj::Box::Position", "Box::Crate", "SceneObjCtrl::Obj::Crate::Position"},
        {"SceneObjCtrl::Obj::Pos::Position", "Pos::P", "SceneObjCtrl::Obj::P::Position"},
        {"SceneObjCtrl::Obj::Scale::Material::Scale", "Scale::Size",
         "SceneObjCtrl::Obj::Size::Material::Scale"},
        {"SceneObjCtrl::Obj::Box::Position", "Bo::Crate", "SceneObjCtrl::Obj::Box::Position"},
        {"SceneObjCtrl::Obj::Obj::Position", "Obj::Thing", "SceneObjCtrl::Obj::Thing::Position"},
        {"FilterCtrl::Box::Level", "Box::Crate", "FilterCtrl::Box::Level"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        // The link is kept as a path, so it can name objects that are not in this scene. The
        // forced selection gives each case its own starting link.
        editor->SelectParamGroup(c.link, true);
        editor->DispatchNotify("RenameObject", c.rename);
        EXPECT_EQ(editor->GetLinkPath(), c.expected);
    }
    editor->SelectParamGroup(kBoxPosition, true);
    // "Bo" is only the beginning of "Box", so deleting it must keep the link; deleting "Box"
    // itself clears it.
    editor->DispatchNotify("DeleteObject", "Bo");
    EXPECT_EQ(editor->GetLinkPath(), kBoxPosition);
    editor->DispatchNotify("DeleteObject", "Box");
    EXPECT_EQ(editor->GetLinkPath(), "None");
}

// Writes the frame's layout with changed settings, alters two of them in the text to values out of
// bounds, and reads it back. This shows both that the settings survive and that the editor copes
// with such numbers.
TEST_F(GraphEditorTest, SettingsRoundTripThroughTheLayoutText) {
    KeyChannel(0, {{20, 2.0}, {80, 6.0}});
    Link();
    editor->mValueRuler->SetValueRange(-2.0, 3.5);
    editor->RefreshStrips();
    editor->mNaviCurrent.SetValue("0.25");
    editor->mPinned.SetValue("1");
    editor->mNumPanelShown.SetValue("1");
    // Setting the value alone does not touch the window; this call brings the panel in line with
    // it.
    editor->ApplyNumPanelShown();
    editor->mNumPanel->closedSections.Add("active key");
    wxString layout;
    frame->WriteLayout(layout);
    ASSERT_TRUE(layout.Contains(
        "ConfItemList::Begin::GraphEditor\nLinkedParamGroup=SceneObjCtrl::Obj::Box::Position\n"))
        << layout;
    EXPECT_TRUE(layout.Contains("ViewY=-2 3.5\n"));
    // Index 7 lies beyond the three channels, and 4 to 4 is a range without any span. The
    // replacement relies on the index still being -1, as no key was clicked.
    layout.Replace("ActiveParamIndex=-1", "ActiveParamIndex=7");
    layout.Replace("ViewY=-2 3.5", "ViewY=4 4");

    ReadLayout(layout);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetLinkPath(), kBoxPosition);
    EXPECT_EQ(editor->mNaviCurrent.GetDouble(), 0.25);
    EXPECT_EQ(editor->mPinned.GetInt(), 1);
    EXPECT_TRUE(editor->mNumPanel->IsShown());
    EXPECT_NE(editor->mNumPanel->closedSections.Index("active key"), wxNOT_FOUND);
    EXPECT_EQ(editor->mActiveParamIndex.GetInt(), 7);
    EXPECT_EQ(editor->GetActiveParam(), nullptr) << "index 7 of three channels names none";
    // With no active channel there is no key to write to; the call must simply come back.
    editor->ApplyActiveKeyFields();
    double lo = 0, hi = 0;
    editor->mValueRuler->GetValueRange(lo, hi);
    EXPECT_GT(hi - lo, 0.0) << "an empty range read from text is widened";
    // The widening goes equally far both ways, so the middle stays at 4.
    EXPECT_NEAR((lo + hi) / 2, 4.0, 1e-6);
    Paint();
    const int y = editor->mPlot->ValueToY(4.0);
    // Converting a value to a pixel divides by the span. The bounds show that the widened range
    // gives a usable position, not one far out of reach.
    EXPECT_GT(y, -1000000);
    EXPECT_LT(y, 1000000);
}

// A double click on a key opens its key dialog, the group's when every
// channel of a linked group has a key there; with shift, or on empty space, none.
TEST_F(GraphEditorTest, DoubleClickOpensTheKeyDialogOfTheKey) {
    Position().mLinked.SetValue("1");
    for (int i = 0; i < 3; ++i)
        KeyChannel(i, {{20, 1.0 + i}, {60, 5.0 + i}});
    Position().mDims[2].SetKeys({Position().mDims[2].GetKey(0)}); // z has no key at frame 60
    Link();
    std::vector<wxString> opened;
    // Notes the title of every dialog that comes up and cancels it.
    std::function<void(wxIdleEvent&)> cancel = [&](wxIdleEvent& idle) {
        // Skip lets the other idle handlers run as well.
        idle.Skip();
        auto* dialog = dynamic_cast<wxDialog*>(wxWindow::FindWindowByName("KeyDialog"));
        // The dialog can exist before its modal loop runs, and EndModal is only valid once it
        // does, so earlier idle events pass by.
        if (!dialog || !dialog->IsShown() || !dialog->IsModal()) return;
        opened.push_back(dialog->GetTitle());
        dialog->EndModal(wxID_CANCEL);
    };
    // Bound to the application, the handler also runs inside the dialog's modal loop. Nothing else
    // closes the dialog, and the test would otherwise wait in that loop.
    wxTheApp->Bind(wxEVT_IDLE, cancel);
    const wxString x = Position().mDims[0].GetName();
    const wxRect plot = editor->mPlot->GetScreenRect();
    // All points are worked out before the first click, which works because no case changes a key:
    // each dialog is cancelled. At frame 20 all three channels have a key; at frame 60 the third
    // has none, so the dialog is for one channel.
    const struct {
        const char* name;
        wxPoint at;
        int modifier;
        const char* title; // empty: no dialog
    } cases[] = {
        {"every channel keyed: the group's dialog", KeyOnScreen(0, 0), 0, "Position"},
        {"one channel keyed: the key's own dialog", KeyOnScreen(0, 1), 0, "Position::"},
        {"with shift: none", KeyOnScreen(1, 1), WXK_SHIFT, ""},
        {"empty space: none", wxPoint(plot.x + 8, plot.GetBottom() - 8), 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        hands.sim.MouseMove(c.at);
        testutil::PumpEvents(10);
        if (c.modifier) hands.sim.KeyDown(c.modifier);
        hands.sim.MouseDblClick();
        if (c.modifier) hands.sim.KeyUp(c.modifier);
        testutil::PumpEvents(40);
        if (*c.title) {
            ASSERT_TRUE(testutil::PumpUntil([&] { return !opened.empty(); }));
            // A title ending in "::" is completed with the channel's name, so "Position::" stands
            // for the dialog of channel x.
            EXPECT_EQ(opened.front(),
                      wxString(c.title) + (wxString(c.title).EndsWith("::") ? x : wxString()));
        }
        // Ends any chance of the next case's first click pairing with this one.
        hands.ClickAt(wxPoint(plot.x + plot.width / 2, plot.y + 8));
        testutil::PumpEvents(20);
        // Checked after the extra click and its pump, which gives a dialog that comes up late time
        // to be noticed.
        if (!*c.title) {
            EXPECT_TRUE(opened.empty()) << opened.front();
        }
    }
    // The handler refers to local variables, so it must be gone before they are. Unbind needs the
    // same functor object as Bind, hence the named variable.
    wxTheApp->Unbind(wxEVT_IDLE, cancel);
}

TEST_F(GraphEditorTest, KeyDialogOfAFilterCurveEditsTheFilterKey) {
    // A filter named like the scene's box: the dialog must reach the filter.
    ASSERT_TRUE(gFilterCtrl->NewFilter("Exposure_cls", "Box"));
    ParamGroup* level = gFilterCtrl->FindParamGroup("FilterCtrl::Box::Level");
    ASSERT_NE(level, nullptr);
    Param& low = level->mDims[0];
    low.mTimeDepend.SetValue("1");
    Key a, b;
    a.mTime = 0.2;
    a.mValue = 0.1;
    b.mTime = 0.6;
    b.mValue = 0.3;
    low.SetKeys({a, b});
    editor->SelectParamGroup("FilterCtrl::Box::Level", true);
    editor->mValueRuler->SetValueRange(-0.5, 1.0);
    editor->RefreshStrips();
    // Keeps the box's Position as text. Comparing it after the dialog closes shows that the object
    // of the same name was not edited in the filter's place.
    const wxString sceneBefore = [] {
        wxString s;
        Position().WriteBlock(s);
        return s;
    }();
    // The dialog's path begins with "Scene Filter" where the link says "FilterCtrl"; this prefix
    // tells the filter from the scene object.
    EXPECT_EQ(editor->mPlot->KeyDialogPath(0), "Scene Filter::Box::Level::" + low.GetName());

    const wxPoint key = KeyOnScreen(0, 1);
    bool answered = false;
    // Answers the dialog from its own loop, once it is up.
    std::function<void(wxIdleEvent&)> answer = [&](wxIdleEvent& idle) {
        idle.Skip();
        wxDialog* dialog = dynamic_cast<wxDialog*>(wxWindow::FindWindowByName("KeyDialog"));
        // Idle events keep coming while the dialog is open; the flag stops the input from being
        // sent a second time.
        if (answered || !dialog || !dialog->IsShown()) return;
        auto* panel = dynamic_cast<MultiInputPanel_cls*>(wxWindow::FindWindowByName("Parameter Key", dialog));
        wxTextCtrl* value = panel ? dynamic_cast<wxTextCtrl*>(panel->GetRow(1).mainControl) : nullptr;
        wxWindow* ok = dialog->FindWindow(wxID_OK);
        // Without the expected controls the dialog is cancelled, as its modal loop would not end
        // otherwise. The flag stays false, so the wait below fails and reports it.
        if (!value || !ok) {
            dialog->EndModal(wxID_CANCEL);
            return;
        }
        answered = true;
        // The user's hands, handled by the dialog's own loop once this returns.
        const wxRect field = value->GetScreenRect();
        hands.sim.MouseMove(wxPoint(field.x + field.width / 2, field.y + field.height / 2));
        hands.sim.MouseClick();
        // Selects the old text, so that the typed number replaces it.
        hands.sim.Char('a', wxMOD_CONTROL);
        hands.sim.Text("0.45");
        const wxRect button = ok->GetScreenRect();
        hands.sim.MouseMove(wxPoint(button.x + button.width / 2, button.y + button.height / 2));
        hands.sim.MouseClick();
    };
    wxTheApp->Bind(wxEVT_IDLE, answer);
    hands.sim.MouseMove(key);
    testutil::PumpEvents(20);
    hands.sim.MouseClick(wxMOUSE_BTN_RIGHT);
    // Both conditions are needed: before the dialog opens there is no window of that name either.
    const bool closed =
        testutil::PumpUntil([&] { return answered && !wxWindow::FindWindowByName("KeyDialog"); });
    wxTheApp->Unbind(wxEVT_IDLE, answer);
    ASSERT_TRUE(closed);
    EXPECT_DOUBLE_EQ(low.GetKey(1).mValue, 0.45);
    wxString sceneAfter;
    Position().WriteBlock(sceneAfter);
    EXPECT_EQ(sceneAfter, sceneBefore);

    // A drag on the filter curve moves the filter's key, as one undo step.
    const int cursor = gUndoHistory->GetCursor();
    const wxPoint first = KeyOnScreen(0, 0);
    const wxRect plot = editor->mPlot->GetScreenRect();
    hands.ClickAt(wxPoint(plot.x + 8, plot.y + 8)); // no double click with the right press
    // The filter's key stands at 0.2, and this is the way to 0.3 in pixels.
    const int dx = editor->mPlot->TimeToX(0.3) - editor->mPlot->TimeToX(0.2);
    Drag(first, first + wxPoint(dx, 0));
    ASSERT_TRUE(testutil::PumpUntil([&] { return low.GetKey(0).mTime > 0.25; }));
    EXPECT_NEAR(low.GetKey(0).mTime, 0.3, 1e-9);
    gUndoHistory->Undo();
    EXPECT_NEAR(low.GetKey(0).mTime, 0.2, 1e-9);
    EXPECT_EQ(gUndoHistory->GetCursor(), cursor);
}

// The button row under the plot, clicked: key jumps, insert and delete at
// the navigator, the value range fitted and zoomed.
TEST_F(GraphEditorTest, ButtonRowJumpsInsertsDeletesAndFitsTheValueRange) {
    // Finds a button by its command id. A failed ASSERT leaves only this lambda, so the test goes
    // on to its own wait.
    auto click = [this](int id) {
        wxWindow* button = editor->FindWindow(id);
        ASSERT_NE(button, nullptr) << id;
        hands.Click(button);
    };
    // Without a group the jumps go to the ends and the key buttons record nothing.
    const int unlinked = gUndoHistory->GetCursor();
    click(CommandId::kJumpKeyNext);
    ASSERT_TRUE(testutil::PumpUntil([this] { return editor->mNaviCurrent.GetDouble() == 1.0; }));
    click(CommandId::kJumpKeyPrevious);
    ASSERT_TRUE(testutil::PumpUntil([this] { return editor->mNaviCurrent.GetDouble() == 0.0; }));
    click(CommandId::kInsertKeyAtNavigator);
    click(CommandId::kDeleteKeyAtNavigator);
    click(CommandId::kLinkToggle);
    EXPECT_EQ(gUndoHistory->GetCursor(), unlinked);

    for (int i = 0; i < 3; ++i)
        KeyChannel(i, {{10, 3.0}, {90, 3.0}});
    Link();
    auto range = [this] {
        double lo = 0, hi = 0;
        editor->mValueRuler->GetValueRange(lo, hi);
        return std::make_pair(lo, hi);
    };
    // The cases follow one another. Constant curves at 3 are given a half-span of 0.5; zooming in
    // makes it 0.5 * 0.6 = 0.3, so 2.7 to 3.3, and zooming out makes it 0.3 * 1.4 = 0.42, so 2.58
    // to 3.42.
    const struct {
        const char* name;
        int id;
        double lo, hi;
    } fits[] = {{"constant curves fit one unit around them", CommandId::kRescaleValues, 2.5, 3.5},
                {"zoom in keeps 0.6 of the half-span", CommandId::kZoomValueIn, 2.7, 3.3},
                {"zoom out widens by 1.4, not back to the start", CommandId::kZoomValueOut, 2.58, 3.42}};
    for (const auto& f : fits) {
        SCOPED_TRACE(f.name);
        const auto before = range();
        click(f.id);
        ASSERT_TRUE(testutil::PumpUntil([&] { return range() != before; }));
        EXPECT_NEAR(range().first, f.lo, 1e-5);
        EXPECT_NEAR(range().second, f.hi, 1e-5);
        double lo = 0, hi = 0;
        editor->mPlot->GetValueRange(lo, hi);
        EXPECT_EQ(std::make_pair(lo, hi), range()) << "the plot shows the ruler's range";
    }
    // Starts from the zoomed range left by the last case, so the return to 2.5 shows that
    // switching this on fits the range without a further command.
    click(CommandId::kZoomValueAuto);
    ASSERT_TRUE(testutil::PumpUntil([this] { return editor->mZoomAuto.GetInt() == 1; }));
    EXPECT_NEAR(range().first, 2.5, 1e-5) << "zoom auto fits at once";
    click(CommandId::kZoomValueAuto);
    ASSERT_TRUE(testutil::PumpUntil([this] { return editor->mZoomAuto.GetInt() == 0; }));

    KeyChannel(0, {{20, 2.0}, {50, 4.0}});
    KeyChannel(1, {{30, 1.0}});
    KeyChannel(2, {{50, 0.0}});
    // The keys were set directly on the channels, so the editor is told to take them in.
    editor->RefreshEditor();
    // One walk over the key times of all channels together, 20, 30 and 50, starting where the
    // earlier jump left the navigator, at 0. Each jump begins where the last one ended, so the
    // order of the rows matters.
    const struct {
        const char* name;
        int id;
        int frame; // -1: the end
    } jumps[] = {{"next key of any channel", CommandId::kJumpKeyNext, 20},
                 {"a key exactly at the navigator is skipped", CommandId::kJumpKeyNext, 30},
                 {"keys of two channels at one time", CommandId::kJumpKeyNext, 50},
                 {"past the last key", CommandId::kJumpKeyNext, -1},
                 {"back", CommandId::kJumpKeyPrevious, 50},
                 {"back again", CommandId::kJumpKeyPrevious, 30},
                 {"back to the first key", CommandId::kJumpKeyPrevious, 20},
                 {"no key before: the start", CommandId::kJumpKeyPrevious, 0},
                 {"forward from the start", CommandId::kJumpKeyNext, 20},
                 {"forward to a key of one channel", CommandId::kJumpKeyNext, 30}};
    for (const auto& j : jumps) {
        SCOPED_TRACE(j.name);
        const double want = j.frame < 0 ? 1.0 : TimeOfFrame(j.frame);
        click(j.id);
        ASSERT_TRUE(testutil::PumpUntil([&] {
            return std::abs(editor->mNaviCurrent.GetDouble() - want) < 1e-9;
        })) << editor->mNaviCurrent.GetValue();
    }

    // At frame 30 only channel 1 has a key: Insert gives the others one, as one step.
    const int cursor = gUndoHistory->GetCursor();
    click(CommandId::kInsertKeyAtNavigator);
    ASSERT_TRUE(testutil::PumpUntil([] { return Position().mDims[0].HasKeyAt(TimeOfFrame(30)); }));
    EXPECT_TRUE(Position().mDims[2].HasKeyAt(TimeOfFrame(30)));
    // Channel 1 already had its key at this frame, so it must not get a second one.
    EXPECT_EQ(Position().mDims[1].KeyCount(), 1);
    click(CommandId::kDeleteKeyAtNavigator);
    ASSERT_TRUE(testutil::PumpUntil([] { return !Position().mDims[0].HasKeyAt(TimeOfFrame(30)); }));
    EXPECT_FALSE(Position().mDims[2].HasKeyAt(TimeOfFrame(30)));
    // The undo steps come off in reverse: first the delete, then the insert.
    gUndoHistory->Undo();
    EXPECT_TRUE(Position().mDims[0].HasKeyAt(TimeOfFrame(30))) << "delete was one step";
    gUndoHistory->Undo();
    EXPECT_FALSE(Position().mDims[0].HasKeyAt(TimeOfFrame(30))) << "insert was one step";
    EXPECT_EQ(gUndoHistory->GetCursor(), cursor);
}

TEST_F(GraphEditorTest, TicModeSceneLengthAndPinFollowTheUser) {
    Link();
    // Frames 10 to 20 of 100, labelled in the unit of each mode.
    gTimeCtrl->mSubFrameMax.SetValue("2");
    editor->mAAMin.SetInt(10);
    editor->mAAMax.SetInt(20);
    // The button steps through the modes in this order. Frames 10 and 20 become 20 and 40 with two
    // sub-frames each, 0.1 and 0.2 as fractions of 100 frames, and stay 10 and 20 in the last
    // mode.
    const struct {
        long long mode;
        const char* label;
        double from, to;
    } modes[] = {{1, "Scene Frame", 20, 40}, {2, "Normalized Time", 0.1, 0.2}, {0, "Sequence Index", 10, 20}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.label);
        hands.Click(editor->FindWindow(CommandId::kTimelineTicMode));
        ASSERT_TRUE(testutil::PumpUntil([&] { return editor->mTicMode.GetInt() == m.mode; }));
        EXPECT_EQ(editor->mTicModeText->GetLabel(), m.label);
        // The ruler's limits are worked out by this call, so they are read only after it.
        editor->mTimeRuler->UpdateRange();
        EXPECT_NEAR(editor->mTimeRuler->valueFrom, m.from, 1e-6);
        EXPECT_NEAR(editor->mTimeRuler->valueTo, m.to, 1e-6);
    }

    const struct {
        const char* name;
        int before, after;
        long long aaMax, want;
    } lengths[] = {{"a range to the end follows the end", 100, 200, 100, 200},
                   {"a shorter range stays", 100, 200, 50, 50},
                   {"a range past the new end is clamped", 200, 100, 150, 100}};
    for (const auto& l : lengths) {
        SCOPED_TRACE(l.name);
        gTimeCtrl->SetFrameMax(l.before);
        // The editor learns of a new length when the requests are processed. Doing this before
        // mAAMax is set keeps the first change from altering the value under test.
        controller->ProcessRequests();
        editor->mAAMax.SetInt(l.aaMax);
        gTimeCtrl->SetFrameMax(l.after);
        controller->ProcessRequests();
        EXPECT_EQ(editor->mAAMax.GetInt(), l.want);
    }

    // The time zoom halves and doubles the distances to the scene's frame.
    gTimeCtrl->SetFrameCurrent(40);
    editor->mAAMin.SetInt(0);
    editor->mAAMax.SetInt(100);
    // With the scene at frame 40, zooming in on 0 to 100 gives 40 - 40 / 2 = 20 and 40 + 60 / 2 =
    // 70; zooming out from there gives 40 - 20 * 2 = 0 and 40 + 30 * 2 = 100.
    const struct {
        int id;
        long long lo, hi;
    } zooms[] = {{CommandId::kZoomPlus, 20, 70}, {CommandId::kZoomMinus, 0, 100}};
    for (const auto& z : zooms) {
        wxCommandEvent e(wxEVT_MENU, z.id);
        e.SetEventObject(editor);
        editor->GetEventHandler()->ProcessEvent(e);
        EXPECT_EQ(editor->mAAMin.GetInt(), z.lo);
        EXPECT_EQ(editor->mAAMax.GetInt(), z.hi);
    }

    const bool linked = Position().IsLinked();
    hands.Click(editor->mLinkButton);
    ASSERT_TRUE(testutil::PumpUntil([&] { return Position().IsLinked() != linked; }));
    gUndoHistory->Undo();
    EXPECT_EQ(Position().IsLinked(), linked) << "the link toggle is one step";

    const wxString scale = "SceneObjCtrl::Obj::Box::Scale";
    // Set to a real channel, so that both keeping it while pinned and resetting it to -1 later can
    // be seen.
    editor->mActiveParamIndex.SetInt(0);
    hands.Click(editor->mPinButton);
    ASSERT_TRUE(testutil::PumpUntil([this] { return editor->mPinned.GetInt() == 1; }));
    AppHooks::Broadcast("SelectParamGroup", scale);
    EXPECT_EQ(editor->GetLinkPath(), kBoxPosition) << "a pinned editor keeps its group";
    EXPECT_EQ(editor->mActiveParamIndex.GetInt(), 0);
    editor->SelectParamGroup(scale, true); // what the group picker does
    EXPECT_EQ(editor->GetLinkPath(), scale);
    EXPECT_EQ(editor->mActiveParamIndex.GetInt(), -1) << "a new group has no active channel yet";
    hands.Click(editor->mPinButton);
    ASSERT_TRUE(testutil::PumpUntil([this] { return editor->mPinned.GetInt() == 0; }));
    AppHooks::Broadcast("SelectParamGroup", kBoxPosition);
    EXPECT_EQ(editor->GetLinkPath(), kBoxPosition);
}

// The drop-down beside the group label walks from every scene object down to
// one of its parameter groups: an object opens its own groups ("Position",
// "RotationEuler", "Quaternion", "Scale"), then its attributes, each opening
// its groups in turn. The chosen group is linked and its keyed curves drawn.
TEST_F(GraphEditorTest, DropDownWalksEveryObjectDownToItsGroupsAndShowsTheChosenCurves) {
    // New objects go to the end of the menu, after the four of the start-up scene, so Crate has
    // index 4 and Flow index 5.
    gSceneObjCtrl->NewObject("MeshObj", "Crate");
    gSceneObjCtrl->NewObject("Streamline", "Flow");
    testutil::PumpEvents(20);
    wxWindow* dropDown = editor->FindWindow(CommandId::kObjectDropDown);
    ASSERT_NE(dropDown, nullptr);
    testutil::PopupMenuHands menus(editor, hands);

    const std::vector<std::string> objects = {"World  >",  "Initial Light  >", "Box  >",
                                              "Camera  >", "Crate  >",         "Flow  >"};
    // Walk takes the entry to choose at each menu level and returns the entries of each menu it
    // opened. With -1 it only looks, so {4, -1} opens the object list and Crate's menu and chooses
    // nothing.
    auto seen = menus.Walk(dropDown, {-1});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], objects);

    const std::vector<std::string> ownGroups = {"Position", "RotationEuler", "Quaternion", "Scale"};
    auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> all = ownGroups;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    const struct {
        int object;
        std::vector<std::string> items;
    } cases[] = {
        {4, with({"Material  >"})},
        {5, with({"Material.0  >", "ColorCurve.0  >", "StreamlineProp  >"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(objects[static_cast<size_t>(c.object)]);
        seen = menus.Walk(dropDown, {c.object, -1});
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1], c.items);
    }

    // Every attribute opens groups that the editor links to.
    for (const auto& c : cases)
        for (size_t a = ownGroups.size(); a < c.items.size(); ++a) {
            SCOPED_TRACE(c.items[a]);
            // The loop starts after the four own groups, so it visits attributes only. For Flow,
            // {5, 5, 0} opens the object list, then Flow, then "ColorCurve.0", and chooses its
            // first group.
            seen = menus.Walk(dropDown, {c.object, static_cast<int>(a), 0});
            ASSERT_EQ(seen.size(), 3u);
            EXPECT_FALSE(seen[2].empty());
            EXPECT_NE(editor->GetLinkedGroup(), nullptr) << editor->GetLinkPath();
        }

    // Choosing Crate › Position links it and draws its keyed curves.
    ParamGroup* crate = gSceneObjCtrl->FindParamGroupByPath("SceneObjCtrl::Obj::Crate::Position");
    ASSERT_NE(crate, nullptr);
    const double values[3] = {2.0, 5.0, 8.0};
    for (size_t i = 0; i < 3; ++i) {
        Param& p = crate->mDims[i];
        p.mTimeDepend.SetValue("1");
        std::vector<Key> keys(2);
        keys[0].mTime = TimeOfFrame(10);
        keys[0].mValue = values[i];
        keys[1].mTime = TimeOfFrame(60);
        keys[1].mValue = values[i] + 1.0;
        for (Key& k : keys)
            k.mType = KeyType_Linear;
        p.SetKeys(keys);
    }
    seen = menus.Walk(dropDown, {4, 0});
    ASSERT_EQ(seen.size(), 2u);
    ASSERT_EQ(editor->GetLinkPath(), "SceneObjCtrl::Obj::Crate::Position");
    // Compares pointers, so the editor has to be linked to this very group and not to another with
    // the same channels.
    EXPECT_EQ(editor->GetLinkedGroup(), crate);
    editor->mValueRuler->SetValueRange(-1.0, 11.0);
    editor->RefreshStrips();
    testutil::PumpEvents(20);
    const wxImage image = Paint();
    GraphPanel_cls* plot = editor->mPlot;
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(plot->GetMarkerRects()[i].size(), 2u) << "a marker per key";
        const int x = (plot->TimeToX(TimeOfFrame(10)) + plot->TimeToX(TimeOfFrame(60))) / 2;
        // Both keys are linear and 1.0 apart, so halfway between them the curve is 0.5 above the
        // first value.
        EXPECT_TRUE(
            HasColourNear(image, x, plot->ValueToY(values[i] + 0.5), GraphPanel_cls::kChannelColours[i], 2))
            << "the curve in the channel's colour between the keys";
    }
}

// A key dragged in a group whose channels share their key times ("Linked="
// on, the default) takes the keys of the other channels at its time along;
// with the group's link toggle off, only the dragged channel's key moves.
// Either way the drag is one undo step.
TEST_F(GraphEditorTest, DragMovesTheKeysTheClickSelectedInOneUndoStep) {
    const struct {
        const char* name;
        bool unlink;
        std::vector<bool> moved;
    } cases[] = {
        {"linked group", false, {true, true, true}},
        {"link toggled off", true, {true, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Keys and link state are set again for each case, so the second does not depend on what
        // the first left behind.
        for (int i = 0; i < 3; ++i)
            KeyChannel(i, {{10, 1.0 + i}, {23, 4.0 + i}, {80, 2.0 + i}});
        Position().mLinked.SetValue("1");
        Link();
        if (c.unlink) {
            wxWindow* toggle = editor->FindWindow(CommandId::kLinkToggle);
            ASSERT_NE(toggle, nullptr);
            // Unlinks by the button and not by setting the value, which records an undo step of
            // its own.
            hands.Click(toggle);
            ASSERT_TRUE(testutil::PumpUntil([] { return !Position().IsLinked(); }));
        }
        const wxRect area = editor->mPlot->GetScreenRect();
        hands.ClickAt(wxPoint(area.x + 8, area.y + 8)); // clears the selection
        const wxPoint key = KeyOnScreen(0, 1);
        // Taken after the toggle was clicked, so that the cursor check counts only the drag.
        const int cursor = gUndoHistory->GetCursor();
        const int dx = editor->mPlot->TimeToX(TimeOfFrame(33)) - editor->mPlot->TimeToX(TimeOfFrame(23));
        Drag(key, key + wxPoint(dx, 0));
        ASSERT_TRUE(
            testutil::PumpUntil([] { return Position().mDims[0].GetKey(1).mTime > TimeOfFrame(28); }));
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(Position().mDims[i].GetKey(1).mTime, TimeOfFrame(c.moved[i] ? 33 : 23), 1e-9)
                << "channel " << i;
        gUndoHistory->Undo();
        EXPECT_EQ(gUndoHistory->GetCursor(), cursor) << "one undo step";
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(Position().mDims[i].GetKey(1).mTime, TimeOfFrame(23), 1e-9) << "channel " << i;
        // The first Undo took back the drag; this one takes back the toggle, after which the group
        // is linked again in both cases.
        if (c.unlink) gUndoHistory->Undo(); // the click on the link toggle
        EXPECT_TRUE(Position().IsLinked());
    }
}

// A drag straight up changes the key's value only: a key on a frame and a
// key between frames (on a sub-frame) keep their times exactly, with the
// group's link on or off, in one undo step.
TEST_F(GraphEditorTest, AVerticalKeyDragLeavesTheKeysTime) {
    // With two sub-frames per frame, 50.5 is a valid position for a key.
    gTimeCtrl->mSubFrameMax.SetValue("2");
    const struct {
        const char* name;
        double frame; // of the middle key
        bool linked;
    } cases[] = {
        {"on a frame, link off", 50.0, false},
        {"between frames, link off", 50.5, false},
        {"between frames, link on", 50.5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double n = gTimeCtrl->GetFrameMax();
        for (size_t i = 0; i < 3; ++i) {
            Param& p = Position().mDims[i];
            p.mTimeDepend.SetValue("1");
            // Built by hand because KeyChannel takes whole frames only. The values are 2, 4 and 6,
            // so the middle key starts at 4.
            std::vector<Key> keys(3);
            const double frames[3] = {20.0, c.frame, 80.0};
            for (size_t k = 0; k < 3; ++k) {
                keys[k].mTime = frames[k] / n;
                keys[k].mValue = 2.0 + 2.0 * static_cast<double>(k);
                keys[k].mType = KeyType_Linear;
            }
            p.SetKeys(keys);
        }
        Position().mLinked.SetValue(c.linked ? "1" : "0");
        Link();
        const wxRect area = editor->mPlot->GetScreenRect();
        hands.ClickAt(wxPoint(area.x + 8, area.y + 8)); // clears the selection
        const wxPoint key = KeyOnScreen(0, 1);
        const int cursor = gUndoHistory->GetCursor();
        // Negative, since rows count downwards and the key has to go up from 4 to 6.
        const int dy = editor->mPlot->ValueToY(6.0) - editor->mPlot->ValueToY(4.0);
        Drag(key, key + wxPoint(0, dy));
        ASSERT_TRUE(testutil::PumpUntil([] { return Position().mDims[0].GetKey(1).mValue > 5.0; }))
            << "the drag did not move the key";
        // Link shows a range of 12, from -1 to 11, so on a plot 400 pixels high one pixel is worth
        // 0.03. The dragged value can be off by that much through rounding.
        const double step = 12.0 / editor->mPlot->GetClientSize().y; // a pixel's worth of value
        for (size_t i = 0; i < 3; ++i) {
            const bool moved = i == 0 || c.linked;
            // Compared without any tolerance: the time has to be the same number as before,
            // neither worked out again from the pixel column nor moved to the nearest frame.
            EXPECT_EQ(Position().mDims[i].GetKey(1).mTime, c.frame / n) << "channel " << i;
            // A channel that was not dragged along has to keep exactly 4.0, hence the tolerance of
            // 0.
            EXPECT_NEAR(Position().mDims[i].GetKey(1).mValue, moved ? 6.0 : 4.0, moved ? step : 0.0)
                << "channel " << i;
        }
        gUndoHistory->Undo();
        EXPECT_EQ(gUndoHistory->GetCursor(), cursor) << "one undo step";
        EXPECT_EQ(Position().mDims[0].GetKey(1).mValue, 4.0);
    }
}

} // namespace
