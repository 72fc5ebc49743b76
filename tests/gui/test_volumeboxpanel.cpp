// The volume box's object page: its rows edit the object, typed slice counts
// are kept in range, and its buttons scale the box to its grid and reload.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "common/guitestutil.h"
#include "common/particlefiles.h"
#include "common/propertyframefixture.h"
#include "common/tempdir.h"
#include "common/usermessages.h"
#include "common/volumefiles.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "property/clsproperty.h"
#include "property/clspropertyobject.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsvolumebox.h"
#include "widgetctrl/clsatoicomboctrl.h"

namespace {

// The fixture puts one volume box named Cloud under the scene root and sets the frame limits, so a
// test can select the box on the host, drive its rows and buttons, and read the result straight
// from the object.
class VolumeBoxPanelTest : public testutil::PropertyFrameTest {
protected:
    void BeforePropertyFrame() override {
        openFailures = testutil::RecordOpenFailures([](const wxString&, const wxString&) {});
        gTimeCtrl->mFrameMax.SetValue("2");
        gTimeCtrl->mSubFrameMax.SetValue("1");
        gTimeCtrl->mFrameCurrent.SetValue("0");
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        volume = static_cast<VolumeBox_cls*>(
            root->AppendChild(SceneObjFactory::Create("VolumeBox_cls", root, "ANY", "Cloud")));
        ASSERT_NE(volume, nullptr);
    }
    void TearDown() override {
        // The frame closes before the scene objects are deleted, so no page is left showing a
        // volume that is gone.
        ClosePropertyFrame();
        gSceneObjCtrl->mRoot.DeleteChildren();
        openFailures.reset();
        PropertyFrameTest::TearDown();
    }
    // The click goes straight to the page's handler by id, with no mouse involved. ProcessEvent
    // returns only after the handlers have run, so a test can check the result on the next line.
    void Press(int id) {
        wxCommandEvent click(wxEVT_BUTTON, id);
        page->GetEventHandler()->ProcessEvent(click);
    }
    // The text is set before the event is sent, so a handler that reads the combo finds the new
    // choice. A failed ASSERT leaves only this helper, and the calling test goes on.
    static void Pick(MultiInputPanel_cls* panel, const ConfItem& item, const wxString& text) {
        MultiInputRow* row = RowOf(panel, item);
        ASSERT_NE(row, nullptr);
        auto* combo = dynamic_cast<AtoiComboCtrl_cls*>(row->mainControl);
        ASSERT_NE(combo, nullptr);
        combo->SetValue(text);
        wxCommandEvent pick(wxEVT_COMBOBOX, combo->GetId());
        panel->GetEventHandler()->ProcessEvent(pick);
    }

    testutil::TempDir dir;
    std::unique_ptr<testutil::UserMessages> openFailures;
    VolumeBox_cls* volume = nullptr;
};

TEST_F(VolumeBoxPanelTest, RowsEditTheObjectAndKeepSliceCountsInRange) {
    host->DispatchNotify("SelectObject", ObjectLinkPath("Cloud"));
    MultiInputPanel_cls* data = Section("Cloud");
    ASSERT_NE(data, nullptr);
    Pick(data, volume->mThinOutType, "Biased Sampling");
    EXPECT_EQ(volume->mThinOutType.GetInt(), 2);
    // A typed 0 is raised to 1, the lowest count kept, while 256 is stored as typed.
    Type(data, volume->mQuality, "0");
    EXPECT_EQ(volume->mQuality.GetInt(), 1);
    Type(data, volume->mQuality, "256");
    EXPECT_EQ(volume->mQuality.GetInt(), 256);
    MultiInputPanel_cls* exporter = Section("Exporter");
    ASSERT_NE(exporter, nullptr);
    Pick(exporter, volume->mExportFileType, "Image Sequence");
    EXPECT_EQ(volume->mExportFileType.GetInt(), 1);
}

TEST_F(VolumeBoxPanelTest, AutoScaleAndReloadButtons) {
    const std::string path = dir.Path("g.df3");
    ASSERT_TRUE(testutil::WriteFile(path, testutil::Df3Bytes(8, 4, 2, 1, [](int64_t) { return 9; })));
    volume->mPath.SetValue(path);
    volume->mDataSequence.SetValue("0");
    // Preparing once before the buttons are used reads the 8 x 4 x 2 grid and fills mAppliedPath,
    // which the reload check needs to see emptied.
    volume->PrepareDraw(0, 0, false);
    host->DispatchNotify("SelectObject", ObjectLinkPath("Cloud"));
    Press(5195);
    const std::vector<double> s = volume->FindParamGroup("Scale", "")->Evaluate(0.0, true);
    ASSERT_GE(s.size(), 3u);
    // Each side is divided by the longest one: 8/8 = 1, 4/8 = 0.5 and 2/8 = 0.25. These are exact
    // in binary, so plain equality holds.
    EXPECT_EQ(s[0], 1.0);
    EXPECT_EQ(s[1], 0.5);
    EXPECT_EQ(s[2], 0.25);
    // The path is still set after scaling, so its emptying below can only come from the second
    // button.
    EXPECT_FALSE(volume->mAppliedPath.empty());
    Press(5191);
    EXPECT_TRUE(volume->mAppliedPath.empty()) << "the next preparation applies the data settings again";
}

} // namespace
