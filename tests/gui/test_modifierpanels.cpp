// The property rows of the modifier kinds: each builds in a window, and the
// rows that depend on a choice or on the object show and hide with it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <wx/frame.h>

#include "common/globalsfixture.h"
#include "modifier/clsarraycopy.h"
#include "modifier/clsarraycopypanel.h"
#include "modifier/clsmodifyapparentsize.h"
#include "modifier/clsmodifyapparentsizepanel.h"
#include "modifier/clsmodifyparticlesize.h"
#include "modifier/clsmodifyparticlesizepanel.h"
#include "modifier/clsparticledownsizing.h"
#include "modifier/clsparticledownsizingpanel.h"
#include "modifier/clsparticleexclude.h"
#include "modifier/clsparticleexcludepanel.h"
#include "modifier/clsparticlefiltering.h"
#include "modifier/clsparticlefilteringpanel.h"
#include "modifier/clsparticlemerge.h"
#include "modifier/clstexspacemod.h"
#include "modifier/clstexspacemodpanel.h"
#include "modifier/clstracking.h"
#include "modifier/clstrackingpanel.h"
#include "panel/clsmodifierrows.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "sceneobj/clssceneobj.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/dataviewer/clsparticle.h"

namespace {

// Every test gets a real top-level frame, made once the base fixture is up and deleted before it
// goes down, so child windows of the frame die while the base fixture's globals still exist. The
// tests hand this frame to Build(), change values in the page or the scene object, call Update()
// and then read which rows are shown.
class ModifierPanelTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, "modifiers", wxDefaultPosition, wxSize(500, 900));
        frame->Show();
    }
    void TearDown() override {
        // Destroy() would put off deleting a top-level window until idle time; a plain delete
        // finishes before the base TearDown() runs.
        delete frame;
        GlobalsFixture::TearDown();
    }
    // A row counts as shown as soon as one of its controls is; a row without controls counts as
    // hidden. IsShown() reads the control's own flag, not whether its parents are visible.
    static bool Shown(MultiInputPanel_cls& panel, int row) {
        for (wxWindow* w : panel.GetRow(row).Controls())
            if (w->IsShown()) return true;
        return false;
    }
    wxFrame* frame = nullptr;
};

TEST_F(ModifierPanelTest, EveryKindBuildsItsRows) {
    ParticleFiltering_cls filtering("ParticleFiltering", "P");
    ModifyApparentSize_cls apparent("ModifyApparentSize", "P");
    ModifyParticleSize_cls size("ModifyParticleSize", "P");
    ParticleDownsizing_cls downsizing("ParticleDownsizing", "P");
    ParticleExclude_cls exclude("ParticleExclude", "P");
    ParticleMerge_cls merge("ParticleMerge", "P");
    ArrayCopy_cls copy("ArrayCopy", "P");
    Tracking_cls tracking("Tracking", "P");
    TexSpaceMod_cls tex("TextureSpaceModifier", "P");
    ParticleFilteringPanel_cls p1(filtering);
    ModifyApparentSizePanel_cls p2(apparent);
    ModifyParticleSizePanel_cls p3(size);
    ParticleDownsizingPanel_cls p4(downsizing);
    ParticleExcludePanel_cls p5(exclude);
    // The merge goes through the same page and rows classes as the exclusion, so only the modifier
    // passed in can make their row counts differ.
    ParticleExcludePanel_cls p6(merge);
    ArrayCopyPanel_cls p7(copy);
    TrackingPanel_cls p8(tracking);
    TexSpaceModPanel_cls p9(tex);
    const SceneObj_cls object(nullptr);
    ParticleFilteringRows r1;
    ModifyApparentSizeRows r2;
    ModifyParticleSizeRows r3;
    ParticleDownsizingRows r4;
    ParticleExcludeRows r5, r6;
    ArrayCopyRows r7;
    TrackingRows r8;
    TexSpaceModRows r9;
    // The lambdas put nine unrelated rows classes behind one signature. Their order fixes the
    // indexes used below: rows[4] comes from r5, the exclusion, and rows[5] from r6, the merge.
    const std::vector<std::function<MultiInputPanel_cls*()>> builds = {
        [&] { return r1.Build(p1, frame, object); }, [&] { return r2.Build(p2, frame, object); },
        [&] { return r3.Build(p3, frame, object); }, [&] { return r4.Build(p4, frame, object); },
        [&] { return r5.Build(p5, frame, object); }, [&] { return r6.Build(p6, frame, object); },
        [&] { return r7.Build(p7, frame, object); }, [&] { return r8.Build(p8, frame, object); },
        [&] { return r9.Build(p9, frame, object); },
    };
    std::vector<size_t> rows;
    for (const auto& build : builds) {
        MultiInputPanel_cls* panel = build();
        ASSERT_NE(panel, nullptr);
        rows.push_back(panel->GetRowCount());
    }
    // The merge has the object picker the exclusion has not.
    EXPECT_GT(rows[5], rows[4]);
    for (size_t n : rows)
        EXPECT_GT(n, 0u);
}

TEST_F(ModifierPanelTest, RowsFollowTheModeAndTheObject) {
    ParticleFiltering_cls filtering("ParticleFiltering", "P");
    ParticleFilteringPanel_cls page(filtering);
    SceneObj_cls object(nullptr);
    // The test keeps the item itself, so that it can change the sorting later without going
    // through the object; Update() is handed only the object.
    ConfItem sort(ConfItemKind_Choice);
    object.AddItem(&sort, "SortType=", "0", "");
    ParticleFilteringRows rows;
    MultiInputPanel_cls* panel = rows.Build(page, frame, object);
    struct Case {
        const char* name;
        int indexType;
        const char* sortType;
        bool warning, distance, list;
    };
    // The distance row needs index type 2, and the list takes its place for 0 and 1. The warning
    // needs both type 2 and sort type "0": the first case has "0" without type 2, the third has
    // type 2 with "3", and neither shows it.
    const Case cases[] = {
        {"index mode", 0, "0", false, false, true},
        {"distance mode without sorting", 2, "0", true, true, false},
        {"distance mode with sorting", 2, "3", false, true, false},
        {"ID mode", 1, "3", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page.mIndexType.SetInt(c.indexType);
        sort.SetValue(c.sortType);
        rows.Update(page, *panel, object);
        EXPECT_EQ(Shown(*panel, rows.mWarningRow), c.warning);
        EXPECT_EQ(Shown(*panel, rows.mDistanceRow + 1), c.distance);
        EXPECT_EQ(Shown(*panel, rows.mListRow), c.list);
        // Update() reports whether it changed anything, so a second call with the same values must
        // return false. The first call's result is not checked, because the rows may already have
        // been right.
        EXPECT_FALSE(rows.Update(page, *panel, object)); // nothing more to change
    }
    ModifyParticleSize_cls size("ModifyParticleSize", "P");
    ModifyParticleSizePanel_cls sizePage(size);
    ModifyParticleSizeRows sizeRows;
    MultiInputPanel_cls* sizePanel = sizeRows.Build(sizePage, frame, object);
    // 3 and 5 are the two ends of the range that shows the warning; 0 and 8 lie outside it on
    // either side.
    for (int depend : {0, 3, 5, 8}) {
        sizePage.mDependType.SetInt(depend);
        sizeRows.Update(sizePage, *sizePanel, object);
        EXPECT_EQ(Shown(*sizePanel, sizeRows.mWarningRow), depend >= 3 && depend <= 5) << depend;
    }
    // The particle line follows what the target is.
    ParentObj_cls* root = &gSceneObjCtrl->mRoot;
    // The root takes ownership of the particle object, which the tracking page below refers to by
    // its name only.
    root->AppendChild(std::make_unique<Particle_cls>(root, "Dots"));
    Tracking_cls tracking("Tracking", "P");
    TrackingPanel_cls trackPage(tracking);
    TrackingRows trackRows;
    MultiInputPanel_cls* trackPanel = trackRows.Build(trackPage, frame, object);
    // Going back to "Dots" proves that the row can return after it was hidden; a row that only
    // ever hides would pass the first two steps.
    for (const char* target : {"Dots", "None", "Dots"}) {
        SCOPED_TRACE(target);
        trackPage.mTarget.SetValue(target);
        trackRows.Update(trackPage, *trackPanel, object);
        EXPECT_EQ(Shown(*trackPanel, trackRows.mParticleRow + 1), wxString(target) == "Dots");
    }
    // The root is global, so the particle object is removed here by hand. The checks above do not
    // end the test when they fail, so this line is still reached.
    root->DeleteChildren();
}

} // namespace
