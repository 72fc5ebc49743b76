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
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "sceneobj/clssceneobj.h"

namespace {

class ModifierPanelTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, "modifiers", wxDefaultPosition, wxSize(500, 900));
        frame->Show();
    }
    void TearDown() override {
        delete frame;
        GlobalsFixture::TearDown();
    }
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
    ParticleExcludePanel_cls p6(merge);
    ArrayCopyPanel_cls p7(copy);
    TrackingPanel_cls p8(tracking);
    TexSpaceModPanel_cls p9(tex);
    const std::vector<std::function<MultiInputPanel_cls*()>> builds = {
        [&] { return p1.CreateControls(frame); }, [&] { return p2.CreateControls(frame); },
        [&] { return p3.CreateControls(frame); }, [&] { return p4.CreateControls(frame); },
        [&] { return p5.CreateControls(frame); }, [&] { return p6.CreateControls(frame); },
        [&] { return p7.CreateControls(frame); }, [&] { return p8.CreateControls(frame); },
        [&] { return p9.CreateControls(frame); },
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
    MultiInputPanel_cls* panel = page.CreateControls(frame);
    SceneObj_cls object(nullptr);
    ConfItem sort(ConfItemKind_Choice);
    object.AddItem(&sort, "SortType=", "0", "");
    struct Case {
        const char* name;
        int indexType;
        const char* sortType;
        bool warning, distance, list;
    };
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
        page.UpdateRowVisibility(*panel, object);
        EXPECT_EQ(Shown(*panel, page.mWarningRow), c.warning);
        EXPECT_EQ(Shown(*panel, page.mDistanceRow + 1), c.distance);
        EXPECT_EQ(Shown(*panel, page.mListRow), c.list);
        EXPECT_FALSE(page.UpdateRowVisibility(*panel, object)); // nothing more to change
    }
    ModifyParticleSize_cls size("ModifyParticleSize", "P");
    ModifyParticleSizePanel_cls sizePage(size);
    MultiInputPanel_cls* sizePanel = sizePage.CreateControls(frame);
    for (int depend : {0, 3, 5, 8}) {
        sizePage.mDependType.SetInt(depend);
        sizePage.UpdateRowVisibility(*sizePanel);
        EXPECT_EQ(Shown(*sizePanel, sizePage.mWarningRow), depend >= 3 && depend <= 5) << depend;
    }
    Tracking_cls tracking("Tracking", "P");
    TrackingPanel_cls trackPage(tracking);
    MultiInputPanel_cls* trackPanel = trackPage.CreateControls(frame);
    for (bool particle : {true, false}) {
        trackPage.UpdateRowVisibility(*trackPanel, particle);
        EXPECT_EQ(Shown(*trackPanel, trackPage.mParticleRow + 1), particle);
    }
}

} // namespace
