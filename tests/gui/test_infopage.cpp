// The information page under Xvfb: the text each kind of object gives, the
// particle's index section and its ID search, clicked as the user does.
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <wx/stattext.h>

#include "common/propertyframefixture.h"
#include "common/userhands.h"
#include "common/usermessages.h"
#include "core/clscommandids.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "property/clspropertyinfo.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "sceneobj/object/clsmeshobj.h"
#include "simdata/clsparticleforrender.h"

namespace {

class InfoPageTest : public testutil::PropertyFrameTest {
protected:
    void BeforePropertyFrame() override {
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        dots = static_cast<Particle_cls*>(root->AppendChild(std::make_unique<Particle_cls>(root, "Dots")));
        root->AppendChild(MeshObj_cls::Create(root, "", "Mesh"));
    }
    void SetUp() override {
        PropertyFrameTest::SetUp();
        if (HasFatalFailure()) return;
        info = static_cast<PropertyInfo_cls*>(host->GetPage(Property_cls::Slot_Info));
        ASSERT_NE(info, nullptr);
        hands.ShowPage(host, Property_cls::Slot_Info);
    }
    void Select(const wxString& name) {
        host->DispatchNotify("SelectObject", ObjectLinkPath(name));
        testutil::PumpEvents(20);
    }
    wxString Text() const { return info->GetInfoLabel()->GetLabel(); }
    MultiInputPanel_cls* IndexSection() const {
        return info->GetSectionPanel() ? info->GetSectionPanel()->FindSection("Particle.InfoIndex") : nullptr;
    }
    // Types the ID and clicks "Search"; the text told to the user.
    wxString SearchFor(const char* id) {
        testutil::UserMessages told;
        MultiInputRow* row = RowOf(IndexSection(), dots->mInfoID);
        EXPECT_NE(row, nullptr);
        if (!row) return wxString();
        hands.TypeAndReturn(dynamic_cast<wxTextCtrl*>(row->mainControl), id);
        hands.Click(IndexSection()->FindRowById(CommandId::kParticleInfoSearch).mainControl);
        EXPECT_TRUE(testutil::PumpUntil([&] { return !told.told.empty(); })) << "nothing was told";
        if (told.told.empty()) return wxString();
        EXPECT_EQ(told.told.back().title, "ID Search");
        return told.told.back().text;
    }

    testutil::UserHands hands;
    Particle_cls* dots = nullptr;
    PropertyInfo_cls* info = nullptr;
};

TEST_F(InfoPageTest, EachKindShowsItsText) {
    struct Case {
        const char* object;
        const char* textHolds;
        bool indexSection;
    };
    const Case cases[] = {
        {"Camera", "Empty", false},
        {"Box", "Empty", false},
        {"Mesh", "Vertex Number", false},
        {"Dots", "PNum(current):0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        Select(c.object);
        EXPECT_TRUE(Text().Contains(c.textHolds)) << Text();
        EXPECT_EQ(IndexSection() != nullptr, c.indexSection);
    }
    // Deleting the shown object empties the page.
    host->DispatchNotify("DeleteObject", "Dots");
    info->RefreshPage("ALL");
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(IndexSection(), nullptr);
}

TEST_F(InfoPageTest, TheIdSearchReportsTheIndexOrNotFound) {
    Select("Dots");
    ASSERT_NE(IndexSection(), nullptr);
    EXPECT_EQ(SearchFor("20"), "Not Found") << "no frame was prepared yet";
    // A prepared frame of three particles, IDs ascending.
    ParticleForRender_cls& frame = dots->GetCurrentFrame();
    frame.mNum = 3;
    frame.mpID.reset(new int32_t[3]{10, 20, 30});
    frame.mHasIds = true;
    struct Case {
        const char* id;
        const char* told;
    };
    const Case cases[] = {
        {"10", "index:0 ID:10"},
        {"30", "index:2 ID:30"},
        {"25", "Not Found"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SearchFor(c.id), c.told) << c.id;
    frame.mNum = 0;
    frame.mpID.reset();
}

} // namespace
