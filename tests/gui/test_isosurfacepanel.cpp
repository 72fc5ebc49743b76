// The isosurface's object page: each row edits the object as one undo step,
// the threshold as a key at the current time, and the link's picker offers
// the volume boxes only.
#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "common/guitestutil.h"
#include "common/propertyframefixture.h"
#include "common/userhands.h"
#include "common/usermessages.h"
#include "core/clscommandids.h"
#include "core/clsundohistory.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "property/clsproperty.h"
#include "property/clspropertyobject.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsisosurface.h"
#include "sceneobj/object/clsisosurfprop.h"
#include "widgetctrl/clsatoicomboctrl.h"

namespace {

// Tests the isosurface's property page by working its rows as a user would, then checking both the
// object and the undo history. Setup fills the scene with two volume boxes, a primitive and the
// isosurface before the property frame exists. Each test selects the isosurface, shows the object
// page, notes the history cursor, makes an edit and pumps events until the value arrives. A shared
// check then undoes and redoes that edit. The isosurface pointer belongs to the scene root, so it
// is valid only until teardown deletes the children.
class IsosurfacePanelTest : public testutil::PropertyFrameTest {
protected:
    void BeforePropertyFrame() override {
        openFailures = testutil::RecordOpenFailures([](const wxString&, const wxString&) {});
        gTimeCtrl->mFrameMax.SetValue("2");
        gTimeCtrl->mSubFrameMax.SetValue("1");
        // The threshold is keyed at the current time, so the tests edit and read it at this one
        // frame.
        gTimeCtrl->mFrameCurrent.SetValue("0");
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        for (const char* name : {"Cloud", "Smoke"})
            root->AppendChild(SceneObjFactory::Create("VolumeBox_cls", root, "ANY", name));
        // Neither this primitive nor the isosurface may appear in the picker, which must offer two
        // of the four objects.
        root->AppendChild(SceneObjFactory::Create("Primitive_cls", root, "Box", "Box"));
        iso = static_cast<Isosurface_cls*>(
            root->AppendChild(SceneObjFactory::Create("Isosurface_cls", root, "ANY", "Iso")));
        ASSERT_NE(iso, nullptr);
    }
    void TearDown() override {
        // The frame goes first, since its rows edit items of the objects deleted next.
        ClosePropertyFrame();
        gSceneObjCtrl->mRoot.DeleteChildren();
        openFailures.reset();
        PropertyFrameTest::TearDown();
    }
    // The change since the cursor stood at `before` is one undo step.
    static void ExpectOneUndoStep(const char* what, int before, const std::function<bool()>& changed) {
        // The predicate is called three times, so it must read the live value on each call. With
        // the cursor at 4 before the edit, it must stand at 5 after it, 4 after the undo and 5
        // again after the redo. The edit stays in place at the end, so a later edit in the same
        // test builds on it.
        SCOPED_TRACE(what);
        UndoHistory_cls& history = *gUndoHistory;
        ASSERT_TRUE(changed()) << "the row did not edit the object";
        ASSERT_EQ(history.GetCursor(), before + 1);
        history.Undo();
        EXPECT_FALSE(changed());
        EXPECT_EQ(history.GetCursor(), before);
        history.Redo();
        EXPECT_TRUE(changed());
    }
    double ThresholdNow() {
        const std::vector<double> v = iso->GetIsosurfProp()
                                          .FindParamGroup("Threshold")
                                          ->Evaluate(gTimeCtrl->GetCurrentTime(false), true);
        // -1 stands for no value, which cannot be mistaken for the 0.3 that the test types.
        return v.empty() ? -1 : v[0];
    }

    testutil::UserHands hands;
    std::unique_ptr<testutil::UserMessages> openFailures;
    Isosurface_cls* iso = nullptr;
};

TEST_F(IsosurfacePanelTest, EachRowEditIsOneUndoStep) {
    host->DispatchNotify("SelectObject", ObjectLinkPath("Iso"));
    hands.ShowPage(host, Property_cls::Slot_Object);
    MultiInputPanel_cls* rows = Section("Iso");
    ASSERT_NE(rows, nullptr);
    ASSERT_NE(Section("Exporter"), nullptr);
    UndoHistory_cls& history = *gUndoHistory;

    // Read before the input and again ahead of each later edit, because every checked edit leaves
    // the cursor one step further on.
    int before = history.GetCursor();
    hands.TypeAndReturn(testutil::UserHands::TextAt(rows, iso->mVolumeLink), "Cloud");
    ASSERT_TRUE(testutil::PumpUntil([&] { return iso->mVolumeLink.GetValue() == "Cloud"; }));
    ExpectOneUndoStep("link", before, [&] { return iso->mVolumeLink.GetValue() == "Cloud"; });

    before = history.GetCursor();
    hands.TypeAndReturn(testutil::UserHands::TextAt(rows, iso->GetIsosurfProp().mThreshold), "0.3");
    ASSERT_TRUE(testutil::PumpUntil([&] { return ThresholdNow() == 0.3; }));
    ExpectOneUndoStep("threshold", before, [&] { return ThresholdNow() == 0.3; });

    for (ConfItem* check : {&iso->mCastShadow, &iso->mUseVBO, &iso->mXRay}) {
        SCOPED_TRACE(check->GetKey());
        // Comparing with the starting value makes the check independent of whether the box begins
        // ticked; after the undo the two must be equal again.
        const long long was = check->GetInt();
        before = history.GetCursor();
        hands.Click(RowOf(rows, *check)->mainControl);
        ASSERT_TRUE(testutil::PumpUntil([&] { return check->GetInt() != was; }));
        ExpectOneUndoStep("check box", before, [&] { return check->GetInt() != was; });
    }

    before = history.GetCursor();
    auto* combo = dynamic_cast<AtoiComboCtrl_cls*>(RowOf(rows, iso->mOptimize)->mainControl);
    ASSERT_NE(combo, nullptr);
    combo->SetSelection(1);
    // Setting a selection from code sends no event in wxWidgets, so the one a user's choice would
    // cause is posted here and handled while the loop below pumps.
    wxPostEvent(combo->GetEventHandler(), wxCommandEvent(wxEVT_COMBOBOX, combo->GetId()));
    ASSERT_TRUE(testutil::PumpUntil([&] { return iso->mOptimize.GetInt() == 1; }));
    ExpectOneUndoStep("optimize", before, [&] { return iso->mOptimize.GetInt() == 1; });
}

// The link's picker lists the volume boxes, never the object itself or
// other kinds; the pick is one undo step.
TEST_F(IsosurfacePanelTest, TheLinkPickerOffersTheVolumeBoxes) {
    host->DispatchNotify("SelectObject", ObjectLinkPath("Iso"));
    hands.ShowPage(host, Property_cls::Slot_Object);
    MultiInputPanel_cls* rows = Section("Iso");
    ASSERT_NE(rows, nullptr);
    wxWindow* button = rows->FindWindow("VolumeLink");
    ASSERT_NE(button, nullptr);
    wxArrayString offered;
    // The hook copies the labels when the menu is due to be presented and opens no menu itself, so
    // the test need not wait for a choice.
    page->mPicker.presentMenu = [&offered, this](wxMenu*) { offered = page->mPicker.labels; };
    hands.Click(button);
    ASSERT_TRUE(testutil::PumpUntil([&] { return !offered.empty(); }));
    // Fatal on a wrong count, as the two lines below index the array.
    ASSERT_EQ(offered.GetCount(), 2u) << "only the volume boxes";
    EXPECT_EQ(offered[0], "Cloud");
    EXPECT_EQ(offered[1], "Smoke");
    const int before = gUndoHistory->GetCursor();
    // Entry ids run on from the first in label order: "Smoke" is at index 1, so its id is the
    // first one plus 1.
    wxCommandEvent pick(wxEVT_MENU, CommandId::kPickerFirstEntry + offered.Index("Smoke"));
    // The event is handled before this call returns, so the check can follow without pumping.
    page->GetEventHandler()->ProcessEvent(pick);
    ExpectOneUndoStep("pick", before, [&] { return iso->mVolumeLink.GetValue() == "Smoke"; });
}

} // namespace
