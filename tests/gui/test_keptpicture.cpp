// The outliner and the channel list copy their last picture back while
// nothing in sight changed. Every change in sight must show on the next
// paint exactly as a full paint draws it.
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "common/guitestutil.h"
#include "common/mainwindowfixture.h"
#include "common/userhands.h"
#include "core/clsundohistory.h"
#include "panel/clskeptpicture.h"
#include "panel/clssplittablewindow.h"
#include "param/clsparam.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "property/clsoutliner.h"
#include "property/clsoutlinermain.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "timeline/clstimeline.h"
#include "timeline/clstimelineparam.h"

namespace {

// The size test comes first because memcmp reads a's pixel count from both buffers and would run
// past the end of a smaller b. wxImage holds three bytes per pixel, so a 400 by 300 picture
// compares 360000 bytes. Alpha is not compared.
bool SamePicture(const wxImage& a, const wxImage& b) {
    return a.GetSize() == b.GetSize() &&
           std::memcmp(a.GetData(), b.GetData(), static_cast<size_t>(a.GetWidth()) * a.GetHeight() * 3) == 0;
}

// SetUp builds one scene that both tests change. The tests hand their changes to
// ExpectChangeShows, which draws the panel into bitmaps through PictureOf. The panel pointers are
// set in SetUp and not freed here.
class KeptPictureTest : public testutil::MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        StartFrame();
        outliner = FindPanel<Outliner_cls>("OUTLINER");
        timeline = FindPanel<Timeline_cls>("TIMELINE");
        ASSERT_NE(outliner, nullptr);
        ASSERT_NE(timeline, nullptr);
        tree = outliner->GetTree();
        list = timeline->mChannels;
        MoveSash(outliner->GetParentSplitter(), 2, 700);
        MoveSash(timeline->GetParentSplitter(), 1, 60);
        frame->Raise();
        // The row filling below and the pictures take their size from the client area, so the new
        // sash positions must have taken effect first.
        ASSERT_TRUE(testutil::PumpUntil(
            [&] { return outliner->GetSize().x > 400 && list->GetClientSize().y > 300; }));
        // More rows than the outliner shows, in three levels, and a keyed box.
        SceneObjCtrl& scene = *gSceneObjCtrl;
        testutil::MakeThreeLevels(scene);
        // Each pass draws the tree before mRowCount is read again. With rows of 20 pixels and a
        // client height of 400, filling stops at 40 rows, which leaves room to scroll.
        while (tree->RowHeight() * tree->mRowCount < 2 * tree->GetClientSize().y) {
            scene.NewPrimitive(1, wxString::Format("Filler%d", tree->mRowCount));
            PictureOf(tree);
        }
        scene.SelectObject("", false, false, false);
        gTimeCtrl->SetFrameMax(100);
        Param& x = BoxX();
        x.mTimeDepend.SetValue("1");
        std::vector<Key> keys(3);
        for (size_t i = 0; i < keys.size(); ++i) {
            // The keys land at times 0.2, 0.4 and 0.6 with values 0, 1 and 2.
            keys[i].mTime = 0.2 * static_cast<double>(i + 1);
            keys[i].mValue = static_cast<double>(i);
        }
        x.SetKeys(keys);
        for (const char* row : {"Box", "Box::Position"})
            if (!list->IsOpen(row)) list->ToggleOpen(row);
        gUndoHistory->Clear();
        testutil::PumpEvents(20);
    }
    static Param& BoxX() { return Object("Box")->FindParamGroup("Position", "")->mDims[0]; }

    static wxImage Picture(const wxSize& size, const std::function<void(wxDC&)>& draw) {
        // A bitmap needs at least one pixel each way, so an empty client area still gives a valid
        // picture.
        wxBitmap bitmap(std::max(1, size.x), std::max(1, size.y));
        {
            // The inner scope destroys the DC, which releases the bitmap before it is converted.
            wxMemoryDC dc(bitmap);
            draw(dc);
        }
        return bitmap.ConvertToImage();
    }
    static wxImage PictureOf(OutlinerMain_cls* panel) {
        return Picture(panel->GetClientSize(), [panel](wxDC& dc) { panel->DrawTree(dc); });
    }
    static wxImage PictureOf(TimelineParam_cls* panel) {
        return Picture(panel->GetClientSize(), [panel](wxDC& dc) { panel->Draw(dc); });
    }

    // Paints twice (the second from the kept picture), makes the change, and
    // checks that the next paint shows what a full paint draws, and that the
    // change shows at all.
    template <class Panel> void ExpectChangeShows(Panel* panel, const std::function<void()>& change) {
        const wxImage before = PictureOf(panel);
        const uint64_t reuses = panel->KeptPicture().ReuseCount();
        EXPECT_TRUE(SamePicture(PictureOf(panel), before));
        // A failure here leaves only this helper: the change is not made, and the caller's loop
        // goes on to the next case from a different state.
        ASSERT_EQ(panel->KeptPicture().ReuseCount(), reuses + 1) << "an unchanged paint copies the picture";
        change();
        testutil::PumpEvents(20);
        const wxImage shown = PictureOf(panel);
        // Without this the second drawing could copy the kept picture too, and a stale picture
        // would match itself.
        panel->KeptPicture().Forget();
        const wxImage full = PictureOf(panel);
        EXPECT_TRUE(SamePicture(shown, full)) << "the next paint shows the change";
        // A change outside the visible area would pass the comparison above without testing
        // anything.
        EXPECT_FALSE(SamePicture(shown, before)) << "the change is in sight";
    }
    wxPoint OnTree(const wxRect& r) const { return tree->ClientToScreen(r.GetPosition() + r.GetSize() / 2); }
    // A negative result from FindRow becomes row 0, so a missing name picks the first row instead
    // of turning into a huge index.
    size_t TreeRow(const char* name) const { return static_cast<size_t>(std::max(0, tree->FindRow(name))); }

    Outliner_cls* outliner = nullptr;
    OutlinerMain_cls* tree = nullptr;
    Timeline_cls* timeline = nullptr;
    TimelineParam_cls* list = nullptr;
    testutil::UserHands hands;
};

TEST_F(KeptPictureTest, OutlinerShowsEveryChangeInSightOnTheNextPaint) {
    // The cases run in order on one scene, each starting from what the last one left. The undo
    // case relies on the eye click before it. The row rectangles are looked up when a change runs,
    // after the helper has drawn the tree.
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"a renamed object", [] { gSceneObjCtrl->RenameObject("Leaf", "Leaflet"); }},
        {"a click selects an object", [&] { hands.ClickAt(OnTree(tree->mNameRects[TreeRow("Mid")])); }},
        {"a click on the eye hides an object",
         [&] { hands.ClickAt(OnTree(tree->mVisibleRects[TreeRow("Box")])); }},
        {"a click on the toggle closes a group",
         [&] { hands.ClickAt(OnTree(tree->mGroupRects[TreeRow("Top")])); }},
        {"the object's visibility set back by undo", [] { gUndoHistory->Undo(); }},
        {"the list scrolled", [&] { tree->mOffset = static_cast<float>(-3 * tree->RowHeight()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectChangeShows(tree, c.change);
        hands.sim.MouseMove(frame->GetScreenPosition()); // no double click with the next press
        testutil::PumpEvents(20);
    }
}

TEST_F(KeptPictureTest, ChannelListShowsEveryChangeInSightOnTheNextPaint) {
    // These cases also build on each other. BoxX finds its object by the name "Box", so the rename
    // must follow every case that calls it. The moved key goes from 0.4 to 0.5, still between its
    // neighbours at 0.2 and 0.6.
    const struct {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"a moved key", [] { BoxX().EditKey(1, [](Key& k) { k.mTime = 0.5; }); }},
        {"a selected key", [] { BoxX().SetKeySelected(0, true); }},
        {"a changed value at the current time", [] { BoxX().EditKey(0, [](Key& k) { k.mValue = 9.0; }); }},
        {"the current time moved", [] { gTimeCtrl->SetFrameCurrent(30); }},
        {"a renamed object", [] { gSceneObjCtrl->RenameObject("Box", "Crate"); }},
        {"the list scrolled", [&] { list->mOffset = static_cast<float>(-2 * timeline->GetRowHeight()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectChangeShows(list, c.change);
    }
}

} // namespace
