// The height field's object page: its rows in their order, each edit made by
// real clicks and keys is one undo step, and "Reload" makes the next draw take
// the file afresh.
#include <memory>

#include <gtest/gtest.h>

#include "common/guitestutil.h"
#include "common/propertyframefixture.h"
#include "common/userhands.h"
#include "core/clsundohistory.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "param/clscolorprovider.h"
#include "param/clstimectrl.h"
#include "property/clsproperty.h"
#include "property/clspropertyobject.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsheightfield.h"
#include "widgetctrl/clsatoicomboctrl.h"

namespace {

// Each test works on one height field, "Relief", that is in the scene before the property frame is
// built. The test calls ShowRows() to select it and get its rows, then compares the controls with
// the items of hf, or drives the controls and watches those items.
class HeightFieldPanelTest : public testutil::PropertyFrameTest {
protected:
    // The history is cleared last, so no step recorded while the object was being added is left
    // for a test's Undo() to reach.
    void BeforePropertyFrame() override {
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        hf = static_cast<HeightField_cls*>(
            root->AppendChild(SceneObjFactory::Create("HeightField_cls", root, "ANY", "Relief")));
        ASSERT_NE(hf, nullptr);
        gUndoHistory->Clear();
    }
    // The frame closes before the scene's children are deleted, so no open page outlives the
    // object whose items it shows.
    void TearDown() override {
        ClosePropertyFrame();
        gSceneObjCtrl->mRoot.DeleteChildren();
        PropertyFrameTest::TearDown();
    }
    // Selects the object by its link path, brings up the object page and lets pending events run
    // before looking the section up. Callers check the result for null before using it.
    MultiInputPanel_cls* ShowRows() {
        host->DispatchNotify("SelectObject", ObjectLinkPath("Relief"));
        hands.ShowPage(host, Property_cls::Slot_Object);
        testutil::PumpEvents(30);
        return Section("Relief");
    }

    testutil::UserHands hands;
    // Not owned here: the object hangs under the scene root and goes with DeleteChildren() in
    // TearDown().
    HeightField_cls* hf = nullptr;
};

TEST_F(HeightFieldPanelTest, RowsOfferTheChannelsAndShowTheObjectsSettings) {
    // Set before the rows are shown, so the combo has to pick up a value the object already holds.
    // Index 3 of the five entries 0 to 4 reads "Luminocity", and index 4 is the last.
    hf->mChannel.SetValue("3");
    MultiInputPanel_cls* rows = ShowRows();
    ASSERT_NE(rows, nullptr);
    for (const ConfItem* item : {&hf->mPath, &hf->mSeqOffset, &hf->mDataSequence, &hf->mUseRim, &hf->mChannel,
                                 &hf->mXRay, &hf->mCastShadow})
        EXPECT_NE(RowOf(rows, *item), nullptr) << item->GetKey();
    auto* combo = dynamic_cast<AtoiComboCtrl_cls*>(RowOf(rows, hf->mChannel)->mainControl);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetValue(), "Luminocity");
    EXPECT_EQ(combo->GetCount(), 5u);
    EXPECT_EQ(combo->GetString(4), "Norm");
    EXPECT_GE(hf->mPathLine, 0);
}

// No path chosen is no error; a chosen path that finds no image is one.
TEST_F(HeightFieldPanelTest, FileRowShowsWhetherTheImageWasFound) {
    // A null colour stands for the plain white background; otherwise it is the name looked up in
    // gColorProvider.
    struct Case {
        const char* path;
        const char* colour;
    };
    const Case cases[] = {{"None", nullptr}, {"/no/such/folder/dem.png", "Error"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        hf->mPath.SetValue(c.path);
        MultiInputPanel_cls* rows = ShowRows();
        ASSERT_NE(rows, nullptr);
        // On the second round the object is already selected and only its path has changed, so the
        // page is refreshed explicitly before the colour is read.
        page->RefreshPage("ALL");
        const wxColour expected = c.colour ? gColorProvider->GetColour(c.colour) : wxColour(255, 255, 255);
        EXPECT_EQ(RowOf(rows, hf->mPath)->mainControl->GetBackgroundColour(), expected);
    }
}

TEST_F(HeightFieldPanelTest, EachEditByTheUserIsOneUndoStep) {
    MultiInputPanel_cls* rows = ShowRows();
    ASSERT_NE(rows, nullptr);
    UndoHistory_cls& history = *gUndoHistory;

    // The cursor is the measure of a step: one edit must move it from before to before + 1, and
    // one Undo() must bring back both the cursor and the old value.
    int before = history.GetCursor();
    wxTextCtrl* offset = testutil::UserHands::TextAt(rows, hf->mSeqOffset);
    ASSERT_NE(offset, nullptr);
    testutil::UserHands::ScrollTo(host, offset);
    hands.TypeAndReturn(offset, "3");
    // The typed keys take effect only as events are processed, so the test pumps until the item
    // holds 3 before it looks at the history.
    ASSERT_TRUE(testutil::PumpUntil([&] { return hf->mSeqOffset.GetInt() == 3; }));
    EXPECT_EQ(history.GetCursor(), before + 1);
    history.Undo();
    EXPECT_EQ(hf->mSeqOffset.GetInt(), 0);
    EXPECT_EQ(history.GetCursor(), before);

    // The old value and cursor are read anew for each box, and the check is only that the value
    // changes, so it holds whether a box starts on or off. The undo at the end leaves the next box
    // the same starting point.
    for (ConfItem* item : {&hf->mUseRim, &hf->mXRay, &hf->mCastShadow}) {
        SCOPED_TRACE(item->GetKey());
        const wxString was = item->GetValue();
        before = history.GetCursor();
        wxWindow* box = RowOf(rows, *item)->mainControl;
        testutil::UserHands::ScrollTo(host, box);
        hands.Click(box);
        ASSERT_TRUE(testutil::PumpUntil([&] { return item->GetValue() != was; }));
        EXPECT_EQ(history.GetCursor(), before + 1);
        history.Undo();
        EXPECT_EQ(item->GetValue(), was);
        EXPECT_EQ(history.GetCursor(), before);
    }
}

TEST_F(HeightFieldPanelTest, ReloadMakesTheNextDrawTakeThePathAgain) {
    MultiInputPanel_cls* rows = ShowRows();
    ASSERT_NE(rows, nullptr);
    // Filled by hand because this test draws nothing; starting from a non-empty path, the final
    // check can only pass once the click has emptied it.
    hf->mAppliedPath = "/data/dem.png";
    wxWindow* reload = nullptr;
    // The button is found by its row id. If no row has that id, reload stays null and the
    // assertion stops the test before the click.
    for (size_t i = 0; i < rows->GetRowCount(); ++i)
        if (rows->GetRow(static_cast<int>(i)).id == 5191)
            reload = rows->GetRow(static_cast<int>(i)).mainControl;
    ASSERT_NE(reload, nullptr);
    testutil::UserHands::ScrollTo(host, reload);
    hands.Click(reload);
    EXPECT_TRUE(testutil::PumpUntil([&] { return hf->mAppliedPath.empty(); }));
}

} // namespace
