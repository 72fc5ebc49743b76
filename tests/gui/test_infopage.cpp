// The information page under Xvfb: the text each kind of object gives, the
// particle's index section and its ID search, and the volume's probe voxel,
// clicked and typed as the user does.
#include <cstdlib>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <wx/stattext.h>

#include "common/propertyframefixture.h"
#include "common/tempdir.h"
#include "common/userhands.h"
#include "common/usermessages.h"
#include "common/volumefiles.h"
#include "core/clscommandids.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "property/clspropertyinfo.h"
#include "sceneobj/clssceneobjctrl.h"
#include "param/clstimectrl.h"
#include "sceneobj/dataviewer/clsisosurface.h"
#include "sceneobj/dataviewer/clsparticle.h"
#include "sceneobj/dataviewer/clsstreamline.h"
#include "sceneobj/dataviewer/clsvolumebox.h"
#include "sceneobj/object/clsmeshobj.h"
#include "simdata/clsparticleforrender.h"

namespace {

class InfoPageTest : public testutil::PropertyFrameTest {
protected:
    void BeforePropertyFrame() override {
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        dots = static_cast<Particle_cls*>(root->AppendChild(std::make_unique<Particle_cls>(root, "Dots")));
        root->AppendChild(MeshObj_cls::Create(root, "", "Mesh"));
        // An 8-bit volume of 8 x 8 x 8 voxels, each holding its index mod 251,
        // and two lines, each read as the view's draw reads them; an
        // isosurface of the volume.
        ASSERT_TRUE(testutil::WriteFile(dir.Path("v.df3"),
                                        testutil::Df3Bytes(8, 8, 8, 1, [](int64_t i) { return i % 251; })));
        ASSERT_TRUE(testutil::WriteFile(dir.Path("l.txt"), "0 0 0 0 0\n1 0 0 0 0\n0 1 0 0 1\n1 1 0 0 1\n"));
        volume = static_cast<VolumeBox_cls*>(
            root->AppendChild(SceneObjFactory::Create("VolumeBox_cls", root, "ANY", "Vol")));
        volume->mPath.SetValue(dir.Path("v.df3"));
        volume->mDataSequence.SetValue("0");
        volume->PrepareDraw(0, 0, false);
        auto* lines = static_cast<Streamline_cls*>(
            root->AppendChild(SceneObjFactory::Create("Streamline_cls", root, "ANY", "Lines")));
        lines->mPath.SetValue(dir.Path("l.txt"));
        lines->mDataSequence.SetValue("0");
        lines->PrepareDraw(0, 0);
        root->AppendChild(SceneObjFactory::Create("Isosurface_cls", root, "ANY", "Iso"));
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
    MultiInputPanel_cls* Section(const char* name) const {
        return info->GetSectionPanel() ? info->GetSectionPanel()->FindSection(name) : nullptr;
    }
    MultiInputPanel_cls* IndexSection() const { return Section("Particle.InfoIndex"); }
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

    testutil::TempDir dir;
    testutil::UserHands hands;
    Particle_cls* dots = nullptr;
    VolumeBox_cls* volume = nullptr;
    PropertyInfo_cls* info = nullptr;
};

TEST_F(InfoPageTest, EachKindShowsItsText) {
    struct Case {
        const char* object;
        const char* textHolds;
        const char* section;
    };
    const Case cases[] = {
        {"Camera", "Empty", nullptr},
        {"Box", "Empty", nullptr},
        {"Mesh", "Vertex Number", nullptr},
        {"Vol", "v.df3\n8 x 8 x 8\n8bit\nraw value: 0\n", "Volume.InfoIndex"},
        {"Lines", "l.txt\nvertexNum = 6\n", nullptr}, // with a ghost vertex at each end
        // A surface holds no data of its own to describe.
        {"Iso", "Empty", nullptr},
        {"Dots", "PNum(current):0", "Particle.InfoIndex"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        Select(c.object);
        EXPECT_TRUE(Text().Contains(c.textHolds)) << Text();
        for (const char* section : {"Particle.InfoIndex", "Volume.InfoIndex"})
            EXPECT_EQ(Section(section) != nullptr, c.section && wxString(c.section) == section) << section;
    }
    // Deleting the shown object empties the page.
    host->DispatchNotify("DeleteObject", "Dots");
    info->RefreshPage("ALL");
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(IndexSection(), nullptr);
}

// The voxel typed into "x-y-z" is the one whose raw value the text shows;
// one outside the grid shows "-".
TEST_F(InfoPageTest, TheVolumesTextShowsTheRawValueOfTheVoxelTyped) {
    Select("Vol");
    MultiInputPanel_cls* section = Section("Volume.InfoIndex");
    ASSERT_NE(section, nullptr);
    const struct {
        const char* what;
        const char* xyz[3];
        const char* shows;
    } cases[] = {
        {"voxel (1, 2, 3): index 209", {"1", "2", "3"}, "\nraw value: 209\n"},
        {"voxel (7, 7, 7): index 511, 511 mod 251", {"7", "7", "7"}, "\nraw value: 9\n"},
        {"outside the grid", {"8", "0", "0"}, "\n-\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (size_t k = 0; k < 3; ++k) {
            hands.TypeAndReturn(testutil::UserHands::TextAt(section, volume->mInfoIndex, k), c.xyz[k]);
            // Applied before the next field is clicked, as a user's Return is.
            ASSERT_TRUE(testutil::PumpUntil(
                [&] { return volume->mInfoIndex.GetIntVector().at(k) == std::atoi(c.xyz[k]); }, 60000));
        }
        // The main window's idle hands the page the refresh the field asked for.
        EXPECT_TRUE(testutil::PumpUntil(
            [&] {
                controller->ProcessRequests();
                return Text().EndsWith(c.shows);
            },
            60000))
            << Text();
    }
}

// A refresh of the page (here the one the field applied before asked for)
// leaves the field being typed into as the user typed it; Return takes it.
TEST_F(InfoPageTest, ARefreshLeavesTheFieldBeingTypedIntoAsTyped) {
    Select("Vol");
    MultiInputPanel_cls* section = Section("Volume.InfoIndex");
    ASSERT_NE(section, nullptr);
    wxTextCtrl* x = testutil::UserHands::TextAt(section, volume->mInfoIndex, 0);
    wxTextCtrl* y = testutil::UserHands::TextAt(section, volume->mInfoIndex, 1);
    wxTextCtrl* z = testutil::UserHands::TextAt(section, volume->mInfoIndex, 2);
    hands.TypeAndReturn(z, "3");
    ASSERT_TRUE(testutil::PumpUntil([&] { return volume->mInfoIndex.GetIntVector().at(2) == 3; }, 60000));
    controller->ProcessRequests();
    hands.TypeAndReturn(x, "1");
    ASSERT_TRUE(testutil::PumpUntil([&] { return volume->mInfoIndex.GetIntVector().at(0) == 1; }, 60000));
    hands.ClickIntoField(y);
    ASSERT_FALSE(HasFatalFailure());
    hands.Type("4");
    ASSERT_TRUE(testutil::UserHands::Shows(y, "4")) << "typed characters did not arrive";
    // The refresh that "1" asked for comes while "4" waits for its Return.
    controller->ProcessRequests();
    testutil::PumpEvents(20);
    EXPECT_EQ(y->GetValue(), "4");
    EXPECT_EQ(x->GetValue(), "1");
    hands.Type("2");
    EXPECT_TRUE(testutil::UserHands::Shows(y, "42")) << "the caret left the end of the typed text";
    hands.Press(WXK_BACK);
    hands.Press(WXK_RETURN);
    ASSERT_TRUE(testutil::PumpUntil([&] { return volume->mInfoIndex.GetIntVector().at(1) == 4; }, 60000))
        << y->GetValue();
    // Voxel (1, 4, 3): index 1 + 4 * 8 + 3 * 64 = 225.
    EXPECT_TRUE(testutil::PumpUntil(
        [&] {
            controller->ProcessRequests();
            return Text().EndsWith("\nraw value: 225\n");
        },
        60000))
        << Text();
    EXPECT_EQ(y->GetValue(), "4");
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
