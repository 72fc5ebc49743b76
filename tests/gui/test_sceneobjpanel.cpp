// The object's own row on the format page: bound to the object's
// "UseImageInterp=" setting.
#include <memory>

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/frame.h>

#include "common/globalsfixture.h"
#include "common/guitestutil.h"
#include "common/testkinds.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "panel/clsobjectpage.h"
#include "sceneobj/clssceneobjctrl.h"

namespace {

// Checks that a checkbox on an object's format page writes through to that object's own setting.
// The fixture supplies a shown frame as parent; the test adds a box to the global scene root,
// builds the page's panel in the frame and sends the click itself. TearDown deletes the frame
// before the scene's children, because a row in it holds a pointer into the box.
class SceneObjPanelTest : public testutil::GlobalsFixture {
protected:
    void SetUp() override {
        GlobalsFixture::SetUp();
        kinds = std::make_unique<testkinds::Scope>();
        frame = new wxFrame(nullptr, wxID_ANY, "object", wxDefaultPosition, wxSize(400, 300));
        frame->Show();
    }
    void TearDown() override {
        delete frame;
        gSceneObjCtrl->mRoot.DeleteChildren();
        GlobalsFixture::TearDown();
        kinds.reset();
    }
    std::unique_ptr<testkinds::Scope> kinds;
    wxFrame* frame = nullptr;
};

TEST_F(SceneObjPanelTest, InterpolationRowEditsTheObjectSetting) {
    auto* box =
        gSceneObjCtrl->mRoot.AppendChild(std::make_unique<testkinds::TestBox>(&gSceneObjCtrl->mRoot, "Box"));
    ObjectPage page(*box);
    MultiInputPanel_cls* panel = page.CreateInterpolatePanel(frame);
    EXPECT_EQ(panel->GetName(), "Interpolate");
    ASSERT_EQ(panel->GetRowCount(), 2u);
    MultiInputRow& row = panel->GetRow(1);
    EXPECT_EQ(row.item, &box->mUseImageInterp);
    EXPECT_EQ(row.label, "Use Image Interpolation");

    auto* check = dynamic_cast<wxCheckBox*>(row.mainControl);
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->GetValue());
    check->SetValue(false);
    // SetValue changes a wxCheckBox without sending an event, so the click is built by hand, with
    // int 0 to match the unchecked state.
    wxCommandEvent click(wxEVT_CHECKBOX, check->GetId());
    click.SetEventObject(check);
    click.SetInt(0);
    check->GetEventHandler()->ProcessEvent(click);
    EXPECT_TRUE(testutil::PumpUntil([&] { return box->mUseImageInterp.mValue == "0"; }));
}

} // namespace
