// The volume coordinate and volume mask sections of a volume box's modifier
// page under Xvfb: added from the add menu, their rows edited by typing (one
// undo step each), the coordinate rows following the type, and "Edit"
// sending the custom code to the text editor.
#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "common/propertyframefixture.h"
#include "common/userhands.h"
#include "core/clsundohistory.h"
#include "panel/clsmnumpainbase.h"
#include "panel/clsmultiinputpanel.h"
#include "panel/clsmultiinputrow.h"
#include "param/clsattribute.h"
#include "param/clsparamgroup.h"
#include "param/clstimectrl.h"
#include "property/clspropertymodifier.h"
#include "sceneobj/clssceneobjctrl.h"
#include "sceneobj/clssceneobjfactory.h"
#include "sceneobj/dataviewer/clsvolumebox.h"
#include "widgetctrl/clsatoicomboctrl.h"

namespace {

// The fixture selects a volume box named Cloud and opens its modifier page, then works it with
// simulated mouse and keys. Choosing from the add menu is split in two: ChooseFromAddMenu stores
// an index and clicks, and OnMenuOpen turns that index into key presses.
class VolumeEntryPageTest : public testutil::PropertyFrameTest {
protected:
    void BeforePropertyFrame() override {
        ParentObj_cls* root = &gSceneObjCtrl->mRoot;
        cloud = static_cast<VolumeBox_cls*>(
            root->AppendChild(SceneObjFactory::Create("VolumeBox_cls", root, "ANY", "Cloud")));
        ASSERT_NE(cloud, nullptr);
    }
    void SetUp() override {
        PropertyFrameTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it is tested here
        // before host is used.
        if (HasFatalFailure()) return;
        modifiers = static_cast<PropertyModifier_cls*>(host->GetPage(Property_cls::Slot_Modifier));
        ASSERT_NE(modifiers, nullptr);
        modifiers->Bind(wxEVT_MENU_OPEN, &VolumeEntryPageTest::OnMenuOpen, this);
        closer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { hands.Press(WXK_ESCAPE); });
        host->DispatchNotify("SelectObject", ObjectLinkPath("Cloud"));
        hands.ShowPage(host, Property_cls::Slot_Modifier);
    }
    void TearDown() override {
        // The timer stops first, so a late Escape cannot be pressed while the frame is being
        // closed.
        closer.Stop();
        ClosePropertyFrame();
        gSceneObjCtrl->mRoot.DeleteChildren();
        PropertyFrameTest::TearDown();
    }

    // Once the add menu is up, its item at the index is chosen with the
    // keys; Escape closes a menu the keys missed, so the test fails instead
    // of waiting.
    void OnMenuOpen(wxMenuEvent& event) {
        event.Skip();
        // A negative index means no choice is pending, so menus opened for other reasons are left
        // alone. The index is cleared below before the keys are queued, so one request chooses
        // once.
        if (menuIndex < 0) return;
        const int index = menuIndex;
        menuIndex = -1;
        closer.StartOnce(10000);
        wxTheApp->CallAfter([this, index] {
            // The loop presses Down index + 1 times, because the first press only reaches the
            // first item: index 0 takes one press, index 2 takes three.
            for (int i = 0; i <= index; ++i)
                hands.Press(WXK_DOWN);
            hands.Press(WXK_RETURN);
        });
    }
    void ChooseFromAddMenu(int index) {
        // The index must be set before the click, since the click opens the menu whose event reads
        // it.
        menuIndex = index;
        hands.Click(modifiers->GetAddButton());
        closer.Stop();
    }
    static MultiInputRow* RowByKey(MultiInputPanel_cls* panel, const wxString& key) {
        if (!panel) return nullptr;
        for (size_t i = 0; i < panel->GetRowCount(); ++i) {
            MultiInputRow& row = panel->GetRow(static_cast<int>(i));
            if (row.item && row.item->GetKey() == key) return &row;
        }
        return nullptr;
    }
    static bool RowShown(const MultiInputRow* row) {
        if (!row) return false;
        // One visible control is enough for the row to count as shown. IsShown reports the
        // window's own flag, so a row scrolled out of view still counts.
        for (wxWindow* w : row->Controls())
            if (w->IsShown()) return true;
        return false;
    }
    static MultiInputRow* ButtonRow(MultiInputPanel_cls* panel, const wxString& label) {
        // The panel is tested in the loop condition, so a null panel gives nullptr, as in
        // RowByKey. Button rows are matched by label and kind.
        for (size_t i = 0; panel && i < panel->GetRowCount(); ++i) {
            MultiInputRow& row = panel->GetRow(static_cast<int>(i));
            if (row.rowKind == RowKind_Button && row.label == label) return &row;
        }
        return nullptr;
    }
    static std::vector<double> GroupNow(Attribute_cls& entry, const char* group) {
        // The group is used without a null check, so its name must exist in the entry. The value
        // is the one at the current time.
        return entry.FindParamGroup(group)->Evaluate(gTimeCtrl->GetCurrentTime(false), true);
    }
    // Types the text into the row's field (component k) and waits until the
    // group holds the value; one undo takes it back, one redo makes it again.
    void TypeIsOneUndoStep(MultiInputPanel_cls* panel, const wxString& key, size_t component,
                           const char* text, Attribute_cls& entry, const char* group, size_t dim, double was,
                           double now) {
        MultiInputRow* row = RowByKey(panel, key);
        ASSERT_NE(row, nullptr) << key;
        // A row with several fields keeps them in extraControls. Otherwise the main control is the
        // only field, and component must be 0.
        std::vector<wxWindow*> fields = row->extraControls;
        if (fields.empty()) fields.push_back(row->mainControl);
        ASSERT_LT(component, fields.size());
        auto* field = dynamic_cast<wxTextCtrl*>(fields[component]);
        ASSERT_NE(field, nullptr);
        testutil::UserHands::ScrollTo(host, field);
        UndoHistory_cls& history = *gUndoHistory;
        // The cursor is kept so that one Undo must bring it back exactly. Had the typing made two
        // steps, it would stop one short of this value.
        const int before = history.GetCursor();
        hands.TypeAndReturn(field, text);
        // The comparison is exact, so the text and the expected number must give the same double,
        // as "0.8" and 0.8 do.
        ASSERT_TRUE(testutil::PumpUntil([&] { return GroupNow(entry, group)[dim] == now; })) << key;
        history.Undo();
        EXPECT_EQ(history.GetCursor(), before);
        EXPECT_EQ(GroupNow(entry, group)[dim], was);
        history.Redo();
        EXPECT_EQ(GroupNow(entry, group)[dim], now);
    }

    testutil::UserHands hands;
    wxTimer closer;
    int menuIndex = -1;
    VolumeBox_cls* cloud = nullptr;
    PropertyModifier_cls* modifiers = nullptr;
};

TEST_F(VolumeEntryPageTest, TheMenuAddsCoordinatesAndMaskAsOneUndoStepEach) {
    const std::vector<wxString> offered = modifiers->AddMenuClasses();
    const struct {
        const char* className;
        const char* name;
    } kinds[] = {{"VolumeMask_cls", "VolumeMask"}, {"VolumeCoord_cls", "VolumeCoordinate"}};
    UndoHistory_cls& history = *gUndoHistory;
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.className);
        const auto at = std::find(offered.begin(), offered.end(), k.className);
        ASSERT_NE(at, offered.end()) << "not offered for a volume box";
        // The count is read afresh in each round, because the Redo at the end of a round leaves
        // its entry in place.
        const size_t sections = modifiers->SectionNames().size();
        const int before = history.GetCursor();
        // The position in the offered list is used as the menu index, so the two must have the
        // same order.
        ChooseFromAddMenu(static_cast<int>(at - offered.begin()));
        ASSERT_TRUE(testutil::PumpUntil([&] { return modifiers->SectionNames().size() == sections + 1; }));
        EXPECT_EQ(modifiers->SectionNames().back(), k.name);
        Attribute_cls* entry = cloud->FindAttributeByName(k.name, 0);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetClassName(), k.className);
        history.Undo();
        EXPECT_EQ(history.GetCursor(), before);
        EXPECT_EQ(cloud->FindAttributeByName(k.name, 0), nullptr);
        history.Redo();
        // The entry is looked up again by name, since the pointer taken before the Undo may no
        // longer be valid.
        ASSERT_NE(cloud->FindAttributeByName(k.name, 0), nullptr);
    }
    EXPECT_LT(std::find(offered.begin(), offered.end(), "VolumeMask_cls"),
              std::find(offered.begin(), offered.end(), "VolumeCoord_cls"))
        << "the menu lists the mask first";
}

TEST_F(VolumeEntryPageTest, TypedRowsAreOneUndoStepAndTheCoordinateRowsFollowTheType) {
    cloud->AddModifier("VolumeCoord_cls", "VolumeCoordinate");
    cloud->AddModifier("VolumeMask_cls", "VolumeMask");
    ASSERT_TRUE(testutil::PumpUntil([&] { return modifiers->SectionNames().size() == 2; }));
    Attribute_cls* coord = cloud->FindAttributeByName("VolumeCoordinate", 0);
    Attribute_cls* mask = cloud->FindAttributeByName("VolumeMask", 0);
    ASSERT_NE(coord, nullptr);
    ASSERT_NE(mask, nullptr);
    MultiInputPanel_cls* coordPanel = modifiers->FindSectionPanel("VolumeCoordinate");
    MultiInputPanel_cls* maskPanel = modifiers->FindSectionPanel("VolumeMask");
    ASSERT_NE(coordPanel, nullptr);
    ASSERT_NE(maskPanel, nullptr);

    // Spherical: the radii show, the custom rows do not.
    MultiInputRow* edit = ButtonRow(coordPanel, "Edit");
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(RowShown(RowByKey(coordPanel, "RMax=")));
    EXPECT_FALSE(RowShown(edit));
    EXPECT_FALSE(RowShown(RowByKey(coordPanel, "CustomParam=")));

    // The 0 picks the field within the row and the 1 picks the value within the group: "RMax=" has
    // its maximum in its first field, but that is the second value of "R Min/Max".
    TypeIsOneUndoStep(coordPanel, "RMax=", 0, "0.8", *coord, "R Min/Max", 1, 1.0, 0.8);
    TypeIsOneUndoStep(maskPanel, "XMax=", 0, "0.5", *mask, "X Min/Max", 1, 1.0, 0.5);
    TypeIsOneUndoStep(maskPanel, "ZMin=", 0, "0.25", *mask, "Z Min/Max", 0, 0.0, 0.25);

    // Custom: the choice is one undo step and turns the rows round.
    UndoHistory_cls& history = *gUndoHistory;
    auto* type = dynamic_cast<AtoiComboCtrl_cls*>(RowByKey(coordPanel, "CoordType=")->mainControl);
    ASSERT_NE(type, nullptr);
    int before = history.GetCursor();
    type->SetSelection(1);
    // The event is only queued here, so the new type and the changed rows are each waited for by
    // pumping events.
    wxPostEvent(type->GetEventHandler(), wxCommandEvent(wxEVT_COMBOBOX, type->GetId()));
    ASSERT_TRUE(testutil::PumpUntil([&] { return coord->FindItem("CoordType=")->GetInt() == 1; }));
    ASSERT_TRUE(testutil::PumpUntil([&] { return RowShown(edit); }));
    EXPECT_FALSE(RowShown(RowByKey(coordPanel, "RMax=")));
    EXPECT_TRUE(RowShown(RowByKey(coordPanel, "CustomParam=")));
    history.Undo();
    EXPECT_EQ(history.GetCursor(), before);
    EXPECT_EQ(coord->FindItem("CoordType=")->GetInt(), 0);
    history.Redo();
    ASSERT_EQ(coord->FindItem("CoordType=")->GetInt(), 1);
    // The custom rows must be back on screen after the Redo before the next step can type into
    // one.
    ASSERT_TRUE(testutil::PumpUntil([&] { return RowShown(edit); }));

    // Here field and value index agree: the third field of the row is the third value of the
    // group.
    TypeIsOneUndoStep(coordPanel, "CustomParam=", 2, "7", *coord, "Custom", 2, 0.0, 7.0);

    // "Edit" hands the entry's custom code to the text editor by its path.
    testutil::UserHands::ScrollTo(host, edit->mainControl);
    before = history.GetCursor();
    // Earlier notices are dropped, so a match can only come from this click.
    forwarder.notices.clear();
    hands.Click(edit->mainControl);
    const wxString expected = "SelectConfItem SceneObj::Cloud::VolumeCoordinate::CustomCoord";
    EXPECT_TRUE(testutil::PumpUntil([&] {
        return std::find(forwarder.notices.begin(), forwarder.notices.end(), expected) !=
               forwarder.notices.end();
    })) << "no notice of the custom code";
    // Opening the code in the editor must not add an undo step.
    EXPECT_EQ(history.GetCursor(), before);
    // AfterFirst cuts the leading command word, and the path that remains must lead to the very
    // item the entry holds, not to an equal copy.
    EXPECT_EQ(gSceneObjCtrl->FindConfItemByPath(expected.AfterFirst(' ')), coord->FindItem("CustomCoord="));
}

} // namespace
